#pragma once

#include <string_view>

#include "engine/reflect/Value.h"

namespace engine {

class TypeRegistry;

// Calls a registered method by name (delayed calls, animation events).
// The method is looked up on the object's class and then its bases; the
// first overload that takes no argument (or, with `arg`, one argument that
// accepts it: an int, a string or an object) is called. On a GameObject
// every component that has such a method is called, in component order.
// Unknown methods log a warning naming the class and the method.
bool CallMethodByName(Object& target, std::string_view method);
bool CallMethodByName(Object& target, std::string_view method, const Value& arg);
bool CallMethodByName(const TypeRegistry& registry, Object& target, std::string_view method, const Value* arg);

// Makes Behaviour::Invoke and friends call through CallMethodByName.
void InstallMethodCallHook();

}  // namespace engine
