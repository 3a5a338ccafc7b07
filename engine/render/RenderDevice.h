#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/RectInt.h"
#include "engine/render/DrawBatch.h"
#include "engine/render/SpriteVertex.h"

namespace engine {

class RenderTexture;
class Texture2D;

// One camera's turn at a target: where it draws, what it clears first and
// how world space maps to the target.
struct RenderPass {
  RenderTexture* target = nullptr;  // null: the screen
  RectInt viewport;                 // in the target's pixels, from its bottom-left
  bool clearColor = false;
  bool clearDepth = false;
  Color clearColorValue;
  Matrix4x4 viewProjection = Matrix4x4::identity();
};

// What draws the frame: the GL ES device, a window's device, or the null
// device that draws nothing (no GPU, no driver, tests of the data layer).
// The engine talks to the installed one through current(); the data layer
// never includes GL.
class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // False for the null device.
  virtual bool drawsPixels() const = 0;
  // The driver and renderer in words ("null" for the null device).
  virtual std::string description() const = 0;

  virtual void BeginPass(const RenderPass& pass) = 0;
  // Draws the batches in order; every batch's quads lie in `vertices`
  // (four vertices per quad, corners bottom-left, bottom-right, top-right,
  // top-left).
  virtual void DrawSprites(std::span<const SpriteVertex> vertices, std::span<const DrawBatch> batches) = 0;
  virtual void EndPass() = 0;

  // The RGBA8 pixels of `rect` of `source` (null: the screen), bottom row
  // first. False when the rect leaves the source or nothing is drawn.
  virtual bool ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<std::uint8_t>& rgba) = 0;

  // A texture is about to drop its CPU pixels (Apply(true)): upload them now.
  virtual void KeepUploaded(const Texture2D& texture) = 0;
  // A texture (by instance id) is gone: free what the device made for it.
  virtual void Forget(int textureInstanceId) = 0;

  static RenderDevice& current();
  // nullptr goes back to the null device. The caller keeps ownership and
  // uninstalls the device before destroying it.
  static void Install(RenderDevice* device);
};

}  // namespace engine
