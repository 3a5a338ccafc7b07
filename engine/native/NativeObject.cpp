/*
 * Forwards calls made through a handle to the native side that issued it. Call and CallStatic
 * differ only in the static flag they give Invoke, which checks the handle, then passes itself
 * along so the side can identify the target by key.
 */
#include "engine/native/NativeObject.h"

#include "engine/native/NativeCall.h"
#include "engine/native/NativeSide.h"

namespace engine {

NativeObject::NativeObject(std::weak_ptr<NativeSide> side, std::string className, std::uint64_t key, bool isClass)
    : side_(std::move(side)), className_(std::move(className)), key_(key), isClass_(isClass) {}

NativeResult NativeObject::Call(std::string_view method, std::span<const NativeValue> args, NativeType result) const {
  return Invoke(method, args, result, false);
}

NativeResult NativeObject::CallStatic(std::string_view method, std::span<const NativeValue> args,
                                      NativeType result) const {
  return Invoke(method, args, result, true);
}

NativeResult NativeObject::NullTarget(std::string_view method) {
  return NativeResult::Failure("native call \"" + std::string(method) + "\" on a null native object");
}

NativeResult NativeObject::Invoke(std::string_view method, std::span<const NativeValue> args, NativeType result,
                                  bool isStatic) const {
  // Only this direction is refused: an object handle may still make static calls.
  if (isClass_ && !isStatic) {
    return NativeResult::Failure("native class \"" + className_ + "\": instance method \"" + std::string(method) +
                                 "\" needs an object, not the class");
  }
  // The locked pointer keeps the side alive until the call returns, even if it is uninstalled
  // meanwhile.
  const std::shared_ptr<NativeSide> side = side_.lock();
  if (!side) {
    return NativeResult::Failure("native object \"" + className_ + "\" belongs to a native side that has shut down");
  }
  return side->Invoke(*this, NativeCall{method, args, result, isStatic});
}

}  // namespace engine
