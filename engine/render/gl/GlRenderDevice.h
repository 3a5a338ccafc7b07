#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/RenderDevice.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlStreamBuffer.h"
#include "engine/render/gl/GlSurface.h"
#include "engine/render/gl/GlTextureCache.h"

namespace engine::gl {

// The OpenGL ES 3.0 render device: programs of the shaders by name, the
// textures and framebuffers of engine textures, one streamed vertex buffer,
// alpha-blended sprite batches in order.
class GlRenderDevice : public RenderDevice {
 public:
  // What the GL calls of the device amounted to since the last reset.
  struct Counters {
    std::size_t drawCalls = 0;
    std::size_t programChanges = 0;
    std::size_t textureChanges = 0;
  };

  // The headless device (EGL surfaceless, offscreen screen); null with the
  // reason in `error` when no ES 3.0 context can be had.
  static std::unique_ptr<GlRenderDevice> CreateHeadless(std::string& error);
  GlRenderDevice(std::unique_ptr<EglContext> context, std::unique_ptr<GlSurface> surface);
  ~GlRenderDevice() override;

  bool drawsPixels() const override { return true; }
  std::string description() const override;
  void BeginPass(const RenderPass& pass) override;
  void DrawSprites(std::span<const SpriteVertex> vertices, std::span<const DrawBatch> batches) override;
  void EndPass() override;
  bool ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<std::uint8_t>& rgba) override;
  void KeepUploaded(const Texture2D& texture) override;
  void Forget(int textureInstanceId) override;

  // Waits until the GPU finished everything submitted.
  void Finish();
  const Counters& counters() const noexcept { return counters_; }
  void ResetCounters() noexcept { counters_ = {}; }

 private:
  // The framebuffer and size of a target (null: the screen); false when none can be had.
  bool Target(RenderTexture* target, GLuint& framebuffer, int& width, int& height);
  GlProgram* ProgramFor(const Shader* shader);
  void ApplyBatch(const DrawBatch& batch, GlProgram& program);
  void BindTexture(int unit, GLuint texture);
  void ActivateUnit(int unit);
  // Something bound a texture on the active unit behind the table's back.
  void ForgetActiveBinding() noexcept { boundTextures_[activeUnit_] = 0; }

  std::unique_ptr<EglContext> context_;
  std::unique_ptr<GlSurface> surface_;
  std::unique_ptr<GlTextureCache> textures_;
  std::unique_ptr<GlStreamBuffer> stream_;
  std::unordered_map<int, std::unique_ptr<GlProgram>> programs_;  // by shader instance id; null: failed to build
  GLuint white_ = 0;
  GLuint currentProgram_ = 0;
  const Material* uniformsMaterial_ = nullptr;  // whose values the current program holds
  const MaterialPropertyBlock* uniformsProperties_ = nullptr;
  GLuint boundTextures_[8] = {};
  int activeUnit_ = 0;
  Matrix4x4 viewProjection_ = Matrix4x4::identity();
  bool inPass_ = false;
  Counters counters_;
};

}  // namespace engine::gl
