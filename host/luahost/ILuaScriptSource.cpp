/*
 * Defines the interface's virtual destructor out of line; implementations supply everything else.
 */
#include "host/luahost/ILuaScriptSource.h"

namespace Corvane {

ILuaScriptSource::~ILuaScriptSource() = default;

}  // namespace Corvane
