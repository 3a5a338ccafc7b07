#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/native/NativeResult.h"
#include "engine/native/NativeType.h"
#include "engine/native/NativeValue.h"

namespace engine {

class NativeSide;

// A handle naming one native object or class (the bridge singleton, a
// plug-in such as "Device"). Calls go by method name with arguments and the
// expected result kind, to the native side that handed the handle out; once
// that side has shut down every call fails. Handles are cheap: two handles
// may name the same native object (compare key()).
class NativeObject final : public Object {
  ENGINE_OBJECT(NativeObject, Object)

 public:
  NativeObject(std::weak_ptr<NativeSide> side, std::string className, std::uint64_t key, bool isClass);

  // The native class or plug-in name, for messages.
  const std::string& className() const { return className_; }
  // The native side's identity of the object; equal for handles of one object.
  std::uint64_t key() const { return key_; }
  // A class handle takes static calls only.
  bool isClass() const { return isClass_; }

  NativeResult Call(std::string_view method, std::span<const NativeValue> args = {},
                    NativeType result = NativeType::Void) const;
  // A static method of this object's class.
  NativeResult CallStatic(std::string_view method, std::span<const NativeValue> args = {},
                          NativeType result = NativeType::Void) const;

  // What a call on a missing (null) object answers, worded like the others.
  static NativeResult NullTarget(std::string_view method);

 private:
  NativeResult Invoke(std::string_view method, std::span<const NativeValue> args, NativeType result,
                      bool isStatic) const;

  std::weak_ptr<NativeSide> side_;
  std::string className_;
  std::uint64_t key_;
  bool isClass_;
};

}  // namespace engine
