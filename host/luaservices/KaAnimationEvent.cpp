/*
 * Wraps the single argument of an animation event in an engine::Value and hands it to the stored
 * Lua function.
 */
#include "host/luaservices/KaAnimationEvent.h"

namespace Corvane {

void KaAnimationEvent::CallbackInt(int frame) { luaFunc.Call(engine::Value(static_cast<std::int32_t>(frame))); }

void KaAnimationEvent::CallbackString(std::string_view msg) { luaFunc.Call(engine::Value(msg)); }

void KaAnimationEvent::CallbackObject(engine::Object* obj) { luaFunc.Call(engine::Value(obj)); }

}  // namespace Corvane
