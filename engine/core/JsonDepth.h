#pragma once

#include <string>

namespace engine {

// How deep arrays and objects may nest in JSON that comes from outside the
// program (content servers, bundles, packages, profiles). Readers walk their
// documents recursively; a few kilobytes of brackets must not exhaust the stack.
inline constexpr int kMaxJsonDepth = 256;

// Nesting counter for JSON readers, SAX handlers and hand-written parsers
// alike: Enter() at every array or object start, Leave() at its end. Enter()
// answers false once the nesting passes kMaxJsonDepth; the reader stops there
// and reports TooDeep().
class JsonDepth {
 public:
  bool Enter() { return ++depth_ <= kMaxJsonDepth; }
  // Enter() that words a refusal into `problem`.
  bool Enter(std::string& problem) {
    if (Enter()) return true;
    problem = TooDeep();
    return false;
  }
  void Leave() { --depth_; }
  int depth() const { return depth_; }
  // True once an Enter() was refused (the reader stops there).
  bool passedLimit() const { return depth_ > kMaxJsonDepth; }

  // The one wording every reader reports: "JSON nested deeper than 256 levels".
  static std::string TooDeep();

 private:
  int depth_ = 0;
};

}  // namespace engine
