/*
 * Routes reads and writes of a member through its getter and setter thunks. The Value forms wrap
 * Get and Set in a ValueArgReader and ValueResultWriter and hand a reported error back as a
 * string.
 */
#include "engine/reflect/FieldInfo.h"

#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"

namespace engine {

// Needs owner_ to be set, also when Get or Set builds an error message.
std::string FieldInfo::FullName() const { return owner_->fullName() + "." + name_; }

bool FieldInfo::Get(Object* self, ResultWriter& out) const {
  if (getter_ == nullptr) {
    out.Error(FullName() + " is write-only");
    return false;
  }
  return getter_(self, out);
}

bool FieldInfo::Set(Object* self, ArgReader& in, ResultWriter& out) const {
  if (setter_ == nullptr) {
    out.Error(FullName() + " is read-only");
    return false;
  }
  return setter_(self, in, out);
}

bool FieldInfo::GetValue(Object* self, Value& out, std::string* error) const {
  ValueResultWriter w;
  if (!Get(self, w)) {
    if (error != nullptr) *error = w.error();
    return false;
  }
  // Only the first written value is taken; a getter that writes nothing gives Nil.
  out = w.values().empty() ? Value() : std::move(w.values().front());
  return true;
}

bool FieldInfo::SetValue(Object* self, const Value& value, std::string* error) const {
  ValueArgReader in({&value, 1});
  ValueResultWriter w;
  if (!Set(self, in, w)) {
    if (error != nullptr) *error = w.error();
    return false;
  }
  return true;
}

}  // namespace engine
