#pragma once

namespace engine {

// Mixed into a registered class whose stored form differs from its
// in-memory form (a polymorphic node kept flat). The registry finds it by
// itself: documents call OnAfterDeserialize() once a record, component or
// data asset has all its fields; Instantiate calls OnBeforeSerialize() on
// the original before reading its fields and OnAfterDeserialize() on the
// copy after writing them. Nested records get theirs before their holder.
class SerializationNotices {
 public:
  virtual void OnBeforeSerialize() = 0;
  virtual void OnAfterDeserialize() = 0;

 protected:
  ~SerializationNotices() = default;
};

}  // namespace engine
