#pragma once

#include <memory>

namespace Corvane {

// Plain lazily created singleton: `instance()` makes T on first use and
// calls its Init(); Release() forgets (and frees) it, so the next use makes
// a fresh one. T needs a default constructor reachable from ASingleton<T>.
template <class T>
class ASingleton {
 public:
  static T* instance() {
    if (!m_instance) {
      m_instance.reset(new T());
      m_instance->Init();
    }
    return m_instance.get();
  }
  static void Release() { m_instance.reset(); }

  void Init() {}

 protected:
  ASingleton() = default;

 private:
  inline static std::unique_ptr<T> m_instance;
};

}  // namespace Corvane
