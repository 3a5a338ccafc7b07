/*
 * Runs a state machine over animation clips for one object. Playback state is built lazily:
 * EnsureInitialized copies the controller's parameters and starts its entry state, and calls that
 * need either go through it first. Update moves the current slot on, and the next slot too while a
 * cross-fade runs; with no cross-fade it looks for a transition and starts it through
 * BeginTransition. Clip events may call back into the animator, so Play, cross-fades, rebuilds and
 * a new controller bump generation_, and a running Update stops once that differs from its own
 * copy.
 */
#include "engine/animation/Animator.h"

#include <cmath>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorHash.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

const char* TypeName(AnimatorControllerParameterType type) {
  switch (type) {
    case AnimatorControllerParameterType::Float: return "float";
    case AnimatorControllerParameterType::Int: return "int";
    case AnimatorControllerParameterType::Bool: return "bool";
    case AnimatorControllerParameterType::Trigger: return "trigger";
  }
  return "?";
}

// Names the animator in warnings by its object, falling back to the animator's own name when it
// has no object.
std::string OwnerName(const Animator& animator) {
  const GameObject* object = animator.gameObject();
  return object != nullptr ? object->name() : animator.name();
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

int Animator::StringToHash(std::string_view name) noexcept { return AnimatorStringToHash(name); }

void Animator::Update() { Update(Time::deltaTime()); }

void Animator::Update(float deltaTime) {
  EnsureInitialized();
  if (current_.state == nullptr) return;
  // Holds a reference for the whole call, because the event handlers run below may drop others
  // while members are still being read.
  Ref<Animator> keep(this);
  // Taken after EnsureInitialized, which bumps the counter itself when it rebuilds; an earlier
  // copy would make the first Update stop early.
  const std::uint64_t generation = generation_;
  const double delta = static_cast<double>(deltaTime) * speed_;
  // Read before time moves, so that before and after span exactly this step for the exit time
  // test.
  const double before = current_.playback.normalizedTime();
  AdvanceSlot(current_, delta, generation);
  // A handler may have replaced the state or ended the animator; going on would apply this step's
  // times to a different state.
  if (generation != generation_ || !IsAlive()) return;
  const double after = current_.playback.normalizedTime();
  if (next_.state != nullptr) {
    AdvanceSlot(next_, delta, generation);
    if (generation != generation_ || !IsAlive()) return;
    // Progress counts the size of the step, so a fade also completes when speed_ is negative, and
    // stands still when it is 0. With a duration of 0.25 and steps of 0.1, the third step reaches
    // 0.3 and ends it.
    transitionElapsed_ += std::fabs(delta);
    if (transitionElapsed_ + ClipPlayback::kSlack >= transitionDuration_) {
      // The next slot moves over with its playback position, so the target state carries on from
      // where the fade brought it instead of restarting.
      current_ = std::move(next_);
      next_ = Playing{};
    }
    // No transition is looked for while a fade runs or in the step that ends it, so a trigger set
    // meanwhile waits for a later Update.
    return;
  }
  ChooseTransition(before, after);
}

// Only marks the state as stale; the reset itself happens in the next call that reaches
// EnsureInitialized.
void Animator::OnDisable() {
  if (!keepStateOnDisable_) initialized_ = false;
}

void Animator::OnDeath() {
  controller_ = nullptr;
  current_ = Playing{};
  next_ = Playing{};
  Behaviour::OnDeath();
}

// The new controller's parameters and entry state are loaded on next use. Bumping generation_ here
// makes an Update that is in the middle of its events stop before it touches the old states again.
void Animator::setRuntimeAnimatorController(RuntimeAnimatorController* controller) {
  controller_ = Ref<RuntimeAnimatorController>(controller);
  initialized_ = false;
  ++generation_;
}

bool Animator::isInitialized() {
  EnsureInitialized();
  return current_.state != nullptr;
}

int Animator::layerCount() { return isInitialized() ? 1 : 0; }

std::string Animator::GetLayerName(int layer) { return layer == 0 && isInitialized() ? "Base Layer" : ""; }

int Animator::GetLayerIndex(std::string_view name) { return name == "Base Layer" && isInitialized() ? 0 : -1; }

int Animator::parameterCount() {
  EnsureInitialized();
  return static_cast<int>(parameters_.size());
}

// Rebuilds parameters and slots when the flag is clear, and returns at once otherwise. The flag is
// set even if there is no controller, which leaves an animator with no parameters and no state;
// assigning a controller clears it again.
void Animator::EnsureInitialized() {
  if (initialized_) return;
  initialized_ = true;
  ++generation_;
  parameters_.clear();
  current_ = Playing{};
  next_ = Playing{};
  transitionElapsed_ = transitionDuration_ = 0;
  AnimatorController* machine = controller_ != nullptr ? controller_->stateMachine() : nullptr;
  if (machine == nullptr) return;
  for (const Ref<AnimatorControllerParameter>& p : machine->parameters()) {
    if (p == nullptr) continue;
    // Values are copied, so setting a parameter changes this animator alone and leaves the
    // controller's defaults intact. Parameters added to the controller later appear only after a
    // rebuild.
    parameters_.push_back({p->name, p->nameHash(), p->type, p->defaultFloat, p->defaultInt, p->defaultBool});
  }
  if (AnimatorState* entry = machine->entryState(); entry != nullptr) StartState(current_, entry, 0);
}

void Animator::Rebind() {
  initialized_ = false;
  EnsureInitialized();
}

// Shared by the typed getters and setters: finds the hash, then insists on the type. The result
// points into parameters_, so it must not be kept across a rebuild, which clears that vector.
Animator::Parameter* Animator::FindParameter(int id, AnimatorControllerParameterType type, const char* what) {
  EnsureInitialized();
  for (Parameter& p : parameters_) {
    if (p.hash != id) continue;
    if (p.type == type) return &p;
    Debug::LogWarning("Animator \"" + OwnerName(*this) + "\": parameter \"" + p.name + "\" is a " +
                      TypeName(p.type) + ", not a " + what);
    return nullptr;
  }
  Debug::LogWarning("Animator \"" + OwnerName(*this) + "\": parameter hash " + std::to_string(id) + " does not exist");
  return nullptr;
}

bool Animator::HasParameter(std::string_view name) {
  EnsureInitialized();
  const int hash = StringToHash(name);
  for (const Parameter& p : parameters_)
    if (p.hash == hash) return true;
  return false;
}

void Animator::SetFloat(int id, float value) {
  if (Parameter* p = FindParameter(id, AnimatorControllerParameterType::Float, "float")) p->f = value;
}
float Animator::GetFloat(int id) {
  Parameter* p = FindParameter(id, AnimatorControllerParameterType::Float, "float");
  return p != nullptr ? p->f : 0.0f;
}
void Animator::SetInteger(int id, int value) {
  if (Parameter* p = FindParameter(id, AnimatorControllerParameterType::Int, "int")) p->i = value;
}
int Animator::GetInteger(int id) {
  Parameter* p = FindParameter(id, AnimatorControllerParameterType::Int, "int");
  return p != nullptr ? p->i : 0;
}
void Animator::SetBool(int id, bool value) {
  if (Parameter* p = FindParameter(id, AnimatorControllerParameterType::Bool, "bool")) p->b = value;
}
bool Animator::GetBool(int id) {
  Parameter* p = FindParameter(id, AnimatorControllerParameterType::Bool, "bool");
  return p != nullptr && p->b;
}
// A trigger lives in the same field as a bool, but the type check in FindParameter keeps SetBool
// and GetBool from reaching it.
void Animator::SetTrigger(int id) {
  if (Parameter* p = FindParameter(id, AnimatorControllerParameterType::Trigger, "trigger")) p->b = true;
}
void Animator::ResetTrigger(int id) {
  if (Parameter* p = FindParameter(id, AnimatorControllerParameterType::Trigger, "trigger")) p->b = false;
}

// Accepts 0 and -1, the default layer argument of Play and the cross-fades. It also initializes
// the animator, which callers such as IsInTransition rely on before they read the slots.
bool Animator::LayerOk(int layer, const char* what) {
  EnsureInitialized();
  if (layer == -1 || layer == 0) return true;
  Debug::LogWarning(std::string("Animator.") + what + ": layer " + std::to_string(layer) + " does not exist");
  return false;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  EnsureInitialized();
  AnimatorController* machine = controller_ != nullptr ? controller_->stateMachine() : nullptr;
  // Checked here so that the warning can show the name; the overload below knows only the hash.
  // Without a controller the call falls through and that overload warns instead.
  if (machine != nullptr && machine->FindState(stateName) == nullptr) {
    Debug::LogWarning("Animator \"" + OwnerName(*this) + "\": state \"" + std::string(stateName) +
                      "\" could not be found");
    return;
  }
  Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
  if (!LayerOk(layer, "Play")) return;
  AnimatorController* machine = controller_ != nullptr ? controller_->stateMachine() : nullptr;
  AnimatorState* state = machine != nullptr ? machine->FindState(stateNameHash) : nullptr;
  if (state == nullptr) {
    Debug::LogWarning("Animator \"" + OwnerName(*this) + "\": state hash " + std::to_string(stateNameHash) +
                      " could not be found");
    return;
  }
  // Bumped even if the state turns out to keep playing, so a Play from an event handler ends the
  // running Update in either case.
  ++generation_;
  next_ = Playing{};
  // Negative infinity is kKeepTime. It has to be replaced by 0 before StartState, which multiplies
  // the value by the clip length.
  if (std::isinf(normalizedTime) && normalizedTime < 0) {
    if (current_.state.get() == state) return;
    normalizedTime = 0;
  }
  StartState(current_, state, normalizedTime);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer, float normalizedTime) {
  if (!LayerOk(layer, "CrossFade")) return;
  AnimatorController* machine = controller_ != nullptr ? controller_->stateMachine() : nullptr;
  AnimatorState* state = machine != nullptr ? machine->FindState(stateName) : nullptr;
  if (state == nullptr) {
    Debug::LogWarning("Animator \"" + OwnerName(*this) + "\": state \"" + std::string(stateName) +
                      "\" could not be found");
    return;
  }
  // Reached only with a valid target, so a bad layer or unknown name leaves playback and any
  // running fade as they were.
  ++generation_;
  BeginTransition(state, seconds, normalizedTime);
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float normalizedTime) {
  EnsureInitialized();
  // Turns the share into seconds: 0.25 of a state lasting 2 s gives 0.5 s. With no current state
  // it is 0, which BeginTransition treats as an immediate switch.
  const double seconds = current_.state != nullptr ? normalizedDuration * StateLength(current_) : 0.0;
  CrossFadeInFixedTime(stateName, static_cast<float>(seconds), layer, normalizedTime);
}

// Puts a state into a slot and converts its normalized start to clip seconds: 0.5 in a 2 s clip
// starts at 1 s. Without a clip the length counts as 0. controller_ must be set; callers ensure
// this by taking the state from it.
void Animator::StartState(Playing& slot, AnimatorState* state, double normalizedTime) {
  slot.state = Ref<AnimatorState>(state);
  AnimationClip* clip = controller_->ResolveClip(state->motion.get());
  const double length = clip != nullptr ? clip->length() : 0.0;
  slot.playback.Start(clip, normalizedTime * length);
}

// Runs before each advance and needs a slot that holds a state. SetClip is called only when the
// resolved clip differs.
void Animator::SyncClip(Playing& slot) {
  // Overrides may change while a state plays; the position is kept.
  AnimationClip* clip = controller_ != nullptr ? controller_->ResolveClip(slot.state->motion.get()) : nullptr;
  if (clip != slot.playback.clip()) slot.playback.SetClip(clip);
}

double Animator::StateLength(const Playing& slot) const {
  const AnimationClip* clip = slot.playback.clip();
  if (clip == nullptr) return 0;
  const double speed = std::fabs(static_cast<double>(slot.state->speed));
  return speed > 0 ? clip->length() / speed : clip->length();
}

void Animator::AdvanceSlot(Playing& slot, double delta, std::uint64_t generation) {
  SyncClip(slot);
  // The counter's address goes along with the expected value, so playback can notice between
  // events that a handler has changed state.
  slot.playback.Advance(delta * slot.state->speed, gameObject(), &generation_, generation);
}

// Takes the first transition in list order that passes all tests, and at most one per call. One
// with neither conditions nor an exit time passes at once.
void Animator::ChooseTransition(double previousNormalized, double normalized) {
  AnimatorController* machine = controller_ != nullptr ? controller_->stateMachine() : nullptr;
  if (machine == nullptr || current_.state == nullptr) return;
  // Transitions from any state win over those of the current state.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Ref<AnimatorStateTransition>& t : machine->transitions()) {
      if (t == nullptr) continue;
      const bool any = t->isAnyState();
      if (pass == 0 ? !any : (any || t->from != current_.state->getName())) continue;
      AnimatorState* target = machine->FindState(std::string_view(t->to));
      // An any-state transition into the state already playing is skipped; otherwise it would
      // restart that state on each Update while its conditions hold.
      if (target == nullptr || (any && target == current_.state.get())) continue;
      if (t->hasExitTime && !ExitTimeReached(*t, previousNormalized, normalized)) continue;
      if (!ConditionsHold(*t)) continue;
      // Done only once the transition is certain, so one that fails a test leaves its triggers set
      // for others.
      ConsumeTriggers(*t);
      ++generation_;
      BeginTransition(target, t->duration, 0);
      return;
    }
  }
}

// All conditions must hold, and an empty list does. A parameter that is not found, or a mode that
// does not suit its type, makes the condition fail without a warning.
bool Animator::ConditionsHold(const AnimatorStateTransition& transition) {
  for (const Ref<AnimatorCondition>& c : transition.conditions) {
    if (c == nullptr) continue;
    const int hash = StringToHash(c->parameter);
    const Parameter* p = nullptr;
    for (const Parameter& candidate : parameters_)
      if (candidate.hash == hash) p = &candidate;
    if (p == nullptr) return false;
    const bool flag = p->type == AnimatorControllerParameterType::Bool ||
                      p->type == AnimatorControllerParameterType::Trigger;
    const double number = p->type == AnimatorControllerParameterType::Int ? static_cast<double>(p->i) : p->f;
    bool holds = false;
    switch (c->mode) {
      case AnimatorConditionMode::If: holds = flag && p->b; break;
      case AnimatorConditionMode::IfNot: holds = flag && !p->b; break;
      case AnimatorConditionMode::Greater: holds = !flag && number > c->threshold; break;
      case AnimatorConditionMode::Less: holds = !flag && number < c->threshold; break;
      case AnimatorConditionMode::Equals:
        // The threshold is a float, so it is rounded to the nearest integer first: 2.6 compares as
        // 3. Float parameters never match Equals or NotEqual.
        holds = p->type == AnimatorControllerParameterType::Int && p->i == static_cast<int>(std::lround(c->threshold));
        break;
      case AnimatorConditionMode::NotEqual:
        holds = p->type == AnimatorControllerParameterType::Int && p->i != static_cast<int>(std::lround(c->threshold));
        break;
    }
    if (!holds) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(const AnimatorStateTransition& transition, double previous, double now) const {
  const double exit = transition.exitTime;
  const AnimationClip* clip = current_.playback.clip();
  // Without looping, or with an exit time of 1 or more, the test stays true once the time is
  // passed, so the transition can still fire later when its conditions come to hold.
  if (clip == nullptr || !clip->isLooping() || exit >= 1) return now + ClipPlayback::kSlack >= exit;
  // Looping: each loop passes exitTime once.
  const double k = std::floor(now + ClipPlayback::kSlack - exit);
  if (k < 0) return false;
  const double mark = exit + k;
  // The second test lets an exit time of 0 count on the very first step, where previous equals the
  // mark and is not below it.
  return previous < mark || (previous == 0 && mark == 0);
}

void Animator::ConsumeTriggers(const AnimatorStateTransition& transition) {
  for (const Ref<AnimatorCondition>& c : transition.conditions) {
    // Only If needs a set trigger; under IfNot the trigger is already clear.
    if (c == nullptr || c->mode != AnimatorConditionMode::If) continue;
    const int hash = StringToHash(c->parameter);
    for (Parameter& p : parameters_)
      if (p.hash == hash && p.type == AnimatorControllerParameterType::Trigger) p.b = false;
  }
}

void Animator::BeginTransition(AnimatorState* target, double seconds, double normalizedTime) {
  // With no time to fade, or nothing to fade from, the target replaces the current state directly,
  // and any half-finished fade is dropped.
  if (seconds <= 0 || current_.state == nullptr) {
    next_ = Playing{};
    StartState(current_, target, normalizedTime);
    return;
  }
  StartState(next_, target, normalizedTime);
  transitionElapsed_ = 0;
  transitionDuration_ = seconds;
}

bool Animator::IsInTransition(int layer) { return LayerOk(layer, "IsInTransition") && next_.state != nullptr; }

// An empty slot gives a default record, so callers get an object rather than null.
Ref<AnimatorStateInfo> Animator::InfoOf(const Playing& slot) const {
  Ref<AnimatorStateInfo> info(new AnimatorStateInfo());
  if (slot.state == nullptr) return info;
  info->shortNameHash = info->fullPathHash = slot.state->nameHash();
  info->tagHash = AnimatorStringToHash(slot.state->tag);
  info->normalizedTime = static_cast<float>(slot.playback.normalizedTime());
  info->length = static_cast<float>(StateLength(slot));
  info->speed = slot.state->speed;
  info->speedMultiplier = 1;
  info->loop = slot.playback.clip() != nullptr && slot.playback.clip()->isLooping();
  return info;
}

Ref<AnimatorStateInfo> Animator::GetCurrentAnimatorStateInfo(int layer) {
  return LayerOk(layer, "GetCurrentAnimatorStateInfo") ? InfoOf(current_) : Ref<AnimatorStateInfo>(new AnimatorStateInfo());
}

Ref<AnimatorStateInfo> Animator::GetNextAnimatorStateInfo(int layer) {
  return LayerOk(layer, "GetNextAnimatorStateInfo") ? InfoOf(next_) : Ref<AnimatorStateInfo>(new AnimatorStateInfo());
}

std::vector<Ref<AnimatorClipInfo>> Animator::GetCurrentAnimatorClipInfo(int layer) {
  std::vector<Ref<AnimatorClipInfo>> out;
  if (!LayerOk(layer, "GetCurrentAnimatorClipInfo") || current_.playback.clip() == nullptr) return out;
  float weight = 1;
  // The next_ test matters because elapsed and duration keep their old values after a fade ends.
  // At 0.1 s of a 0.4 s fade the weight is 0.75, and the next clip gets the remaining 0.25.
  if (next_.state != nullptr && transitionDuration_ > 0)
    weight = static_cast<float>(1.0 - std::min(1.0, transitionElapsed_ / transitionDuration_));
  out.emplace_back(new AnimatorClipInfo(current_.playback.clip(), weight));
  return out;
}

std::vector<Ref<AnimatorClipInfo>> Animator::GetNextAnimatorClipInfo(int layer) {
  std::vector<Ref<AnimatorClipInfo>> out;
  if (!LayerOk(layer, "GetNextAnimatorClipInfo") || next_.state == nullptr || next_.playback.clip() == nullptr)
    return out;
  // The division needs no zero check: BeginTransition fills next_ only when the duration is above
  // 0.
  const float weight = static_cast<float>(std::min(1.0, transitionElapsed_ / transitionDuration_));
  out.emplace_back(new AnimatorClipInfo(next_.playback.clip(), weight));
  return out;
}

AnimatorState* Animator::currentState() {
  EnsureInitialized();
  return current_.state.get();
}

AnimatorState* Animator::nextState() {
  EnsureInitialized();
  return next_.state.get();
}

}  // namespace engine
