#pragma once

#include <filesystem>

#include "engine/web/BufferedFileWriter.h"
#include "engine/web/DownloadHandler.h"

namespace engine {

// Streams the body to disk. Bytes go to `path` + ".download" in the same
// folder; only a successful transfer (no network or protocol error) is
// flushed and renamed over `path`. A failed, cut or error-status transfer
// leaves `path` as it was and removes the temporary file, so an error body
// (404, 500) or half a file is never stored under the target name.
// The folder of `path` must exist.
class DownloadHandlerFile : public DownloadHandler {
  ENGINE_OBJECT(DownloadHandlerFile, DownloadHandler)

 public:
  explicit DownloadHandlerFile(std::filesystem::path path);
  ~DownloadHandlerFile() override;

  const std::filesystem::path& path() const noexcept { return path_; }
  std::filesystem::path temporaryPath() const;
  // Wait for the disk before the rename, so the file also survives a power
  // loss (off by default: a killed process never leaves a damaged file
  // anyway, because the page cache outlives it and the rename is atomic).
  bool syncToDisk() const noexcept { return syncToDisk_; }
  void setSyncToDisk(bool sync) { syncToDisk_ = sync; }

  // Bytes written so far for the current response.
  std::uint64_t writtenBytes() const noexcept { return written_; }

  bool OnResponseStart(const Response& response) override;
  bool OnData(std::span<const std::uint8_t> bytes) override;

 protected:
  bool OnComplete(bool transferOk) override;

 private:
  void CloseAndRemove();

  std::filesystem::path path_;
  BufferedFileWriter writer_;
  bool discard_ = false;  // error response: swallow the body
  bool syncToDisk_ = false;
  std::uint64_t written_ = 0;
};

}  // namespace engine
