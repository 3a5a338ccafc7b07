#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Value.h"

namespace Corvane {

class CoroutineRunner;

// The global routine runner: every routine runs on one CoroutineRunner on the
// kept-alive scene object "CoroutineManager", made on first use (again after
// it was destroyed, e.g. by a shutdown of the runtime).
//
// Named routines come from makers defined by name (the engine's routines are
// C++ coroutines, not methods found by name); each start under a name is
// remembered so that StopCoroutine(name) stops them all.
class CoroutineManager {
 public:
  // By value: a routine keeps its argument in its own frame.
  using Maker = std::function<engine::Routine(engine::Value arg)>;

  static engine::RoutineHandle StartCoroutine(engine::Routine routine);
  // Starts the routine defined as `name` with `arg`; an unknown name logs a
  // warning and answers an invalid handle.
  static engine::RoutineHandle StartCoroutine(std::string_view name, const engine::Value& arg = {});
  static void StopCoroutine(engine::RoutineHandle handle);
  static void StopCoroutine(std::string_view name);
  static void StopAllCoroutines();

  static void Define(std::string name, Maker maker);
  static void Undefine(std::string_view name);

  // The runner component (created when missing).
  static CoroutineRunner* Runner();

 private:
  static std::map<std::string, Maker, std::less<>>& Makers();
  static std::map<std::string, std::vector<engine::RoutineHandle>, std::less<>>& Named();
  static engine::Ref<CoroutineRunner>& RunnerRef();
};

}  // namespace Corvane
