#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Ref.h"
#include "engine/web/CertificateHandler.h"
#include "engine/web/FileLock.h"
#include "engine/web/StreamHasher.h"
#include "engine/web/WebRequest.h"

namespace engine {

class StagedFileHandler;

struct StagedDownloadOptions {
  std::string url;
  // Final file; its folder must exist. Staging files sit next to it:
  // destination + ".part" (bytes), destination + ".part.meta" (validator)
  // and destination + ".lock" (held by the download writing it).
  std::filesystem::path destination;
  // Checked before the rename when set; a longer body stops at once.
  std::optional<std::uint64_t> expectedSize;
  HashAlgorithm hashAlgorithm = HashAlgorithm::None;
  std::string expectedHash;  // hex, any case; required unless algorithm is None
  int timeout = 0;           // seconds for the whole transfer, 0 = none
  // Seconds without a received byte that end the transfer ("Transfer
  // stalled"), however long it runs as a whole; 0 = none.
  int stallTimeout = 0;
  int redirectLimit = WebRequest::kDefaultRedirectLimit;
  // Continue an earlier partial file with a range request, but only when the
  // server's validator (strong ETag, else Last-Modified) shows it unchanged.
  bool allowResume = true;
  // fsync before the rename: survives power loss too, at the cost of
  // waiting for the disk (see DownloadHandlerFile::setSyncToDisk).
  bool syncToDisk = false;
  std::vector<std::pair<std::string, std::string>> headers;
  Ref<CertificateHandler> certificateHandler;
};

// A file download that never leaves a damaged file under its name: bytes
// stream to a staging file, size and hash are checked, then the file is
// renamed into place (atomic on one file system). A cut, stalled or killed
// transfer leaves only staging files, which the next attempt resumes (range
// request with If-Range) or replaces. Any mismatch deletes the staging files
// and reports DataProcessingError. Completes exactly once, from a pump.
// One download per destination at a time, across processes too (an
// exclusive flock on the lock file, never waited for): a second one for a
// destination that is being written fails at once (DataProcessingError,
// destinationBusy()) and touches nothing.
class StagedDownload : public AsyncOperation {
  ENGINE_OBJECT(StagedDownload, AsyncOperation)

 public:
  explicit StagedDownload(StagedDownloadOptions options);
  ~StagedDownload() override;

  // Constructs and sends.
  static Ref<StagedDownload> Start(StagedDownloadOptions options);

  const StagedDownloadOptions& options() const noexcept { return options_; }
  // Starts the transfer (once).
  void Send();
  WebRequestResult WaitForCompletion();
  void Abort();

  WebRequestResult result() const noexcept { return result_; }
  bool succeeded() const noexcept { return result_ == WebRequestResult::Success; }
  bool isNetworkError() const noexcept {
    return result_ == WebRequestResult::ConnectionError || result_ == WebRequestResult::DataProcessingError;
  }
  bool isHttpError() const noexcept { return result_ == WebRequestResult::ProtocolError; }
  // It failed because another download (of this or another process) was
  // writing the destination.
  bool destinationBusy() const noexcept { return destinationBusy_; }
  const std::string& error() const noexcept { return error_; }
  long responseCode() const noexcept { return responseCode_; }

  // Bytes of the file so far, resumed part included.
  std::uint64_t downloadedBytes() const noexcept;
  // Expected size, else what the server announced (resumed part included); 0 unknown.
  std::uint64_t totalBytes() const noexcept;
  // Offset this transfer resumed at; 0 for a fresh download.
  std::uint64_t resumedFrom() const noexcept;
  // downloadedBytes / totalBytes while running (0 when the total is unknown); 1 once done.
  float downloadProgress() const noexcept;
  // The running request; null before Send and for a download that was
  // already complete on disk.
  WebRequest* webRequest() const noexcept { return request_.get(); }

  static std::filesystem::path PartPath(const std::filesystem::path& destination);
  static std::filesystem::path MetaPath(const std::filesystem::path& destination);
  static std::filesystem::path LockPath(const std::filesystem::path& destination);
  // Whether a download (of any process) is writing `destination` now.
  static bool IsBeingWritten(const std::filesystem::path& destination);
  // Removes staging files left for `destination`.
  static void DiscardStaging(const std::filesystem::path& destination);

 private:
  void OnRequestDone(WebRequest* request);
  void Finish(WebRequestResult result, std::string error);
  bool ClaimDestination();
  void ReleaseDestination();

  StagedDownloadOptions options_;
  Ref<WebRequest> request_;
  Ref<StagedFileHandler> handler_;
  bool sent_ = false;
  FileLock lock_;
  bool destinationBusy_ = false;
  WebRequestResult result_ = WebRequestResult::InProgress;
  std::string error_;
  long responseCode_ = 0;
  std::uint64_t completedToken_ = 0;
};

}  // namespace engine
