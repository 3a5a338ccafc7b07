/*
 * Holds the process-wide crash-reporting service behind a lock and creates the desktop one when
 * Current finds the slot empty.
 */
#include "engine/native/CrashReporting.h"

#include <mutex>
#include <utility>

#include "engine/native/DesktopCrashReporting.h"

namespace engine {
namespace {

struct Slot {
  std::mutex lock;
  std::shared_ptr<CrashReporting> service;
};

// Never destroyed: the log handler may still be subscribed at exit.
Slot& TheSlot() {
  static Slot* slot = new Slot;
  return *slot;
}

}  // namespace

std::shared_ptr<CrashReporting> CrashReporting::Current() {
  std::lock_guard lock(TheSlot().lock);
  if (!TheSlot().service) TheSlot().service = std::make_shared<DesktopCrashReporting>();
  return TheSlot().service;
}

void CrashReporting::Install(std::shared_ptr<CrashReporting> service) {
  // Outlives the guard, so a replaced service whose last reference is dropped here unsubscribes
  // from the log after the slot is unlocked.
  std::shared_ptr<CrashReporting> old;
  std::lock_guard lock(TheSlot().lock);
  old = std::exchange(TheSlot().service, std::move(service));
}

}  // namespace engine
