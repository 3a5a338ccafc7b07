/*
 * Picks the overload of a named method that fits the given arguments and invokes it. Call relies
 * on Resolve, which asks each overload's Matches in turn.
 */
#include "engine/reflect/MethodInfo.h"

#include "engine/reflect/ArgReader.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/ResultWriter.h"

namespace engine {

bool OverloadInfo::Matches(const ArgReader& in) const {
  const int count = in.Count();
  const int wanted = static_cast<int>(params.size());
  // A variadic overload with two parameters takes three arguments but not one; the extra ones are
  // not type checked.
  if (variadic ? count < wanted : count != wanted) return false;
  for (int i = 0; i < wanted; ++i) {
    if (!in.Accepts(i, params[static_cast<std::size_t>(i)].type)) return false;
  }
  return true;
}

std::string MethodInfo::FullName() const { return owner_->fullName() + "." + name_; }

const OverloadInfo* MethodInfo::Resolve(const ArgReader& in) const {
  // The first fit wins, so a broad overload declared early hides a narrower later one.
  for (const OverloadInfo& o : overloads_) {
    if (o.Matches(in)) return &o;
  }
  return nullptr;
}

bool MethodInfo::Call(Object* self, ArgReader& in, ResultWriter& out) const {
  const OverloadInfo* overload = Resolve(in);
  if (overload == nullptr) {
    out.Error(NoMatchMessage());
    return false;
  }
  return overload->invoke(self, in, out);
}

std::string MethodInfo::NoMatchMessage() const {
  return (isConstructor_ ? "invalid arguments to ctor method: " : "invalid arguments to method: ") +
         FullName();
}

}  // namespace engine
