/*
 * Spells a type as text by peeling off one container level per recursive call. {Map, below =
 * String, List, Int32} gives "map of string to " from Key(), then Element() shifts two places to
 * {List, below = Int32}, ending in "list of int".
 */
#include "engine/reflect/ValueType.h"

#include "engine/reflect/CallbackTypeInfo.h"
#include "engine/reflect/EnumInfo.h"

namespace engine {

std::string DescribeType(const ValueType& type) {
  switch (type.kind) {
    case ValueKind::Object: {
      const std::string_view name = TypeIds::NameOf(type.objectType);
      return name.empty() ? std::string("object") : std::string(name);
    }
    case ValueKind::Enum:
      // Without a descriptor only the general word can be given.
      return type.enumInfo != nullptr ? "enum " + type.enumInfo->name() : std::string("enum");
    case ValueKind::Callback:
      return type.callback != nullptr ? "function " + type.callback->name() : std::string("function");
    case ValueKind::List:
      return "list of " + DescribeType(type.Element());
    case ValueKind::Map:
      return "map of " + DescribeType(type.Key()) + " to " + DescribeType(type.Element());
    default:
      return std::string(KindName(type.kind));
  }
}

}  // namespace engine
