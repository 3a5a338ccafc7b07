#pragma once

#include <cstdint>

// Host event numbers sent to Lua through KaLuaHelp::SendEventToLua.
enum KaEventID : std::int32_t {
  APP_FOCUS_ON = 1,
  APP_FOCUS_OFF = 2,
  REQUEST_ATLAS = 3,
  REQUEST_ATLAS_SUC = 4,
  REGISTERED_ATLAS_SUC = 5,  // declared, not sent
  MOVE_START = 100,
  MOVE_END = 101,  // declared, not sent
};
