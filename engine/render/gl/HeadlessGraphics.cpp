/*
 * Ties the installed render device to this object's lifetime.
 */
#include "engine/render/gl/HeadlessGraphics.h"

#include "engine/core/Debug.h"

namespace engine::gl {

HeadlessGraphics::HeadlessGraphics() {
  device_ = GlRenderDevice::CreateHeadless(error_);
  if (!device_) {
    Debug::LogError("Rendering is off, nothing will be drawn: " + error_);
    return;
  }
  RenderDevice::Install(device_.get());
}

HeadlessGraphics::~HeadlessGraphics() {
  // Uninstalls before device_ is freed, and leaves alone a device that has since replaced it.
  if (device_ && &RenderDevice::current() == device_.get()) RenderDevice::Install(nullptr);
}

}  // namespace engine::gl
