#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorClipInfo.h"
#include "engine/animation/AnimatorControllerParameterType.h"
#include "engine/animation/AnimatorState.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/animation/ClipPlayback.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class AnimatorStateTransition;

// Plays a controller's states on its object: one layer (index 0), the
// controller's parameters, transitions with conditions, exit times and
// cross-fades, and the clips' events sent to the object's behaviours as
// playback passes them (see ClipPlayback for the timing rules).
//
// Each frame's Update advances by Time.deltaTime * speed (times the state's
// own speed): first the current state (and the next one while a transition
// runs), firing their events, then at most one transition is chosen.
// `Update(dt)` does the same at once (0 evaluates transitions without moving
// time). Play / CrossFade take effect at once. A handler that calls Play
// stops the rest of the events of that advance.
//
// Disabling resets the animator to its entry state and default parameters,
// unless keepAnimatorStateOnDisable.
class Animator : public Behaviour {
  ENGINE_OBJECT(Animator, Behaviour)

 public:
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  Animator();
  ~Animator() override;

  std::uint32_t UsedHooks() const override { return FrameHooks::Update; }
  void Update() override;
  void Update(float deltaTime);
  void OnDisable() override;

  static int StringToHash(std::string_view name) noexcept;

  RuntimeAnimatorController* runtimeAnimatorController() const noexcept { return controller_.get(); }
  void setRuntimeAnimatorController(RuntimeAnimatorController* controller);
  float speed() const noexcept { return speed_; }
  void setSpeed(float speed) noexcept { speed_ = speed; }
  bool keepAnimatorStateOnDisable() const noexcept { return keepStateOnDisable_; }
  void setKeepAnimatorStateOnDisable(bool keep) noexcept { keepStateOnDisable_ = keep; }
  // A controller with at least one state is assigned.
  bool isInitialized();
  int layerCount();
  std::string GetLayerName(int layer);
  int GetLayerIndex(std::string_view name);

  // Parameters; unknown names (or a name of another type) log a warning and
  // change nothing; getters then answer 0 / false.
  int parameterCount();
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) { return GetFloat(StringToHash(name)); }
  float GetFloat(int id);
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) { return GetInteger(StringToHash(name)); }
  int GetInteger(int id);
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) { return GetBool(StringToHash(name)); }
  bool GetBool(int id);
  // A trigger stays set until a transition that tests it is taken, or ResetTrigger.
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  bool HasParameter(std::string_view name);

  // Starts a state now. With kKeepTime a state already playing continues,
  // another starts at 0; otherwise it starts at `normalizedTime`. Cancels a
  // running transition. Unknown states log a warning.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
  void Play(int stateNameHash, int layer = -1, float normalizedTime = kKeepTime);
  // Cross-fades to a state over `seconds` (CrossFade: over that share of the current state's length).
  void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1, float normalizedTime = 0);
  void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1, float normalizedTime = 0);
  // Back to the entry state with default parameters.
  void Rebind();

  bool IsInTransition(int layer);
  Ref<AnimatorStateInfo> GetCurrentAnimatorStateInfo(int layer);
  // Empty info (hash 0) when no transition runs.
  Ref<AnimatorStateInfo> GetNextAnimatorStateInfo(int layer);
  std::vector<Ref<AnimatorClipInfo>> GetCurrentAnimatorClipInfo(int layer);
  std::vector<Ref<AnimatorClipInfo>> GetNextAnimatorClipInfo(int layer);

  // The state playing now (nullptr before anything plays).
  AnimatorState* currentState();
  AnimatorState* nextState();

 protected:
  void OnDeath() override;

 private:
  struct Parameter {
    std::string name;
    int hash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Playing {
    Ref<AnimatorState> state;
    ClipPlayback playback;
  };

  void EnsureInitialized();
  bool LayerOk(int layer, const char* what);
  Parameter* FindParameter(int id, AnimatorControllerParameterType type, const char* what);
  void StartState(Playing& slot, AnimatorState* state, double normalizedTime);
  void SyncClip(Playing& slot);
  double StateLength(const Playing& slot) const;
  void AdvanceSlot(Playing& slot, double delta, std::uint64_t generation);
  void ChooseTransition(double previousNormalized, double normalized);
  bool ConditionsHold(const AnimatorStateTransition& transition);
  bool ExitTimeReached(const AnimatorStateTransition& transition, double previous, double now) const;
  void ConsumeTriggers(const AnimatorStateTransition& transition);
  void BeginTransition(AnimatorState* target, double seconds, double normalizedTime);
  Ref<AnimatorStateInfo> InfoOf(const Playing& slot) const;

  Ref<RuntimeAnimatorController> controller_;
  std::vector<Parameter> parameters_;
  Playing current_;
  Playing next_;
  double transitionElapsed_ = 0;
  double transitionDuration_ = 0;
  std::uint64_t generation_ = 0;
  float speed_ = 1;
  bool initialized_ = false;
  bool keepStateOnDisable_ = false;
};

}  // namespace engine
