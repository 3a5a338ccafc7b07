#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/content/ContentBundle.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "host/assets/MyCertificateHandler.h"
#include "host/assets/OperationPool.h"
#include "host/assets/ResourceAsyncOperation.h"

namespace VeViruzirudo {

// One web download (GET) into a download handler. Pooled like the loaders;
// Dispose releases the request and gives the requester back.
class ResourceWebRequester : public ResourceAsyncOperation {
  ENGINE_OBJECT(ResourceWebRequester, ResourceAsyncOperation)

 public:
  static constexpr int kTimeoutSeconds = 300;

  ResourceWebRequester() = default;

  static engine::Ref<ResourceWebRequester> Get();
  // Appends to the pool (once: a requester already pooled stays where it is).
  static void Recycle(ResourceWebRequester* creater);
  static const std::deque<engine::Ref<ResourceWebRequester>>& pool();
  static std::int32_t sequence();
  static void ResetPool();

  void Init(std::string_view assetbundleName, std::string_view url, engine::Ref<engine::DownloadHandler> downloadHandler,
            bool noCache);
  void Start();

  void Update() override;
  bool IsDone() const override { return isOver; }
  float Progress() const override;
  void Dispose() override;

  std::span<const std::uint8_t> bytes() const;
  std::string text() const;
  // " error" without a request, nothing when the request has no error text.
  std::optional<std::string> error() const;
  engine::ContentBundle* assetbundle() const;

  std::int32_t Sequence() const noexcept { return sequence_; }
  // Dispose releases the request, so a pooled requester never is.
  bool IsBusy() const noexcept { return false; }
  engine::WebRequest* www() const noexcept { return www_.get(); }
  engine::DownloadHandler* downloadHandler() const noexcept { return downloadHandler_.get(); }
  MyCertificateHandler* cerHandler() const noexcept { return cerHandler_.get(); }
  bool noCache() const noexcept { return noCache_; }
  const std::string& assetbundleName() const noexcept { return assetbundleName_; }
  const std::string& url() const noexcept { return url_; }

 private:
  friend class OperationPool<ResourceWebRequester>;
  static OperationPool<ResourceWebRequester>& Pool();
  void SetSequence(std::int32_t sequence) noexcept { sequence_ = sequence; }
  engine::DownloadHandler* ActiveHandler() const;
  void ReleaseRequest();

  engine::Ref<engine::WebRequest> www_;
  bool isOver = false;
  engine::Ref<engine::DownloadHandler> downloadHandler_;
  engine::Ref<MyCertificateHandler> cerHandler_;
  std::int32_t sequence_ = 0;
  bool noCache_ = false;
  std::string assetbundleName_;
  std::string url_;
};

}  // namespace VeViruzirudo
