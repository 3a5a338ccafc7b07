#pragma once

#include <cstdint>
#include <string>

namespace corvane::server {

// The switches that make the server misbehave on purpose, for tests of the
// clients. They apply to requests whose path matches faultPath; all can be
// changed while the server runs.
struct FaultSettings {
  std::string faultPath = "*";  // glob over the decoded path, "*" crosses "/"
  int64_t faultTimes = 0;       // only the first N matching requests; 0: all
  int64_t delayMs = 0;          // wait before answering
  int64_t rate = 0;             // body bytes per second; 0: unlimited
  int64_t stallAfter = -1;      // send N body bytes, then nothing more
  int64_t dropAfter = -1;       // send N body bytes, then close the connection
  int64_t stallSeconds = 60;    // how long a stalled answer holds its connection
  int errorStatus = 0;          // answer this status with an error page instead
  int64_t rangeShift = 0;       // answer a range this many bytes off the asked start
  bool weakEtag = false;        // send the ETag as a weak one

  bool Any() const {
    return delayMs > 0 || rate > 0 || stallAfter >= 0 || dropAfter >= 0 || errorStatus != 0 || AnyValidatorFault();
  }
  bool AnyValidatorFault() const { return rangeShift != 0 || weakEtag; }
  bool MatchesPath(const std::string& path) const;
  // "delay-ms=100 drop-after=10", or "none".
  std::string Describe() const;
};

}  // namespace corvane::server
