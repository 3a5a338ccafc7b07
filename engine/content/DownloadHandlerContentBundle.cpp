#include "engine/content/DownloadHandlerContentBundle.h"

namespace engine {

bool DownloadHandlerContentBundle::OnComplete(bool transferOk) {
  bundle_ = nullptr;
  if (!transferOk) return true;
  // The bundle keeps its own copy of the bytes; data() stays readable.
  const std::span<const std::uint8_t> body = data();
  std::string error;
  Ref<ContentBundle> bundle = ContentBundle::OpenMemory(std::vector<std::uint8_t>(body.begin(), body.end()), name_, error);
  if (!bundle) return Fail("Cannot open the downloaded bundle: " + error);
  bundle_ = std::move(bundle);
  return true;
}

}  // namespace engine
