#pragma once

#include <string>

namespace corvane::test {

// Talks HTTP over a plain socket, bytes exactly as given: client libraries
// tidy ".." away and decide on "Expect" themselves.
class RawHttp {
 public:
  RawHttp() = delete;
  // Sends `request` on a fresh connection and reads until the server closes it.
  static std::string Exchange(int port, const std::string& request);
  // Sends the head of a request with "Expect: 100-continue", waits for the
  // interim answer, then sends `body`. Answers everything the server sent.
  static std::string ExchangeWithContinue(int port, const std::string& head, const std::string& body);
};

}  // namespace corvane::test
