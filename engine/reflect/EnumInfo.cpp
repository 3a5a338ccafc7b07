/*
 * Looks up enum members by a linear scan of the entries in declaration order, and builds the
 * dotted full name, which changes when the enum is given an owning class.
 */
#include "engine/reflect/EnumInfo.h"

#include "engine/reflect/ClassInfo.h"

namespace engine {
namespace {
std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  std::string s(a);
  s += '.';
  s += b;
  return s;
}
}  // namespace

// Members initialise in declaration order, so fullName_ reads the stored modulePath_ and name_,
// not the moved-from parameters.
EnumInfo::EnumInfo(std::string modulePath, std::string name, const void* cppKey,
                   std::vector<Entry> entries, bool isFlags, std::string doc)
    : modulePath_(std::move(modulePath)),
      name_(std::move(name)),
      fullName_(JoinPath(modulePath_, name_)),
      cppKey_(cppKey),
      entries_(std::move(entries)),
      isFlags_(isFlags),
      doc_(std::move(doc)) {}

// The owner must not be null; its full name replaces the module path as prefix.
void EnumInfo::SetOwner(const ClassInfo* owner) {
  owner_ = owner;
  fullName_ = JoinPath(owner->fullName(), name_);
}

// Leaves out untouched when no name matches.
bool EnumInfo::FindValue(std::string_view name, std::int32_t& out) const noexcept {
  for (const Entry& e : entries_) {
    if (e.name == name) {
      out = e.value;
      return true;
    }
  }
  return false;
}

std::string_view EnumInfo::NameOf(std::int32_t value) const noexcept {
  for (const Entry& e : entries_) {
    if (e.value == value) return e.name;
  }
  return {};
}

}  // namespace engine
