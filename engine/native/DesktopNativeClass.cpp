/*
 * Resolves a native call to one of a class's registered methods, or explains why none fits. Find
 * tries the methods of the same name in the order they were added and takes the first that Matches
 * accepts. Meanwhile it collects the signatures of rejected overloads, so the error shows both
 * what was asked for and what exists.
 */
#include "engine/native/DesktopNativeClass.h"

namespace engine {
namespace {

bool Accepts(NativeType param, const NativeValue& arg) {
  if (arg.type() == param) return true;
  // Null stands for a missing string or object, as on a device.
  return arg.isNull() && (param == NativeType::String || param == NativeType::Object);
}

bool Matches(const DesktopNativeClass::Method& method, const NativeCall& call) {
  if (method.isStatic != call.isStatic) return false;
  // Loose methods skip the result, count and kind checks, but must still agree on being static.
  if (method.loose) return true;
  if (method.result != call.result) return false;
  if (method.params.size() != call.args.size()) return false;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    if (!Accepts(method.params[i], call.args[i])) return false;
  }
  return true;
}

std::string Signature(std::string_view name, bool isStatic, const std::vector<NativeType>& params, NativeType result) {
  std::string text = isStatic ? "static " : "";
  text += name;
  text += "(";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) text += ", ";
    // An argument's null has no kind of its own.
    text += params[i] == NativeType::Void ? "null" : NativeTypeName(params[i]);
  }
  text += "): ";
  text += NativeTypeName(result);
  return text;
}

}  // namespace

const DesktopNativeClass::Method* DesktopNativeClass::Find(const NativeCall& call, std::string& error) const {
  std::string known;
  for (const Method& method : methods_) {
    if (method.name != call.method) continue;
    // The pointer refers into methods_, so a later Add may invalidate it. When a null argument
    // fits several overloads, the one added first wins.
    if (Matches(method, call)) return &method;
    if (!known.empty()) known += ", ";
    known += method.loose ? (method.isStatic ? "static " : "") + method.name + "(...)"
                          : Signature(method.name, method.isStatic, method.params, method.result);
  }
  std::vector<NativeType> given;
  for (const NativeValue& arg : call.args) given.push_back(arg.type());
  error = "no native method " + name_ + "." + Signature(call.method, call.isStatic, given, call.result);
  // This part is left out when no method has that name, which tells a wrong name from wrong
  // arguments.
  if (!known.empty()) error += " (" + name_ + " has " + known + ")";
  return nullptr;
}

}  // namespace engine
