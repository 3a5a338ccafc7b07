#pragma once

#include <memory>
#include <string>

#include "engine/render/gl/GlRenderDevice.h"

namespace engine::gl {

// Drawing for as long as this object lives: the headless GL ES device,
// installed as the render device. Without EGL, a driver or ES 3.0 it logs
// one error saying why and leaves the null device in place, which draws
// nothing; the game runs on either way.
class HeadlessGraphics {
 public:
  HeadlessGraphics();
  ~HeadlessGraphics();
  HeadlessGraphics(const HeadlessGraphics&) = delete;
  HeadlessGraphics& operator=(const HeadlessGraphics&) = delete;

  bool available() const noexcept { return device_ != nullptr; }
  // Why there is no device ("" when there is one).
  const std::string& error() const noexcept { return error_; }
  GlRenderDevice* device() const noexcept { return device_.get(); }

 private:
  std::unique_ptr<GlRenderDevice> device_;
  std::string error_;
};

}  // namespace engine::gl
