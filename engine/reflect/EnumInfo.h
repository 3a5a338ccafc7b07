#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ClassInfo;

// A registered enumeration: 32-bit values with names; several names may
// share one value (the first one declared is the value's name).
class EnumInfo {
 public:
  struct Entry {
    std::string name;
    std::int32_t value;
  };

  EnumInfo(std::string modulePath, std::string name, const void* cppKey, std::vector<Entry> entries,
           bool isFlags, std::string doc);

  const std::string& modulePath() const noexcept { return modulePath_; }
  const std::string& name() const noexcept { return name_; }
  // Dotted path from the global table: module, owning class (if any), name.
  const std::string& fullName() const noexcept { return fullName_; }
  const void* cppKey() const noexcept { return cppKey_; }
  bool isFlags() const noexcept { return isFlags_; }
  const std::string& doc() const noexcept { return doc_; }
  const ClassInfo* owner() const noexcept { return owner_; }
  const std::vector<Entry>& entries() const noexcept { return entries_; }

  // Value of the member called `name`; false when there is none.
  bool FindValue(std::string_view name, std::int32_t& out) const noexcept;
  // First name declared for `value`, or empty when no member has that value.
  std::string_view NameOf(std::int32_t value) const noexcept;
  bool IsDefined(std::int32_t value) const noexcept { return !NameOf(value).empty(); }

 private:
  friend class TypeRegistry;
  void SetOwner(const ClassInfo* owner);

  std::string modulePath_;
  std::string name_;
  std::string fullName_;
  const void* cppKey_;
  std::vector<Entry> entries_;
  bool isFlags_;
  std::string doc_;
  const ClassInfo* owner_ = nullptr;
};

}  // namespace engine
