#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/native/NativeCall.h"
#include "engine/native/NativeResult.h"
#include "engine/native/NativeType.h"
#include "engine/native/NativeValue.h"

namespace engine {

// One class (or plug-in) of the desktop native side: its methods with their
// signatures. Lookup matches name, static-ness, argument kinds and result
// kind the way a device resolves a method signature, so a host asking for
// the wrong result kind fails here as it would on a device.
class DesktopNativeClass {
 public:
  using Handler = std::function<NativeResult(std::span<const NativeValue> args, NativeType result)>;

  struct Method {
    std::string name;
    bool isStatic = false;
    std::vector<NativeType> params;
    NativeType result = NativeType::Void;
    // Scripted methods take any arguments and convert their result to the
    // kind asked for (their handler fails when it cannot).
    bool loose = false;
    Handler handler;
  };

  explicit DesktopNativeClass(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void Add(Method method) { methods_.push_back(std::move(method)); }
  // The method `call` resolves to, or null with the failure text in `error`.
  const Method* Find(const NativeCall& call, std::string& error) const;

 private:
  std::string name_;
  std::vector<Method> methods_;
};

}  // namespace engine
