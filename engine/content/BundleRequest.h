#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/content/ContentBundle.h"
#include "engine/content/Hash128.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/web/StagedDownload.h"

namespace engine {

// One bundle version wanted by loads or downloads, shared by all of them.
// Local bundles are ready at once; remote ones are ready once their file is
// in the bundle cache (downloaded through a staged download when missing).
class BundleRequest : public Object {
  ENGINE_OBJECT(BundleRequest, Object)

 public:
  enum class State : int { Queued, Downloading, Ready, Failed };

  BundleRequest(std::string key, std::string bundleName, Hash128 hash, std::int64_t size)
      : key_(std::move(key)), bundleName_(std::move(bundleName)), hash_(hash), size_(size) {}

  const std::string& key() const noexcept { return key_; }
  const std::string& bundleName() const noexcept { return bundleName_; }
  const Hash128& hash() const noexcept { return hash_; }
  State state() const noexcept { return state_; }
  bool isFinished() const noexcept { return state_ == State::Ready || state_ == State::Failed; }
  const std::string& error() const noexcept { return error_; }
  const std::filesystem::path& file() const noexcept { return file_; }
  // True when this request had to download (its bytes count in download status).
  bool downloads() const noexcept { return downloads_; }
  std::int64_t totalBytes() const noexcept { return downloads_ ? size_ : 0; }
  std::int64_t downloadedBytes() const;

  // Opens the bundle (once); null with the reason when the file is unusable.
  ContentBundle* Open(std::string& error);

  int users() const noexcept { return users_; }

 private:
  friend class BundleProvider;
  std::string key_;
  std::string bundleName_;
  Hash128 hash_;
  std::int64_t size_ = 0;
  State state_ = State::Queued;
  std::string error_;
  std::filesystem::path file_;
  std::string url_;
  std::string sha256_;
  int timeout_ = 0;
  bool downloads_ = false;
  int users_ = 0;
  Ref<StagedDownload> download_;
  // While another process writes this version: when to look again, and
  // when its staging file last grew.
  std::chrono::steady_clock::time_point retryAt_{};
  std::chrono::steady_clock::time_point otherProgressAt_{};
  std::uint64_t otherPartBytes_ = 0;
  Ref<ContentBundle> bundle_;
};

}  // namespace engine
