#pragma once

#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Object.h"
#include "engine/reflect/Converter.h"

namespace engine {

// A content handle as scripts see it (Engine.AsyncOperationHandle).
// AsyncOperationHandle is a value, not an Object, so it crosses to scripts
// inside this object. There is one per operation while anything holds it,
// so handles that compare equal in C++ are the same script value. It keeps
// a copy of the handle: Release() through it invalidates every copy.
class ScriptAsyncOperationHandle : public Object {
  ENGINE_OBJECT(ScriptAsyncOperationHandle, Object)

 public:
  explicit ScriptAsyncOperationHandle(AsyncOperationHandle handle) : handle_(std::move(handle)) {}
  ~ScriptAsyncOperationHandle() override;

  // The object for `handle`'s operation: the living one, or a new one. A
  // living one that holds a released copy takes `handle` when that is still
  // valid, so the script value answers for a holder that can use it.
  static Ref<ScriptAsyncOperationHandle> For(const AsyncOperationHandle& handle);

  const AsyncOperationHandle& handle() const noexcept { return handle_; }
  AsyncOperationHandle& handle() noexcept { return handle_; }

 private:
  AsyncOperationHandle handle_;
};

// Handle parameters, results and fields travel as the object above; nil (or
// a destroyed one) reads as the invalid handle.
template <>
struct Converter<AsyncOperationHandle> {
  using Storage = Object*;
  static ValueType Type() { return ValueType::ObjectOf(ScriptAsyncOperationHandle::StaticTypeId()); }
  static bool Read(ArgReader& in, int i, Storage& s) {
    return in.ReadObject(i, ScriptAsyncOperationHandle::StaticTypeId(), s);
  }
  static AsyncOperationHandle Pass(Storage& s) {
    return IsAlive(s) ? static_cast<ScriptAsyncOperationHandle*>(s)->handle() : AsyncOperationHandle();
  }
  static void Write(ResultWriter& out, const AsyncOperationHandle& v) {
    out.WriteHeldObject(ScriptAsyncOperationHandle::For(v).get());
  }
};

}  // namespace engine
