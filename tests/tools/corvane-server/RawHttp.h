#pragma once

#include <string>

namespace corvane::test {

// Talks HTTP over a plain socket, bytes exactly as given: client libraries
// tidy ".." away and decide on "Expect" themselves.
class RawHttp {
 public:
  RawHttp() = delete;
  // A blocking socket connected to 127.0.0.1:`port`, or -1.
  static int Connect(int port);
  // Sends all of `bytes`; false once the peer is gone.
  static bool SendAll(int fd, const std::string& bytes);
  // Sends `request` on a fresh connection and reads until the server closes it.
  static std::string Exchange(int port, const std::string& request);
  // Sends the head of a request with "Expect: 100-continue", waits for the
  // interim answer, then sends `body`. Answers everything the server sent.
  static std::string ExchangeWithContinue(int port, const std::string& head, const std::string& body);
};

}  // namespace corvane::test
