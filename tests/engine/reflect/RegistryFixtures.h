/*
 * Supplies the sample classes the registry tests register, read, write and call. Gadget offers one
 * example of each kind of member, SubGadget adds inheritance, and Stranger is an unrelated class
 * for checking that wrong types are refused. RecordingCallable stands in for a script function, so
 * callback fields can be tested without a script engine.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/Callback.h"
#include "engine/reflect/ScriptCallable.h"
#include "engine/reflect/TypeRegistry.h"

// Small Object-derived classes registered into a private registry, so the
// registry's behaviour is tested without the engine's own classes.
namespace reflect_test {

using namespace engine;

enum class Comparer { Less, Lequal, Equal, Gequal, Greater };
// The values have gaps and include a negative one, so lookups cannot treat them as indexes.
enum class Direction { BaseField = 0, Right = 1, RD = 2, Left = 5, OutField = 100, RightRotate = -1 };

class Gadget : public Object {
  ENGINE_OBJECT(Gadget, Object)

 public:
  Gadget() = default;
  explicit Gadget(int level) : level(level) {}
  Gadget(std::string_view label, int level) : level(level), label(label) {}

  int level = 0;
  float speed = 1.5f;
  std::string label;
  Comparer compare = Comparer::Less;
  std::vector<int> numbers;
  Callback<int(int, std::string_view)> onChange;
  // An owning reference: a gadget stays alive as long as another one names it as its peer.
  Ref<Gadget> peer;

  // There is no setter, so this can only be registered as a read-only property.
  int serial() const { return 7; }
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  void setSecret(int s) { secret = s; }
  int secret = 0;

  std::string Describe() const { return label + ":" + std::to_string(level); }
  int Add(int a, int b) const { return a + b; }
  Direction Turn(Direction d) const { return d; }
  // Throws so that tests can check the exception becomes an error result instead of escaping the
  // call.
  void Fail() { throw std::runtime_error("gadget jammed"); }
  static int Count() { return 42; }

 private:
  std::string title_;
};

class SubGadget : public Gadget {
  ENGINE_OBJECT(SubGadget, Gadget)

 public:
  int extra = 3;
};

class Stranger : public Object {
  ENGINE_OBJECT(Stranger, Object)

 public:
  Stranger() = default;
};

// A script-side callable that answers with a fixed value and records its calls.
class RecordingCallable : public ScriptCallable {
  ENGINE_OBJECT(RecordingCallable, ScriptCallable)

 public:
  // The counter is not owned and is written in the destructor, so it must outlive every reference
  // to this object.
  explicit RecordingCallable(Value answer, int* destroyed = nullptr)
      : answer_(std::move(answer)), destroyed_(destroyed) {}
  ~RecordingCallable() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  // Arguments are recorded before the failure check, so failed calls appear in the list too.
  bool Invoke(ArgReader& args, ResultWriter& results) override {
    calls.emplace_back();
    for (int i = 0; i < args.Count(); ++i) {
      Value v;
      args.ReadValue(i, v);
      calls.back().push_back(v);
    }
    if (fail) {
      results.Error("script failed");
      return false;
    }
    results.WriteValue(answer_);
    return true;
  }
  std::vector<std::vector<Value>> calls;
  // Can be switched between calls to make the next one report an error in place of the answer.
  bool fail = false;

 private:
  Value answer_;
  int* destroyed_;
};

void RegisterTestTypes(TypeRegistry& registry);

}  // namespace reflect_test
