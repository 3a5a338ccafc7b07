#pragma once

#include "engine/content/ResourceLocation.h"
#include "engine/core/Object.h"
#include "engine/reflect/Converter.h"

namespace engine {

// A resource location as scripts see it (Engine.ResourceLocation). Locations
// are shared immutable values, not Objects; there is one script object per
// location while anything holds it, so the same location is the same script
// value (usable as a table key).
class ScriptResourceLocation : public Object {
  ENGINE_OBJECT(ScriptResourceLocation, Object)

 public:
  explicit ScriptResourceLocation(ResourceLocationPtr location) : location_(std::move(location)) {}
  ~ScriptResourceLocation() override;

  // The object for `location`: the living one, or a new one. Null for null.
  static Ref<ScriptResourceLocation> For(const ResourceLocationPtr& location);

  const ResourceLocationPtr& location() const noexcept { return location_; }

 private:
  ResourceLocationPtr location_;
};

// Location parameters and results (and lists of them) travel as the object
// above; nil reads as no location.
template <>
struct Converter<ResourceLocationPtr> {
  using Storage = Object*;
  static ValueType Type() { return ValueType::ObjectOf(ScriptResourceLocation::StaticTypeId()); }
  static bool Read(ArgReader& in, int i, Storage& s) {
    return in.ReadObject(i, ScriptResourceLocation::StaticTypeId(), s);
  }
  static ResourceLocationPtr Pass(Storage& s) {
    return IsAlive(s) ? static_cast<ScriptResourceLocation*>(s)->location() : ResourceLocationPtr();
  }
  static void Write(ResultWriter& out, const ResourceLocationPtr& v) {
    out.WriteHeldObject(ScriptResourceLocation::For(v).get());
  }
};

}  // namespace engine
