/*
 * Runs one GET per use of a pooled object. Init stores the inputs, Start builds and sends the
 * request, and Update, polled by the holder, raises isOver once the transfer ends or reports an
 * error. Results are read through whichever download handler is in force, and Dispose drops the
 * request before the object goes back to the shared pool.
 */
#include "host/assets/ResourceWebRequester.h"

#include <exception>

#include "engine/content/DownloadHandlerContentBundle.h"
#include "host/luaservices/kaLogger.h"

namespace VeViruzirudo {

OperationPool<ResourceWebRequester>& ResourceWebRequester::Pool() {
  // Never destroyed: requesters must not outlive the engine's object teardown.
  static auto* pool = new OperationPool<ResourceWebRequester>();
  return *pool;
}

engine::Ref<ResourceWebRequester> ResourceWebRequester::Get() { return Pool().Get(); }

void ResourceWebRequester::Recycle(ResourceWebRequester* creater) { Pool().Recycle(creater); }

const std::deque<engine::Ref<ResourceWebRequester>>& ResourceWebRequester::pool() { return Pool().items(); }

std::int32_t ResourceWebRequester::sequence() { return Pool().sequence(); }

void ResourceWebRequester::ResetPool() { Pool().Clear(); }

void ResourceWebRequester::Init(std::string_view assetbundleName, std::string_view url,
                                engine::Ref<engine::DownloadHandler> downloadHandler, bool noCache) {
  // A request of the previous use still running would keep its transfer.
  ReleaseRequest();
  // The url is copied but not checked here; an empty one only shows up in Start.
  assetbundleName_ = std::string(assetbundleName);
  url_ = std::string(url);
  downloadHandler_ = std::move(downloadHandler);
  noCache_ = noCache;
  cerHandler_ = engine::MakeRef<MyCertificateHandler>();
  isOver = false;
}

void ResourceWebRequester::Start() {
  ReleaseRequest();
  // An empty url is thrown into the same catch as a failure of WebRequest::Get, so both end in the
  // null test below.
  try {
    if (url_.empty()) throw std::invalid_argument("no url");
    www_ = engine::WebRequest::Get(url_);
  } catch (const std::exception&) {
    www_ = nullptr;
  }
  if (!www_) {
    kaLogger::LogError("New www failed!!!");
    // Without this a waiter would never finish: Update returns early while www_ is null. error()
    // then answers " error".
    isOver = true;
    return;
  }
  www_->setUseHttpContinue(true);
  www_->setTimeout(kTimeoutSeconds);
  www_->setCertificateHandler(cerHandler_);
  if (downloadHandler_) www_->setDownloadHandler(downloadHandler_);
  www_->SendWebRequest();
}

void ResourceWebRequester::Update() {
  if (isOver || !www_) return;
  if (www_->error().empty()) {
    const engine::DownloadHandler* handler = www_->downloadHandler();
    // The handler's own state decides when there is one, so isOver waits for the handler even if
    // the request already reports done.
    isOver = handler != nullptr ? handler->isDone() : www_->isDone();
    return;
  }
  kaLogger::LogError(url_ + ":" + www_->error());
  isOver = true;
}

float ResourceWebRequester::Progress() const {
  if (isOver) return 1.0f;
  return www_ ? www_->downloadProgress() : 0.0f;
}

void ResourceWebRequester::Dispose() {
  ReleaseRequest();
  Recycle(this);
}

// Before Start, and after Dispose, there is no request, so the handler given to Init answers
// instead; it may be null.
engine::DownloadHandler* ResourceWebRequester::ActiveHandler() const {
  return www_ ? www_->downloadHandler() : downloadHandler_.get();
}

std::span<const std::uint8_t> ResourceWebRequester::bytes() const {
  // The returned span owns nothing, so it must not be used after the handler's data is gone.
  const engine::DownloadHandler* handler = ActiveHandler();
  return handler != nullptr ? handler->data() : std::span<const std::uint8_t>();
}

std::string ResourceWebRequester::text() const {
  const engine::DownloadHandler* handler = ActiveHandler();
  return handler != nullptr ? handler->text() : std::string();
}

std::optional<std::string> ResourceWebRequester::error() const {
  if (!www_) return std::string(" error");
  if (www_->error().empty()) return std::nullopt;
  return www_->error();
}

engine::ContentBundle* ResourceWebRequester::assetbundle() const {
  engine::DownloadHandler* handler = ActiveHandler();
  // The static_cast below is valid only for this handler class, so any other kind of download
  // answers nullptr.
  if (handler == nullptr || !engine::TypeIds::IsA(handler->GetTypeId(), engine::DownloadHandlerContentBundle::StaticTypeId()))
    return nullptr;
  return static_cast<engine::DownloadHandlerContentBundle*>(handler)->bundle();
}

void ResourceWebRequester::ReleaseRequest() {
  if (www_) www_->Dispose();
  www_ = nullptr;
}

}  // namespace VeViruzirudo
