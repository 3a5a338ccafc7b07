#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/web/DownloadHandlerBuffer.h"

namespace engine {

// Buffers the body and decodes it (PNG or JPEG) into a texture when the
// transfer succeeds. Bytes that do not decode give a data-processing error.
class DownloadHandlerTexture : public DownloadHandlerBuffer {
  ENGINE_OBJECT(DownloadHandlerTexture, DownloadHandlerBuffer)

 public:
  // `readable`: keep the pixels readable after upload (Texture2D::Apply).
  explicit DownloadHandlerTexture(bool readable = true) : readable_(readable) {}

  // The decoded texture; null until a successful transfer decoded.
  Texture2D* texture() const noexcept { return texture_.get(); }

 protected:
  bool OnComplete(bool transferOk) override;

 private:
  bool readable_;
  Ref<Texture2D> texture_;
};

}  // namespace engine
