#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/reflect/Value.h"

namespace engine {
class GameObject;
}

namespace Corvane {

class LuaManager;

// Small services for the scripts (module Corvane).
class Util : public engine::Object {
  ENGINE_OBJECT(Corvane::Util, engine::Object)

 public:
  // Numbers round half to even; numeric text is parsed; anything else is 0.
  static std::int32_t Int(const engine::Value& o);
  static float Float(const engine::Value& o);
  static std::int64_t Long(const engine::Value& o);
  // [min, max) for integers, [min, max] for floats.
  static std::int32_t Random(std::int32_t min, std::int32_t max);
  static float Random(float min, float max);
  // The part of `uid` after its last "_" (all of it when there is none).
  static std::string Uid(std::string_view uid);
  // Milliseconds since the Unix epoch.
  static std::int64_t GetTime();
  // The object at `subnode` (a path of child names) below `go`, or nil.
  static engine::GameObject* Child(engine::GameObject* go, std::string_view subnode);
  // The sibling of `go` at `subnode` (found below its parent), or nil.
  static engine::GameObject* Peer(engine::GameObject* go, std::string_view subnode);
  // Lower-case hexadecimal MD5 of the text's bytes / of a file ("" when unreadable).
  static std::string md5(std::string_view text);
  static std::string md5file(std::string_view path);
  // Destroys every child of `go`.
  static void ClearChild(engine::GameObject* go);
  // The host has no collector of its own and unused assets belong to the
  // asset manager, so this is the Lua collection through the Lua host.
  static void ClearMemory();
  static std::string GetRelativePath();
  static std::string GetFileText(std::string_view path);
  static std::vector<std::uint8_t> GetFileBytes(std::string_view path);
  // The installed package's read-only content folder, per platform.
  static std::string AppContentPath();
  static void Log(std::string_view str);
  static void LogWarning(std::string_view str);
  static void LogError(std::string_view str);
  // True when the package's streaming assets (scripts, packs) are present.
  static bool CheckRuntimeFile();
  // Calls the Lua function module.func with `args`; none without a Lua host
  // or function.
  static std::optional<std::vector<engine::Value>> CallMethod(std::string_view module, std::string_view func,
                                                              std::span<const engine::Value> args);
  static bool CheckEnvironment() { return true; }

  static std::string DataPath();
  static bool NetAvailable();
  static bool IsWifi();

 private:
  static LuaManager* Host();
};

}  // namespace Corvane
