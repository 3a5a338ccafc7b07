/*
 * Tracks bundle requests from Acquire to Release and moves remote ones forward when Step is
 * called. Acquire settles local and cached bundles at once and puts the rest in `queue_`; Start
 * moves a request to `downloading_`, and Collect ends it as ready or failed or parks it in
 * `waiting_`. StepWaiting later settles a parked request or returns it to the front of the queue.
 * `requests_` holds the shared entry per key, while the other lists hold references of their own
 * that keep a request alive during its stage. Nothing downloads unless Step is called repeatedly.
 */
#include "engine/content/BundleProvider.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "engine/content/ContentCatalog.h"
#include "engine/io/Directory.h"
#include "engine/web/LocalUrl.h"
#include "engine/web/StreamHasher.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Lowercases the expected digest so that "AB12" from a catalog equals "ab12" from the hasher. The
// unsigned char parameter matters because tolower is undefined for negative char values.
bool MatchesSha256(const fs::path& file, std::string expected) {
  std::transform(expected.begin(), expected.end(), expected.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return StreamHasher::HashFile(HashAlgorithm::SHA256, file) == expected;
}

}  // namespace

bool BundleProvider::IsRemote(std::string_view id) {
  return id.starts_with("http://") || id.starts_with("https://");
}

std::optional<fs::path> BundleProvider::LocalPath(std::string_view id) {
  if (LocalUrl::IsJarUrl(id)) {
    const auto resolved = LocalUrl::ResolveJarUrl(id);
    if (!resolved) return std::nullopt;
    return fs::path(*resolved);
  }
  if (id.starts_with("file://")) return fs::path(LocalUrl::PercentDecode(id.substr(7)));
  if (id.find("://") != std::string_view::npos || id.empty()) return std::nullopt;
  return fs::path(std::string(id));
}

// Drops the download along with setting the outcome, so references into it must not be used after
// this call.
void BundleProvider::Finish(BundleRequest& request, BundleRequest::State state, std::string error) {
  request.state_ = state;
  request.error_ = std::move(error);
  request.download_ = nullptr;
}

Ref<BundleRequest> BundleProvider::Acquire(const ResourceLocation& bundle, const std::string& resolvedId,
                                           int timeoutSeconds) {
  const BundleRequestOptions* options = bundle.BundleOptions();
  const std::string name = options ? options->BundleName : bundle.PrimaryKey();
  const Hash128 hash = options ? Hash128::Parse(options->Hash) : Hash128();
  const bool remote = IsRemote(resolvedId);
  // Remote keys leave out the URL, so the same name and hash from two addresses share one request,
  // and the first caller's URL and timeout apply. The "local:" prefix keeps paths apart from those
  // keys.
  const std::string key = remote ? name + "/" + hash.ToString() : "local:" + resolvedId;

  // A failed request is not reused: a new one takes its place in the map, giving the next caller a
  // fresh attempt while earlier holders keep the failed one.
  if (auto found = requests_.find(key); found != requests_.end() &&
                                        found->second->state() != BundleRequest::State::Failed) {
    ++found->second->users_;
    return found->second;
  }
  Ref<BundleRequest> request(new BundleRequest(key, name, hash, options ? options->BundleSize : 0));
  request->users_ = 1;
  // Stored before the outcome is known, so requests that end at once are also counted and need a
  // Release.
  requests_[key] = request;

  if (!remote) {
    const auto path = LocalPath(resolvedId);
    std::error_code error;
    // The error_code overload reports an unreadable path as false instead of throwing.
    if (!path || !fs::is_regular_file(*path, error)) {
      Finish(*request, BundleRequest::State::Failed, "bundle " + name + ": no local file " + resolvedId);
    } else if (checkLocal_ && options != nullptr && !options->Sha256.empty() &&
               !MatchesSha256(*path, options->Sha256)) {
      Finish(*request, BundleRequest::State::Failed,
             "bundle " + name + ": local file " + resolvedId + " does not match the catalog's SHA-256");
    } else {
      request->file_ = *path;
      Finish(*request, BundleRequest::State::Ready, "");
    }
    return request;
  }
  const auto cached = cache_.PathFor(name, hash);
  if (!cached) {
    Finish(*request, BundleRequest::State::Failed,
           "bundle " + name + ": refused (the name must be a plain file name and the hash 32 hex digits)");
    return request;
  }
  request->file_ = *cached;
  // A cached version is ready without a transfer, and `downloads_` stays false so its size is left
  // out of the download totals.
  if (cache_.IsCached(name, hash)) {
    Finish(*request, BundleRequest::State::Ready, "");
    return request;
  }
  request->downloads_ = true;
  request->sha256_ = options->Sha256;
  request->url_ = resolvedId;
  request->timeout_ = timeoutSeconds;
  queue_.push_back(request);
  return request;
}

void BundleProvider::Release(BundleRequest* request) {
  // Ignores null and surplus releases, so the count cannot drop below zero.
  if (request == nullptr || request->users_ <= 0) return;
  if (--request->users_ > 0) return;
  // An aborted request stays in `downloading_` and keeps its slot until a later Step finds the
  // transfer done.
  if (request->download_) request->download_->Abort();
  const auto found = requests_.find(request->key());
  // The pointer test protects a newer request under the same key when a failed, replaced one is
  // released. The erase may drop a reference, so the lines after it compare addresses and do not
  // touch the request.
  if (found != requests_.end() && found->second.get() == request) requests_.erase(found);
  std::erase_if(queue_, [&](const Ref<BundleRequest>& queued) { return queued.get() == request; });
  std::erase_if(waiting_, [&](const Ref<BundleRequest>& waiting) { return waiting.get() == request; });
}

bool BundleProvider::NeedsDownload(const ResourceLocation& bundle, const std::string& resolvedId) const {
  if (!IsRemote(resolvedId)) return false;
  // Name and hash must be derived just as in Acquire, or this answer would concern a different
  // cache entry.
  const BundleRequestOptions* options = bundle.BundleOptions();
  const std::string name = options ? options->BundleName : bundle.PrimaryKey();
  const Hash128 hash = options ? Hash128::Parse(options->Hash) : Hash128();
  return !cache_.IsCached(name, hash);
}

void BundleProvider::Start(BundleRequest& request) {
  const fs::path folder = request.file_.parent_path();
  // A failure here ends the request before it enters `downloading_`, so it takes up no slot.
  if (!Directory::Create(folder)) {
    Finish(request, BundleRequest::State::Failed, "bundle " + request.bundleName() + ": cannot create " + folder.string());
    return;
  }
  StagedDownloadOptions options;
  options.url = request.url_;
  options.destination = request.file_;
  // A size of zero or less counts as unknown and leaves the expected size at its default.
  if (request.size_ > 0) options.expectedSize = static_cast<std::uint64_t>(request.size_);
  // SHA-256 runs in hardware here, so checking it keeps up with the network.
  options.hashAlgorithm = request.sha256_.empty() ? HashAlgorithm::None : HashAlgorithm::SHA256;
  options.expectedHash = request.sha256_;
  // The web timeout bounds silence, not the whole transfer: a large bundle
  // on a slow link may take far longer than any sensible limit.
  options.stallTimeout = request.timeout_;
  request.download_ = StagedDownload::Start(std::move(options));
  request.state_ = BundleRequest::State::Downloading;
  downloading_.push_back(Ref<BundleRequest>(&request));
}

bool BundleProvider::Collect(BundleRequest& request) {
  StagedDownload& download = *request.download_;
  // Checked before success or failure, because a busy destination is neither: the request keeps
  // its Downloading state and gets another turn.
  if (download.destinationBusy()) {
    WaitForOtherWriter(request);
    return false;
  }
  // The transfer's own report is not enough: the file must also be visible in the cache before
  // users are told it is ready.
  if (download.succeeded() && cache_.IsCached(request.bundleName(), request.hash())) {
    Finish(request, BundleRequest::State::Ready, "");
  } else {
    // Copied to a string first, since Finish releases the download that owns the error text.
    const std::string why = download.error().empty() ? WebRequestResultName(download.result()) : download.error();
    Finish(request, BundleRequest::State::Failed, "bundle " + request.bundleName() + ": " + request.url_ + ": " + why);
  }
  return true;
}

void BundleProvider::WaitForOtherWriter(BundleRequest& request) {
  const auto now = std::chrono::steady_clock::now();
  // Set on the first wait and kept across retries; resetting it each time would restart the
  // patience period every 250 ms, and a stuck writer would never be given up on.
  if (request.otherProgressAt_ == std::chrono::steady_clock::time_point{}) {
    // The first look: the other writer's progress is measured from here.
    request.otherProgressAt_ = now;
    request.otherPartBytes_ = 0;
  }
  request.download_ = nullptr;
  request.retryAt_ = now + kOtherWriterPoll;
  waiting_.push_back(Ref<BundleRequest>(&request));
}

void BundleProvider::StepWaiting() {
  const auto now = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < waiting_.size();) {
    Ref<BundleRequest> request = waiting_[i];
    // A version that has landed in the cache ends the wait early, without waiting for the retry
    // time.
    if (now < request->retryAt_ && !cache_.IsCached(request->bundleName(), request->hash())) {
      ++i;
      continue;
    }
    // Each path below leaves the waiting list, so the entry goes first; the local Ref keeps the
    // request alive and `i` already points at the next one.
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
    if (cache_.IsCached(request->bundleName(), request->hash())) {
      Finish(*request, BundleRequest::State::Ready, "");
      continue;
    }
    std::error_code error;
    const std::uint64_t partBytes = fs::file_size(StagedDownload::PartPath(request->file_), error);
    // Any change in size counts as progress, including a shrink when the other writer starts over.
    // If the file cannot be measured, the progress time stays as it was.
    if (!error && partBytes != request->otherPartBytes_) {
      request->otherPartBytes_ = partBytes;
      request->otherProgressAt_ = now;
    }
    // With a timeout of 60 the wait ends after more than 60 seconds without progress; with 0 the
    // 30-second default applies.
    const auto patience = request->timeout_ > 0 ? std::chrono::seconds(request->timeout_) : kOtherWriterPatience;
    if (now - request->otherProgressAt_ > patience) {
      Finish(*request, BundleRequest::State::Failed,
             "bundle " + request->bundleName() + ": another process is downloading it and has not progressed for " +
                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(patience).count()) + " seconds");
      continue;
    }
    // Try again: the lock may be free by now.
    queue_.push_front(request);
  }
}

// Finished transfers are collected first, then waiting requests, then the queue, so freed slots
// and retries can be used in the same call.
void BundleProvider::Step(int maxConcurrent) {
  for (std::size_t i = 0; i < downloading_.size();) {
    BundleRequest& request = *downloading_[i];
    if (request.state() == BundleRequest::State::Downloading && request.download_ && !request.download_->isDone()) {
      ++i;
      continue;
    }
    if (request.state() == BundleRequest::State::Downloading && request.download_) Collect(request);
    // Collect has already put a busy request in `waiting_`, so removing this reference does not
    // lose it.
    downloading_.erase(downloading_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  StepWaiting();
  running_ = static_cast<int>(downloading_.size());
  // A limit of zero or below still allows one download, so the queue cannot stall.
  while (running_ < std::max(1, maxConcurrent) && !queue_.empty()) {
    Ref<BundleRequest> next = queue_.front();
    queue_.pop_front();
    // Another request may have brought the same version meanwhile.
    if (cache_.IsCached(next->bundleName(), next->hash())) {
      Finish(*next, BundleRequest::State::Ready, "");
      continue;
    }
    Start(*next);
    // Recounted rather than incremented, because Start may fail without adding a download; the
    // loop then tries the next request.
    running_ = static_cast<int>(downloading_.size());
  }
}

void BundleProvider::Clear() {
  // Transfers are aborted while the map still holds their requests. A request that someone else
  // references survives the clearing but keeps its last state, as no list steps it any more.
  for (auto& [key, request] : requests_) {
    if (request->download_) request->download_->Abort();
  }
  requests_.clear();
  queue_.clear();
  downloading_.clear();
  waiting_.clear();
  running_ = 0;
}

}  // namespace engine
