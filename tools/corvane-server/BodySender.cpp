/*
 * Produces a response body piece by piece: the HTTP library calls the object with the next offset,
 * and a call writes at most one chunk, then may sleep to hold the rate. Drop and stall are judged
 * from the offset before anything is written. Returning false ends the connection. Clock, buffer
 * and settings sit in one State, so it makes no difference which copy of the object is called.
 */
#include "tools/corvane-server/BodySender.h"

#include "tools/corvane-server/RequestLog.h"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace corvane::server {

// The log is not owned here and has to outlive all copies of the sender.
struct BodySender::State {
  Source source;
  uint64_t length = 0;
  FaultSettings faults;
  std::shared_ptr<std::atomic<bool>> stopping;
  RequestLog* log = nullptr;
  std::string label;
  std::chrono::steady_clock::time_point started;
  bool startedClock = false;
  std::vector<char> buffer;
};

BodySender::BodySender(Source source, uint64_t length, FaultSettings faults,
                       std::shared_ptr<std::atomic<bool>> stopping, RequestLog* log, std::string label)
    : state_(std::make_shared<State>()) {
  state_->source = std::move(source);
  state_->length = length;
  state_->faults = std::move(faults);
  state_->stopping = std::move(stopping);
  state_->log = log;
  state_->label = std::move(label);
}

// Sleeps in short steps so stopping the server never waits on a fault.
bool BodySender::Pause(int64_t milliseconds) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
    if (state_->stopping->load()) return false;
    // The last step is cut to the time left: a 50 ms pause sleeps about 20, 20 and 10 ms.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(20), until - now));
  }
  return !state_->stopping->load();
}

bool BodySender::operator()(size_t offset, size_t length, httplib::DataSink& sink) {
  State& state = *state_;
  const FaultSettings& faults = state.faults;
  const uint64_t sent = offset;
  // The clock starts with the first call rather than at construction, so time spent before the
  // body does not count towards the rate.
  if (!state.startedClock) {
    state.started = std::chrono::steady_clock::now();
    state.startedClock = true;
  }
  if (faults.dropAfter >= 0 && sent >= static_cast<uint64_t>(faults.dropAfter)) {
    state.log->Write("fault: dropped " + state.label + " after " + std::to_string(sent) + " bytes");
    return false;  // the library closes the connection
  }
  if (faults.stallAfter >= 0 && sent >= static_cast<uint64_t>(faults.stallAfter)) {
    state.log->Write("fault: stalled " + state.label + " after " + std::to_string(sent) + " bytes");
    Pause(faults.stallSeconds * 1000);
    state.log->Write("fault: stall of " + state.label + " ended, closing");
    return false;
  }

  uint64_t chunk = std::min<uint64_t>(length, 256 * 1024);
  // One twentieth of a second's worth, but at least a byte so the body advances: rate 1000 gives
  // chunks of 50, and rate 10, where 10 / 20 is 0, gives 1.
  if (faults.rate > 0) chunk = std::min<uint64_t>(chunk, std::max<int64_t>(1, faults.rate / 20));
  // Neither subtraction can wrap, because the checks above return once sent reaches a limit. With
  // dropAfter 10 and 100 bytes wanted, the first call writes 10 and the next, at offset 10, drops.
  if (faults.dropAfter >= 0) chunk = std::min<uint64_t>(chunk, static_cast<uint64_t>(faults.dropAfter) - sent);
  if (faults.stallAfter >= 0) chunk = std::min<uint64_t>(chunk, static_cast<uint64_t>(faults.stallAfter) - sent);

  if (state.source.fd < 0) {
    if (!sink.write(state.source.memory.data() + offset, chunk)) return false;
  } else {
    state.buffer.resize(chunk);
    const ssize_t got = ::pread(state.source.fd, state.buffer.data(), chunk,
                                static_cast<off_t>(state.source.offset + offset));
    // A file cut short while being sent: end the connection rather than pad.
    if (got <= 0) {
      state.log->Write("error: " + state.label + " could not be read at byte " + std::to_string(sent));
      return false;
    }
    if (!sink.write(state.buffer.data(), static_cast<size_t>(got))) return false;
    // A read may return less than asked; the due time below has to count the bytes really sent.
    chunk = static_cast<uint64_t>(got);
  }

  if (faults.rate > 0) {
    // Keep the average at the rate: wait until this many bytes are due.
    const auto due = state.started + std::chrono::milliseconds(static_cast<int64_t>((sent + chunk) * 1000 / faults.rate));
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    if (wait.count() > 0 && !Pause(wait.count())) return false;
  }
  return true;
}

}  // namespace corvane::server
