#pragma once

// Internal to engine/web: the curl easy handle of one WebRequest and the
// callbacks that feed its download handler.

#include <array>
#include <cstdint>
#include <string>

namespace engine {

class WebRequest;

class WebTransfer {
 public:
  explicit WebTransfer(WebRequest* request);
  ~WebTransfer();
  WebTransfer(const WebTransfer&) = delete;
  WebTransfer& operator=(const WebTransfer&) = delete;

  // Configures the easy handle from the request. False with `error` set when
  // the request cannot start (bad URL, unreadable package path).
  bool Configure(std::string& error);
  void* easy() const noexcept { return easy_; }

  // The multi handle reported the end of the transfer with this curl code.
  void Done(int curlCode);
  // Stopped by the caller before the end.
  void Aborted();
  // Abort asked from inside a transfer callback: curl stops the transfer
  // at its next callback and Done reports the abort.
  void RequestAbort() noexcept { abortRequested_ = true; }

 private:
  static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, std::int64_t dlTotal, std::int64_t dlNow, std::int64_t ulTotal,
                        std::int64_t ulNow);
  static int OnSslContext(void* curl, void* sslContext, void* self);

  // Reads status and length of the final response and tells the handler.
  bool StartResponse();
  void Finish(int result, std::string error);
  // A timeout that came from the stall limit, not the whole-transfer one.
  bool StalledOut() const;
  std::string NetworkErrorText(int curlCode) const;

  WebRequest* request_;
  void* easy_ = nullptr;     // CURL*
  void* headers_ = nullptr;  // curl_slist*
  std::string resolvedUrl_;
  std::string statusLine_;
  bool responseStarted_ = false;
  bool handlerRejected_ = false;
  bool isFile_ = false;
  bool abortRequested_ = false;
  std::array<char, 256> errorBuffer_{};
};

}  // namespace engine
