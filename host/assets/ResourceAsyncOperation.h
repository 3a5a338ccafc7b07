#pragma once

#include "engine/core/Object.h"
#include "engine/reflect/Value.h"

namespace VeViruzirudo {

// A waitable operation that runs until done: the shape of every loader and
// web download. It is an enumerator (MoveNext is true while not done), so a
// routine can use it as a step, and a disposable that its holder gives back.
// Waiting on it never advances it: whoever started it calls Update each frame.
class ResourceAsyncOperation : public engine::Object {
  ENGINE_OBJECT(ResourceAsyncOperation, engine::Object)

 public:
  ResourceAsyncOperation() = default;
  ~ResourceAsyncOperation() override = default;

  virtual bool MoveNext() { return !IsDone(); }
  virtual engine::Value Current() const { return {}; }
  virtual void Reset() {}
  virtual void Update() = 0;
  virtual bool IsDone() const = 0;
  virtual float Progress() const = 0;
  virtual void Dispose() {}

  bool isDone() const { return IsDone(); }
  float progress() const { return Progress(); }

 private:
  template <class T>
  friend class OperationPool;
  // Set while the operation sits in its class's pool, so a second Dispose
  // cannot put it there twice and hand one object to two holders.
  bool pooled() const noexcept { return pooled_; }
  void setPooled(bool pooled) noexcept { pooled_ = pooled; }
  bool pooled_ = false;
};

}  // namespace VeViruzirudo
