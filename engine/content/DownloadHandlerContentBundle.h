#pragma once

#include <string>

#include "engine/content/ContentBundle.h"
#include "engine/core/Ref.h"
#include "engine/web/DownloadHandlerBuffer.h"

namespace engine {

// Buffers a downloaded content bundle and opens it from memory when the
// transfer succeeds, so a bundle fetched by a plain web request can be read
// without touching the bundle cache. Bytes that are not a bundle give a
// data-processing error; error bodies never become a bundle.
class DownloadHandlerContentBundle : public DownloadHandlerBuffer {
  ENGINE_OBJECT(DownloadHandlerContentBundle, DownloadHandlerBuffer)

 public:
  // `name` appears in error texts (usually the url or the bundle name).
  explicit DownloadHandlerContentBundle(std::string name = "download") : name_(std::move(name)) {}

  // The opened bundle; null until a successful transfer opened one.
  ContentBundle* bundle() const noexcept { return bundle_.get(); }

 protected:
  bool OnComplete(bool transferOk) override;

 private:
  std::string name_;
  Ref<ContentBundle> bundle_;
};

}  // namespace engine
