#pragma once

#include <memory>
#include <string>

namespace engine::gl {

// An OpenGL ES 3.0 context with no window: EGL's surfaceless platform (Mesa;
// llvmpipe renders on the CPU when there is no GPU). Everything is drawn into
// framebuffer objects, so the context needs no surface of its own.
class EglContext {
 public:
  // Null, with the reason in `error`, when EGL, the surfaceless platform or
  // an ES 3.0 driver is missing.
  static std::unique_ptr<EglContext> CreateHeadless(std::string& error);
  ~EglContext();

  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool MakeCurrent();
  // "OpenGL ES 3.x Mesa ... (llvmpipe ...)": the driver's own version and renderer strings.
  const std::string& description() const noexcept { return description_; }

 private:
  EglContext() = default;
  bool Initialise(std::string& error);

  void* display_ = nullptr;
  void* context_ = nullptr;
  std::string description_;
};

}  // namespace engine::gl
