#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/corvane-server/FaultSettings.h"

namespace httplib {
class DataSink;
}

namespace corvane::server {

class RequestLog;

// Writes one response body to the connection, from memory or from a slice of
// an open file, and applies the faults of the request: a rate limit, a stall
// or a dropped connection after a number of body bytes. Copyable, as the
// HTTP library wants its body writers; copies share their progress.
class BodySender {
 public:
  struct Source {
    std::string memory;           // used when fd < 0
    int fd = -1;
    uint64_t offset = 0;          // first byte of the slice in the file
    std::shared_ptr<const void> keepAlive;  // keeps fd open
  };

  BodySender(Source source, uint64_t length, FaultSettings faults, std::shared_ptr<std::atomic<bool>> stopping,
             RequestLog* log, std::string label);

  // The HTTP library's body callback: offset into the body, bytes still wanted.
  bool operator()(size_t offset, size_t length, httplib::DataSink& sink);

 private:
  struct State;
  bool Pause(int64_t milliseconds) const;
  std::shared_ptr<State> state_;
};

}  // namespace corvane::server
