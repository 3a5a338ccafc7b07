#pragma once

namespace engine::LuaStartupScripts {

// Value types: called with (metatables by kind name, Engine module table);
// fills Engine.Vector2/3/4, Vector2Int/3Int, Quaternion, Color, Color32,
// Rect, Bounds, Matrix4x4 with constructors, methods and operators.
extern const char* const kValueTypes;

// Frame events and routines: called with (report function, IsNull); sets
// the globals FrameEvents and Routine and returns {raise = f, tick = f}.
extern const char* const kFrameEvents;

}  // namespace engine::LuaStartupScripts
