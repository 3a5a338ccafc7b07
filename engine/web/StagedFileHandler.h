#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/web/BufferedFileWriter.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WrittenFileHasher.h"

namespace engine {

struct StagedDownloadOptions;

// The download handler behind StagedDownload: appends to or restarts the
// staging file depending on the response (206 at the expected offset, or a
// full 200), keeps the validator file current, checks size and hash of the
// staging file as it is on disk at the end and renames it into place.
class StagedFileHandler : public DownloadHandler {
  ENGINE_OBJECT(StagedFileHandler, DownloadHandler)

 public:
  explicit StagedFileHandler(const StagedDownloadOptions& options);
  ~StagedFileHandler() override;

  // Looks at leftovers: answers the offset to resume at (0: start fresh) and
  // the validator to send in If-Range. Leftovers that cannot be resumed are
  // removed here.
  std::uint64_t PrepareResume(std::string& validator);
  // The staging file is already the whole file: checks and renames it.
  // False when it is not (staging files are then removed).
  bool FinishFromDisk();

  std::uint64_t fileBytes() const noexcept { return offset_ + written_; }
  std::uint64_t announcedTotal() const noexcept { return announcedTotal_; }
  // Bytes of an earlier attempt this one continued; 0 for a fresh start.
  std::uint64_t resumedOffset() const noexcept { return offset_; }

  bool OnResponseStart(const Response& response) override;
  bool OnData(std::span<const std::uint8_t> bytes) override;

 protected:
  bool OnComplete(bool transferOk) override;

 private:
  bool OpenPart(bool append);
  bool CheckAndRename();
  bool CheckDigest(std::uint64_t diskBytes);
  void CloseFile();
  void RemoveStaging();
  bool WriteMeta(const std::string& validator);

  std::filesystem::path destination_;
  std::string url_;
  std::optional<std::uint64_t> expectedSize_;
  std::string expectedHash_;
  WrittenFileHasher hasher_;
  bool allowResume_;
  bool syncToDisk_;

  std::uint64_t requestedOffset_ = 0;  // range we asked for
  std::uint64_t offset_ = 0;           // bytes of the part kept before this response
  std::uint64_t written_ = 0;
  std::uint64_t announcedTotal_ = 0;
  BufferedFileWriter writer_;
  bool discard_ = false;
  bool keepPartOnFailure_ = false;
};

}  // namespace engine
