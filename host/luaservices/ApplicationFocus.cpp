/*
 * Turns the engine's focus callback into one of two Lua events.
 */
#include "host/luaservices/ApplicationFocus.h"

#include "host/luaservices/KaEventID.h"
#include "host/luaservices/KaLuaHelp.h"

void ApplicationFocus::OnApplicationFocus(bool focused) {
  KaLuaHelp::SendEventToLua(focused ? APP_FOCUS_ON : APP_FOCUS_OFF);
}
