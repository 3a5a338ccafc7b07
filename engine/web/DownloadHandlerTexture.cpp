/*
 * Decodes the buffered body into a new texture after a successful transfer and stores it only once
 * decoding has worked.
 */
#include "engine/web/DownloadHandlerTexture.h"

namespace engine {

bool DownloadHandlerTexture::OnComplete(bool transferOk) {
  texture_ = nullptr;
  if (!transferOk) return true;
  Ref<Texture2D> texture = MakeRef<Texture2D>();
  if (!texture->LoadImage(data())) return Fail("Cannot decode the downloaded image");
  if (!readable_) texture->Apply(true);
  texture_ = std::move(texture);
  return true;
}

}  // namespace engine
