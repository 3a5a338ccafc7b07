#pragma once

#include "engine/render/RenderDevice.h"

namespace engine {

// Draws nothing and reads nothing back: the device when no GPU or driver is
// there, and for runs that need no pictures.
class NullRenderDevice : public RenderDevice {
 public:
  bool drawsPixels() const override { return false; }
  std::string description() const override { return "null"; }
  void BeginPass(const RenderPass&) override {}
  void DrawSprites(std::span<const SpriteVertex>, std::span<const DrawBatch>) override {}
  void EndPass() override {}
  bool ReadPixels(RenderTexture*, const RectInt&, std::vector<std::uint8_t>&) override { return false; }
  void KeepUploaded(const Texture2D&) override {}
  void Forget(int) override {}
};

}  // namespace engine
