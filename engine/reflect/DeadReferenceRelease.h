#pragma once

namespace engine {

class Object;

// Reference counting cannot free destroyed objects that refer to each other
// (a component whose field names itself, two components naming each other).
// So when the engine lets go of a destroyed object at the end of the frame,
// its reference fields are emptied first: object fields become null, lists
// and maps of objects empty. Properties are left alone (their setters may do
// work), and so are members a class does not register.
class DeadReferenceRelease {
 public:
  DeadReferenceRelease() = delete;

  // Makes the engine call Release for every destroyed object it frees.
  static void Install();
  static void Release(Object& object);
};

}  // namespace engine
