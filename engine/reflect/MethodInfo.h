#pragma once

#include <string>
#include <vector>

#include "engine/reflect/Thunk.h"
#include "engine/reflect/ValueType.h"

namespace engine {

class ClassInfo;

struct ParamInfo {
  ValueType type;
  std::string name;  // may be empty
};

// One host overload of a method or constructor.
struct OverloadInfo {
  Thunk invoke = nullptr;
  // For instance overloads: `invoke` without the self check, for callers
  // that proved self alive and of the class (nullptr: use invoke).
  Thunk invokeTrusted = nullptr;
  std::vector<ParamInfo> params;
  ValueType result;  // Nil for void
  bool isStatic = false;
  bool variadic = false;  // accepts extra arguments after `params`
  std::string doc{};

  // True when `in` has the right count and every argument is accepted.
  bool Matches(const ArgReader& in) const;
};

struct MethodOptions {
  std::string doc{};
  std::vector<std::string> paramNames{};
};

// A named method with its overloads in declaration order. Constructors are
// methods named "New" with isConstructor() set.
class MethodInfo {
 public:
  const std::string& name() const noexcept { return name_; }
  const ClassInfo* owner() const noexcept { return owner_; }
  bool isConstructor() const noexcept { return isConstructor_; }
  const std::vector<OverloadInfo>& overloads() const noexcept { return overloads_; }
  std::string FullName() const;

  // First overload, in declaration order, that accepts the arguments; nullptr if none.
  const OverloadInfo* Resolve(const ArgReader& in) const;
  // Resolves and invokes; reports NoMatchMessage() when no overload fits.
  bool Call(Object* self, ArgReader& in, ResultWriter& out) const;
  // "invalid arguments to method: Module.Class.Member" (constructors:
  // "invalid arguments to ctor method: Module.Class.New").
  std::string NoMatchMessage() const;

 private:
  friend class ClassInfo;
  friend class TypeRegistry;
  std::string name_;
  const ClassInfo* owner_ = nullptr;
  bool isConstructor_ = false;
  std::vector<OverloadInfo> overloads_;
};

}  // namespace engine
