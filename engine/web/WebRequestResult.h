#pragma once

namespace engine {

// Terminal outcome of a web request. Every sent request reaches exactly one
// of the last four, once.
enum class WebRequestResult : int {
  InProgress = 0,
  Success = 1,
  // No usable answer: refused or cut connection, name lookup, timeout, TLS
  // or certificate failure, redirect limit, missing local file, abort.
  ConnectionError = 2,
  // The server answered with a status of 400 or above.
  ProtocolError = 3,
  // The transfer worked but the download handler rejected the data (disk
  // write failed, size or hash mismatch, undecodable image).
  DataProcessingError = 4,
};

const char* WebRequestResultName(WebRequestResult result);

}  // namespace engine
