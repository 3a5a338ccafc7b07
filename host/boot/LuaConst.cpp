/*
 * Builds every folder string once, in a function-local static, and hands out references into it. A
 * path changed after the first accessor call is not picked up.
 */
#include "host/boot/LuaConst.h"

#include "engine/core/Application.h"
#include "host/boot/AppConst.h"

namespace Corvane {
namespace {

struct Folders {
  std::string luaDir;
  std::string bindingLuaDir;
  std::string luaResDir;
  std::string zbsDir;
};

const Folders& Get() {
  static const Folders folders = [] {
    Folders f;
    f.luaDir = engine::Application::dataPath() + "/Lua";
    f.bindingLuaDir = AppConst::FrameworkRoot() + "/Binding/Lua";
    f.luaResDir = engine::Application::persistentDataPath() + "/" + LuaConst::osDir + "/Lua";
    // The only folder here that ends in a slash, so file names are appended without adding a
    // separator.
    f.zbsDir = f.luaResDir + "/mobdebug/";
    return f;
  }();
  return folders;
}

}  // namespace

const std::string& LuaConst::luaDir() { return Get().luaDir; }
const std::string& LuaConst::bindingLuaDir() { return Get().bindingLuaDir; }
const std::string& LuaConst::luaResDir() { return Get().luaResDir; }
const std::string& LuaConst::zbsDir() { return Get().zbsDir; }

}  // namespace Corvane
