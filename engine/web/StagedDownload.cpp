/*
 * Drives one file download from claiming the destination to the final result. Send takes the lock,
 * asks the StagedFileHandler what an earlier attempt left, then either finishes from disk or sends
 * a WebRequest with that handler attached. The handler owns the staging files and the rename; the
 * code here owns the lock, the request and the outcome. Results arrive through Finish, from the
 * request's completed event or from a callback posted to WebSystem.
 */
#include "engine/web/StagedDownload.h"

#include <algorithm>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/web/StagedFileHandler.h"
#include "engine/web/WebSystem.h"

namespace engine {

StagedDownload::StagedDownload(StagedDownloadOptions options) : options_(std::move(options)) {}

StagedDownload::~StagedDownload() {
  // The completion callback holds a raw this, so it is removed before Abort, which can complete
  // the request synchronously and would otherwise call into a half-destroyed object.
  if (request_) {
    request_->completed().Remove(completedToken_);
    request_->Abort();
  }
  ReleaseDestination();
}

// Tells a lock held elsewhere from one that could not be taken at all; only the first sets
// destinationBusy_, and Send picks its error text by it.
bool StagedDownload::ClaimDestination() {
  const FileLock::Outcome outcome = lock_.TryLock(LockPath(options_.destination));
  destinationBusy_ = outcome == FileLock::Outcome::Busy;
  return outcome == FileLock::Outcome::Taken;
}

void StagedDownload::ReleaseDestination() { lock_.Unlock(); }

Ref<StagedDownload> StagedDownload::Start(StagedDownloadOptions options) {
  Ref<StagedDownload> download = MakeRef<StagedDownload>(std::move(options));
  download->Send();
  return download;
}

std::filesystem::path StagedDownload::PartPath(const std::filesystem::path& destination) {
  // Appends to the full name instead of replacing the extension: "data.zip" gives "data.zip.part"
  // in the same folder, which keeps the later rename on one file system.
  std::filesystem::path part = destination;
  part += ".part";
  return part;
}

std::filesystem::path StagedDownload::MetaPath(const std::filesystem::path& destination) {
  std::filesystem::path meta = destination;
  meta += ".part.meta";
  return meta;
}

std::filesystem::path StagedDownload::LockPath(const std::filesystem::path& destination) {
  std::filesystem::path lock = destination;
  lock += ".lock";
  return lock;
}

bool StagedDownload::IsBeingWritten(const std::filesystem::path& destination) {
  return FileLock::IsHeld(LockPath(destination));
}

// The error_code overloads keep a missing file from throwing. The lock file stays, and the lock is
// not checked here, so a caller must know that no download is writing the destination.
void StagedDownload::DiscardStaging(const std::filesystem::path& destination) {
  std::error_code ec;
  std::filesystem::remove(PartPath(destination), ec);
  std::filesystem::remove(MetaPath(destination), ec);
}

void StagedDownload::Send() {
  if (sent_) return;
  sent_ = true;
  // The claim comes before PrepareResume, because that call may delete staging files, which would
  // belong to the other download if the lock were held.
  if (!ClaimDestination()) {
    Ref<StagedDownload> self(this);
    const std::string error = destinationBusy_ ? "Another download is writing " + options_.destination.string()
                                               : "Cannot lock " + LockPath(options_.destination).string();
    // Posted instead of finished inline, so the caller of Start has the object in hand before it
    // completes. The captured reference keeps it alive until then.
    WebSystem::instance().Post([self, error] { self->Finish(WebRequestResult::DataProcessingError, error); });
    return;
  }
  handler_ = MakeRef<StagedFileHandler>(options_);
  std::string validator;
  std::uint64_t offset = handler_->PrepareResume(validator);
  if (offset > 0 && options_.expectedSize && offset == *options_.expectedSize) {
    // An earlier run got every byte but stopped before the rename.
    if (handler_->FinishFromDisk()) {
      Ref<StagedDownload> self(this);
      WebSystem::instance().Post([self] { self->Finish(WebRequestResult::Success, {}); });
      return;
    }
    // The failed attempt has removed the staging files and left its error in the old handler, so a
    // plain download needs a new one.
    handler_ = MakeRef<StagedFileHandler>(options_);
    validator.clear();
    offset = 0;
  }
  request_ = MakeRef<WebRequest>(options_.url, "GET");
  request_->setTimeout(options_.timeout);
  request_->setStallTimeout(options_.stallTimeout);
  request_->setRedirectLimit(options_.redirectLimit);
  for (const auto& [name, value] : options_.headers) request_->SetRequestHeader(name, value);
  if (options_.certificateHandler) request_->setCertificateHandler(options_.certificateHandler);
  // Set after the caller's headers: SetRequestHeader replaces a header of the same name, so these
  // values win. With 100 bytes kept, the range is "bytes=100-".
  if (offset > 0) {
    request_->SetRequestHeader("Range", "bytes=" + std::to_string(offset) + "-");
    // Unchanged file: the rest (206). Changed: the whole new file (200).
    request_->SetRequestHeader("If-Range", validator);
  }
  request_->setDownloadHandler(handler_);
  completedToken_ = request_->completed().Add([this](WebRequest* request) { OnRequestDone(request); });
  request_->SendWebRequest();
}

WebRequestResult StagedDownload::WaitForCompletion() {
  Ref<StagedDownload> keep(this);
  if (!sent_) Send();
  WebSystem& system = WebSystem::instance();
  // Pumping from inside a pump is refused. Send has already run by now, so the download goes on
  // and the result returned is just the current one.
  if (system.performing()) {
    Debug::LogError("StagedDownload: cannot wait from inside a download handler");
    return result_;
  }
  while (!isDone()) system.Pump(50);
  return result_;
}

void StagedDownload::Abort() {
  // Without a request there is nothing to cancel: a busy destination or a file finished from disk
  // already has its outcome posted.
  if (request_) request_->Abort();
}

std::uint64_t StagedDownload::downloadedBytes() const noexcept { return handler_ ? handler_->fileBytes() : 0; }

std::uint64_t StagedDownload::totalBytes() const noexcept {
  if (options_.expectedSize) return *options_.expectedSize;
  return handler_ ? handler_->announcedTotal() : 0;
}

std::uint64_t StagedDownload::resumedFrom() const noexcept { return handler_ ? handler_->resumedOffset() : 0; }

float StagedDownload::downloadProgress() const noexcept {
  if (isDone()) return 1.0f;
  const std::uint64_t total = totalBytes();
  if (total == 0) return 0.0f;
  // The cap covers a body longer than its announced total.
  return std::min(1.0f, static_cast<float>(static_cast<double>(downloadedBytes()) / static_cast<double>(total)));
}

void StagedDownload::OnRequestDone(WebRequest* request) {
  responseCode_ = request->responseCode();
  Finish(request->result(), request->error());
}

void StagedDownload::Finish(WebRequestResult result, std::string error) {
  if (isDone()) return;
  Ref<StagedDownload> keep(this);  // a completion handler may drop the last reference
  result_ = result;
  error_ = std::move(error);
  // Unlocked before Complete, so a completion handler can start another download for the same
  // destination right away.
  ReleaseDestination();
  Complete();
}

}  // namespace engine
