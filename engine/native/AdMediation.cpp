/*
 * Holds the process-wide ad-mediation layer and the list of commands a dispatcher accepts. Current
 * and Install share one slot and take its lock, while IsKnownCommand reads a constant table and
 * needs none. Handing out shared_ptr copies lets a caller finish with a layer that is replaced
 * meanwhile.
 */
#include "engine/native/AdMediation.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "engine/native/DesktopAdMediation.h"

namespace engine {
namespace {

// Names are matched exactly, case included, so correcting a spelling here changes which commands
// are accepted.
constexpr std::string_view kCommands[] = {
    "splash_normal_load",      "splash_express_load",     "splash_show",          "reward_express_h",
    "reward_express_v",        "reward_normal_v",         "reward_show",          "fullscreen_express_h",
    "fullscreen_express_v",    "fullscreen_normal_v",     "fullscreen_show",      "interstitial_load",
    "interstitial_show",       "interstitialFull_load",   "interstitialFull_load_2", "interstitialFull_load_3",
    "interstitialFull_show",   "native_express",          "native_express_show",  "native_render",
    "native_render_show",      "banner_load_show",        "draw_show",            "draw_all_Close",
    "visiable_test_tool",      "set_userSegment",         "set_theme_normal",     "set_theme_night",
    "set_privacy_config",      "get_system_location_privilege",
};

struct Slot {
  std::mutex lock;
  std::shared_ptr<AdMediation> layer;
};

// Never destroyed, like the native bridge's slot.
Slot& TheSlot() {
  static Slot* slot = new Slot;
  return *slot;
}

}  // namespace

std::shared_ptr<AdMediation> AdMediation::Current() {
  std::lock_guard lock(TheSlot().lock);
  // Creating the default under the lock gives simultaneous first callers the same layer. It also
  // runs again after a null layer has been installed.
  if (!TheSlot().layer) TheSlot().layer = std::make_shared<DesktopAdMediation>();
  return TheSlot().layer;
}

void AdMediation::Install(std::shared_ptr<AdMediation> layer) {
  // Declared before the guard so that it is destroyed after the unlock: if this was the last
  // reference, the old layer's destructor runs with the slot free.
  std::shared_ptr<AdMediation> old;
  std::lock_guard lock(TheSlot().lock);
  old = std::exchange(TheSlot().layer, std::move(layer));
}

bool AdMediation::IsKnownCommand(std::string_view command) {
  return std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands);
}

}  // namespace engine
