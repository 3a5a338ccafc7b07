#pragma once

#include "engine/web/DownloadHandler.h"

namespace engine {

// Keeps the whole body in memory. Error bodies are kept too, so callers can
// log what the server said; they are never mistaken for content because the
// request reports the protocol error.
class DownloadHandlerBuffer : public DownloadHandler {
  ENGINE_OBJECT(DownloadHandlerBuffer, DownloadHandler)

 public:
  DownloadHandlerBuffer() = default;

  std::span<const std::uint8_t> data() const override { return bytes_; }
  // Moves the bytes out (the handler is empty afterwards).
  std::vector<std::uint8_t> TakeData() { return std::move(bytes_); }

  bool OnResponseStart(const Response& response) override;
  bool OnData(std::span<const std::uint8_t> bytes) override;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
