#include "engine/render/RenderDevice.h"

#include "engine/render/NullRenderDevice.h"

namespace engine {
namespace {

// Never destroyed: textures freed during static destruction still reach it.
RenderDevice* NullDevice() {
  static NullRenderDevice* device = new NullRenderDevice();
  return device;
}

RenderDevice*& Installed() {
  static RenderDevice* device = nullptr;
  return device;
}

}  // namespace

RenderDevice& RenderDevice::current() {
  RenderDevice* device = Installed();
  return device != nullptr ? *device : *NullDevice();
}

void RenderDevice::Install(RenderDevice* device) { Installed() = device; }

}  // namespace engine
