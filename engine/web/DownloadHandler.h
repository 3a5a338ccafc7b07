#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// Receives the body of a web request. The request calls, in this order and on
// the main thread: OnResponseStart once when the first body bytes (or the end
// of the transfer) arrive, OnData per chunk, OnComplete exactly once.
// Handlers of error responses (status >= 400) are told so at the start; the
// memory handler keeps such a body for diagnostics, file handlers never store it.
class DownloadHandler : public Object {
  ENGINE_OBJECT(DownloadHandler, Object)

 public:
  struct Response {
    long code = 0;                    // HTTP status; 0 for file:// transfers
    std::int64_t contentLength = -1;  // bytes announced for this response; -1 unknown
    bool isError = false;             // code >= 400
    const std::vector<std::pair<std::string, std::string>>* headers = nullptr;
    // Case-insensitive header lookup; empty when absent.
    std::string Header(std::string_view name) const;
  };

  DownloadHandler() = default;
  ~DownloadHandler() override = default;

  // True once OnComplete ran.
  bool isDone() const noexcept { return done_; }
  // Why the handler rejected the data; empty when it did not.
  const std::string& error() const noexcept { return error_; }

  // Bytes held in memory (memory and texture handlers); empty otherwise.
  virtual std::span<const std::uint8_t> data() const { return {}; }
  // data() as text (UTF-8 as received).
  std::string text() const;

  // --- called by WebRequest ---
  // False rejects the response: the transfer stops with a data-processing error.
  virtual bool OnResponseStart(const Response& response) {
    (void)response;
    return true;
  }
  // False stops the transfer with a data-processing error.
  virtual bool OnData(std::span<const std::uint8_t> bytes) = 0;
  // `transferOk`: the transfer ended without network or protocol error. The
  // handler finishes (closes, checks, renames or cleans up); false turns a
  // good transfer into a data-processing error (set the reason with Fail).
  bool Complete(bool transferOk);

 protected:
  virtual bool OnComplete(bool transferOk) {
    (void)transferOk;
    return true;
  }
  // Records the reason for rejecting; returns false for `return Fail(...)`.
  bool Fail(std::string reason);

 private:
  bool done_ = false;
  std::string error_;
};

}  // namespace engine
