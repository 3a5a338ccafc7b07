#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Where a value sits in a document, for error texts: "objects[0].children[2].name".
// Each level adds one small node that points at its parent (on the caller's
// stack or in a plan that does not move) and the text is spelled out only when
// an error needs it, so deep documents cost no string copies per level.
// A node must not outlive its parent, nor the key text it was given.
class JsonPath {
 public:
  JsonPath() = default;  // the document itself

  JsonPath Key(std::string_view key) const { return JsonPath(this, key, 0, false); }
  JsonPath Index(std::size_t index) const { return JsonPath(this, {}, index, true); }

  // "a.b" (just "b" below the document), "a[3]"; "" for the document.
  std::string str() const;

 private:
  JsonPath(const JsonPath* parent, std::string_view key, std::size_t index, bool isIndex)
      : parent_(parent), key_(key), index_(index), isIndex_(isIndex) {}

  const JsonPath* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = 0;
  bool isIndex_ = false;
};

}  // namespace engine
