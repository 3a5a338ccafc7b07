#pragma once

#include "engine/content/Hash128.h"
#include "engine/core/Object.h"
#include "engine/reflect/Converter.h"

namespace engine {

// A 128-bit bundle version hash as scripts see it (Engine.Hash128); a copy.
// Compare two with ToString(): each crossing makes a new object.
class ScriptHash128 : public Object {
  ENGINE_OBJECT(ScriptHash128, Object)

 public:
  explicit ScriptHash128(Hash128 hash) : hash_(hash) {}

  const Hash128& hash() const noexcept { return hash_; }

 private:
  Hash128 hash_;
};

// Hashes travel as a new object above; nil reads as the invalid hash.
template <>
struct Converter<Hash128> {
  using Storage = Object*;
  static ValueType Type() { return ValueType::ObjectOf(ScriptHash128::StaticTypeId()); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadObject(i, ScriptHash128::StaticTypeId(), s); }
  static Hash128 Pass(Storage& s) { return IsAlive(s) ? static_cast<ScriptHash128*>(s)->hash() : Hash128(); }
  static void Write(ResultWriter& out, const Hash128& v) { out.WriteHeldObject(MakeRef<ScriptHash128>(v).get()); }
};

}  // namespace engine
