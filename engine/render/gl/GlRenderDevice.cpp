/*
 * Draws sorted sprite batches through OpenGL ES and skips state changes it knows to be redundant.
 * BeginPass binds the target and sets the fixed state, DrawSprites streams the vertices and issues
 * one call per batch, and EndPass closes the pass. The device mirrors the current program, the
 * last material and block, and the texture on each unit. Code that changes GL bindings elsewhere
 * must correct that mirror, or a needed bind is skipped. Programs are built on first use and kept
 * until the device goes.
 */
#include "engine/render/gl/GlRenderDevice.h"

#include <algorithm>
#include <set>

#include "engine/core/Debug.h"
#include "engine/core/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/gl/GlFramebuffer.h"
#include "engine/render/gl/GlOffscreenSurface.h"

namespace engine::gl {
namespace {

// Must not exceed the size of boundTextures_, which is indexed by unit.
constexpr int kTextureUnits = 8;

// The block overrides the material, and the shader's default comes last.
Vector4 VectorValue(const ShaderProperty& property, const Material* material, const MaterialPropertyBlock* block) {
  if (block != nullptr && block->HasProperty(property.name)) return block->GetVector(property.name);
  if (material != nullptr && material->HasProperty(property.name)) return material->GetVector(property.name);
  return property.defaultValue;
}

float FloatValue(const ShaderProperty& property, const Material* material, const MaterialPropertyBlock* block) {
  if (block != nullptr && block->HasProperty(property.name)) return block->GetFloat(property.name);
  if (material != nullptr && material->HasProperty(property.name)) return material->GetFloat(property.name);
  return property.defaultValue.x;
}

// The main texture comes from the batch alone; a "_MainTex" in the block or material is not
// consulted. Null means the caller binds white.
const Texture* TextureValue(const ShaderProperty& property, const DrawBatch& batch) {
  if (property.name == "_MainTex") return batch.texture;
  if (batch.properties != nullptr)
    if (const Texture* t = batch.properties->GetTexture(property.name)) return t;
  return batch.material != nullptr ? batch.material->GetTexture(property.name) : nullptr;
}

}  // namespace

std::unique_ptr<GlRenderDevice> GlRenderDevice::CreateHeadless(std::string& error) {
  std::unique_ptr<EglContext> context = EglContext::CreateHeadless(error);
  if (!context) return nullptr;
  return std::make_unique<GlRenderDevice>(std::move(context), std::make_unique<GlOffscreenSurface>());
}

GlRenderDevice::GlRenderDevice(std::unique_ptr<EglContext> context, std::unique_ptr<GlSurface> surface)
    : context_(std::move(context)), surface_(std::move(surface)) {
  // Everything below creates GL objects, which needs the context current.
  context_->MakeCurrent();
  textures_ = std::make_unique<GlTextureCache>();
  stream_ = std::make_unique<GlStreamBuffer>();
  const std::uint8_t white[4] = {255, 255, 255, 255};
  // A single white texel stands in for missing textures, so sampling one yields 1 in all four
  // channels.
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlRenderDevice::~GlRenderDevice() {
  if (&RenderDevice::current() == this) RenderDevice::Install(nullptr);
  // Another context may be current by now, and the deletions below must reach this one. context_
  // itself is destroyed after this body.
  context_->MakeCurrent();
  programs_.clear();
  stream_.reset();
  textures_.reset();
  surface_.reset();
  glDeleteTextures(1, &white_);
}

std::string GlRenderDevice::description() const { return context_->description(); }

bool GlRenderDevice::Target(RenderTexture* target, GLuint& framebuffer, int& width, int& height) {
  ForgetActiveBinding();  // making a framebuffer binds its colour texture
  if (target != nullptr) {
    GlFramebuffer* fb = textures_->Framebuffer(*target);
    if (fb == nullptr) return false;
    framebuffer = fb->framebuffer();
    width = fb->width();
    height = fb->height();
    return true;
  }
  // A zero-sized screen becomes 1 x 1, since a framebuffer with empty attachments is incomplete.
  width = std::max(Screen::width(), 1);
  height = std::max(Screen::height(), 1);
  return surface_->Prepare(width, height, framebuffer);
}

void GlRenderDevice::BeginPass(const RenderPass& pass) {
  GLuint framebuffer = 0;
  int width = 0, height = 0;
  // On failure inPass_ stays false, so DrawSprites ignores the batches of this pass.
  inPass_ = Target(pass.target, framebuffer, width, height);
  if (!inPass_) {
    Debug::LogError("Render: the driver refused a framebuffer for " +
                    (pass.target != nullptr ? "render texture '" + pass.target->name() + "'" : std::string("the screen")));
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(pass.viewport.x, pass.viewport.y, pass.viewport.width, pass.viewport.height);
  // Clears stay inside the viewport, as the camera's rect says.
  glEnable(GL_SCISSOR_TEST);
  glScissor(pass.viewport.x, pass.viewport.y, pass.viewport.width, pass.viewport.height);
  GLbitfield clear = 0;
  if (pass.clearColor) {
    const Color& c = pass.clearColorValue;
    glClearColor(c.r, c.g, c.b, c.a);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  if (pass.clearDepth) {
    // glClear obeys the depth mask; with writes off the depth would stay as it was.
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    clear |= GL_DEPTH_BUFFER_BIT;
  }
  if (clear != 0) glClear(clear);
  // Clipping keeps the triangles inside the viewport; a scissor would only
  // slow the rasterizer's set-up.
  glDisable(GL_SCISSOR_TEST);
  // Sprites are drawn back to front in sorted order: no depth test, straight alpha.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor to keep coverage right: 0.5 over an opaque 1 gives 0.5 + 1 *
  // 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  viewProjection_ = pass.viewProjection;
  // Zero matches no program, so the pass's first batch calls glUseProgram and loads the new
  // view-projection matrix, even if it uses the same shader as before.
  currentProgram_ = 0;
  uniformsMaterial_ = nullptr;
  uniformsProperties_ = nullptr;
}

// Null selects the default sprite shader. The result is null only when that default does not build
// either.
GlProgram* GlRenderDevice::ProgramFor(const Shader* shader) {
  if (shader == nullptr) shader = Shader::spriteDefault();
  auto it = programs_.find(shader->GetInstanceID());
  if (it == programs_.end()) {
    std::string error;
    std::unique_ptr<GlProgram> program = GlProgram::Build(*shader, error);
    if (!program) Debug::LogError("Shader '" + shader->name() + "' does not build: " + error);
    // A failed build is stored as null, so it is logged once and not retried for each batch.
    it = programs_.emplace(shader->GetInstanceID(), std::move(program)).first;
  }
  if (it->second) return it->second.get();
  // A shader that does not build draws as the standard one.
  return shader == Shader::spriteDefault() ? nullptr : ProgramFor(Shader::spriteDefault());
}

void GlRenderDevice::ActivateUnit(int unit) {
  if (activeUnit_ == unit) return;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  activeUnit_ = unit;
}

// The unit must be below kTextureUnits; ApplyBatch checks this before calling.
void GlRenderDevice::BindTexture(int unit, GLuint texture) {
  if (boundTextures_[unit] == texture) return;
  ActivateUnit(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  boundTextures_[unit] = texture;
  ++counters_.textureChanges;
}

void GlRenderDevice::ApplyBatch(const DrawBatch& batch, GlProgram& program) {
  // Compared before the records are overwritten below. A program switch cancels the match, because
  // the new program may hold values from another batch.
  bool sameValues = batch.material == uniformsMaterial_ && batch.properties == uniformsProperties_;
  if (currentProgram_ != program.id()) {
    glUseProgram(program.id());
    currentProgram_ = program.id();
    ++counters_.programChanges;
    if (program.viewProjection() >= 0) glUniformMatrix4fv(program.viewProjection(), 1, GL_FALSE, &viewProjection_.m00);
    sameValues = false;
  }
  // Values cannot change during a pass, so a batch with the last batch's
  // material and block only needs its textures.
  uniformsMaterial_ = batch.material;
  uniformsProperties_ = batch.properties;
  for (const GlProgram::Uniform& uniform : program.uniforms()) {
    if (uniform.location < 0) continue;
    const ShaderProperty& property = uniform.property;
    // Textures are still visited, as two batches with the same material can carry different main
    // textures.
    if (sameValues && property.type != ShaderPropertyType::Texture) continue;
    switch (property.type) {
      case ShaderPropertyType::Float:
        glUniform1f(uniform.location, FloatValue(property, batch.material, batch.properties));
        break;
      case ShaderPropertyType::Color:
      case ShaderPropertyType::Vector: {
        const Vector4 v = VectorValue(property, batch.material, batch.properties);
        glUniform4f(uniform.location, v.x, v.y, v.z, v.w);
        break;
      }
      case ShaderPropertyType::Texture: {
        if (uniform.textureUnit >= kTextureUnits) break;
        const Texture* texture = TextureValue(property, batch);
        GLuint id = 0;
        if (texture != nullptr) {
          // Resolve may upload, which binds on the active unit; choosing the unit first keeps
          // other units' bindings intact.
          ActivateUnit(uniform.textureUnit);
          bool bound = false;
          id = textures_->Resolve(*texture, bound);
          // An upload leaves its texture bound on this unit.
          if (bound) {
            boundTextures_[activeUnit_] = id;
            ++counters_.textureChanges;
          }
        }
        // After an upload the table already holds this id, so the call returns early and the
        // change is not counted twice.
        BindTexture(uniform.textureUnit, id != 0 ? id : white_);
        break;
      }
    }
  }
}

void GlRenderDevice::DrawSprites(std::span<const SpriteVertex> vertices, std::span<const DrawBatch> batches) {
  if (!inPass_ || batches.empty()) return;
  // Uploaded once for all batches; this also leaves the vertex array bound for the draws below.
  stream_->Upload(vertices);
  for (const DrawBatch& batch : batches) {
    GlProgram* program = ProgramFor(batch.shader);
    if (program == nullptr) continue;
    ApplyBatch(batch, *program);
    // Six indices per quad, with the offset in bytes: firstQuad 10 and quadCount 3 draw 18 indices
    // starting at byte 10 * 6 * 4 = 240.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(batch.firstQuad) * 6 * sizeof(std::uint32_t)));
    ++counters_.drawCalls;
  }
  // Unbound so that a later element buffer binding cannot alter the stream's vertex array.
  glBindVertexArray(0);
}

void GlRenderDevice::EndPass() {
  inPass_ = false;
}

// Rows arrive bottom first, as GL's origin is the lower left. A rectangle that is empty or reaches
// outside the target is refused before `rgba` is touched. The source framebuffer stays bound
// afterwards.
bool GlRenderDevice::ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<std::uint8_t>& rgba) {
  GLuint framebuffer = 0;
  int width = 0, height = 0;
  if (!Target(source, framebuffer, width, height)) return false;
  if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.x + rect.width > width ||
      rect.y + rect.height > height)
    return false;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  rgba.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4);
  glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return glGetError() == GL_NO_ERROR;
}

void GlRenderDevice::KeepUploaded(const Texture2D& texture) {
  textures_->Upload(texture);
  // The upload may have replaced the active unit's binding, so its entry is cleared and the next
  // BindTexture there binds for real.
  ForgetActiveBinding();
}

void GlRenderDevice::Forget(int textureInstanceId) {
  // Every unit's entry is cleared, not just the matching one, because the table holds GL names and
  // not instance ids.
  textures_->Forget(textureInstanceId);
  // A freed name may come back for another texture.
  std::fill(std::begin(boundTextures_), std::end(boundTextures_), 0u);
}

// Blocks the calling thread until the GPU is done.
void GlRenderDevice::Finish() { glFinish(); }

}  // namespace engine::gl
