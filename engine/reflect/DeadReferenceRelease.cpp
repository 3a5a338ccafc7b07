/*
 * Empties the object-holding fields of a destroyed object, walking from its registered class up
 * through the base classes and writing through the fields' own setters, so that dead objects stop
 * keeping each other alive.
 */
#include "engine/reflect/DeadReferenceRelease.h"

#include "engine/core/Object.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/FieldInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"

namespace engine {
namespace {

// Static fields are passed over because they belong to the class and must outlive this one object.
bool HoldsObjects(const FieldInfo& field) {
  return !field.isStatic() && !field.isProperty() && !field.isReadOnly() &&
         field.type().ScalarKind() == ValueKind::Object;
}

// The written value must match the field's shape, so a list gets an empty list, not null.
Value EmptyOf(const ValueType& type) {
  if (type.kind == ValueKind::List) return Value(Value::List{});
  if (type.kind == ValueKind::Map) return Value(Value::Map{});
  return Value();
}

}  // namespace

void DeadReferenceRelease::Install() { Object::SetDeadObjectHook(&Release); }

void DeadReferenceRelease::Release(Object& object) {
  for (const ClassInfo* cls = TypeRegistry::Global().FindClassFor(object.GetTypeId()); cls != nullptr;
       cls = cls->base()) {
    for (const auto& field : cls->fields()) {
      if (!HoldsObjects(*field)) continue;
      // The object is dead, so the checked setter would refuse it.
      const Thunk set = field->trustedSetter() != nullptr ? field->trustedSetter() : field->setter();
      const Value empty = EmptyOf(field->type());
      ValueArgReader in({&empty, 1});
      ValueResultWriter ignored;
      set(&object, in, ignored);
    }
  }
}

}  // namespace engine
