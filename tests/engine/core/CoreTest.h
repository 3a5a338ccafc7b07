/*
 * Shared helpers for the core tests: the fixture alias, and behaviours that make the order of
 * engine callbacks visible. A Recorder writes one line per hook into a Journal, which a test
 * drains with Take and compares with the expected sequence.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/support/EmptyWorldTest.h"

namespace engine::test {

using CoreTest = EmptyWorldTest;

// An ordered record of hook calls, "label.Hook".
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& line) { lines.push_back(line); }
  void Clear() { lines.clear(); }
  // Swapping leaves the journal empty, so each Take holds only the lines added since the last one.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
};

// Records every lifecycle hook; optional callbacks let a test act inside one.
class Recorder : public Behaviour {
  ENGINE_OBJECT(Recorder, Behaviour)

 public:
  // The journal is not owned. It is written to as late as OnDestroy, so it must outlive the
  // recorder; null turns recording off.
  Recorder(Journal* journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  // Each runs after its hook has been logged, so lines caused by the callback follow the hook's
  // own line.
  std::function<void(Recorder&)> onAwake, onStart, onUpdate, onLateUpdate, onDestroy;
  int updates = 0;

  void Awake() override {
    Log("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override {
    Log("Start");
    if (onStart) onStart(*this);
  }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override {
    // Counted before the callback, which therefore sees 1 during the first Update.
    ++updates;
    Log("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override {
    Log("LateUpdate");
    if (onLateUpdate) onLateUpdate(*this);
  }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override {
    Log("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
  void OnTransformParentChanged() override { Log("ParentChanged"); }
  void OnTransformChildrenChanged() override { Log("ChildrenChanged"); }
  void OnApplicationFocus(bool focused) override { Log(focused ? "Focus(true)" : "Focus(false)"); }
  void OnApplicationQuit() override { Log("Quit"); }

  const std::string& label() const { return label_; }

 private:
  // Label "a" and hook "Update" give "a.Update".
  void Log(const char* hook) {
    if (journal_ != nullptr) journal_->Add(label_ + "." + hook);
  }
  Journal* journal_;
  std::string label_;
};

// Only Update, declared through DetectFrameHooks.
class UpdateOnly : public Behaviour {
  ENGINE_OBJECT(UpdateOnly, Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return DetectFrameHooks<UpdateOnly>(); }
  void Update() override { ++updates; }
  int updates = 0;
};

}  // namespace engine::test
