#include "engine/native/NativeBridge.h"

#include <mutex>
#include <string>
#include <utility>

#include "engine/native/NativeSide.h"

namespace engine {
namespace {

struct Slot {
  std::mutex lock;
  std::shared_ptr<NativeSide> side;
};

// Never destroyed: handles and threads may outlive static destruction order.
Slot& TheSlot() {
  static Slot* slot = new Slot;
  return *slot;
}

}  // namespace

void NativeBridge::Install(std::shared_ptr<NativeSide> side) {
  std::shared_ptr<NativeSide> old;
  {
    std::lock_guard lock(TheSlot().lock);
    old = std::exchange(TheSlot().side, std::move(side));
  }
  // The old side (and its thread) goes outside the lock.
}

void NativeBridge::Uninstall() { Install(nullptr); }

std::shared_ptr<NativeSide> NativeBridge::Installed() {
  std::lock_guard lock(TheSlot().lock);
  return TheSlot().side;
}

NativeResult NativeBridge::FindClass(std::string_view className) {
  const std::shared_ptr<NativeSide> side = Installed();
  if (!side) {
    return NativeResult::Failure("no native side on this platform: cannot find class \"" + std::string(className) +
                                 "\"");
  }
  return side->FindClass(className);
}

}  // namespace engine
