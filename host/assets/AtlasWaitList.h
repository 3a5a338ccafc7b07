#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/SpriteAtlasRequests.h"

namespace VeViruzirudo {

// Atlas tags waiting to be served, each with the callbacks that asked for it.
// Order is slot order: a new tag takes the slot freed most recently, else a
// new slot at the end, so a tag added right after one was served comes first.
class AtlasWaitList {
 public:
  using Answer = engine::SpriteAtlasRequests::Answer;

  bool empty() const noexcept { return count_ == 0; }
  std::size_t size() const noexcept { return count_; }

  // Appends `answer` to the tag's callbacks, making the tag's slot if new.
  void Add(std::string_view tag, Answer answer);
  // The first tag in slot order; precondition: not empty.
  const std::string& FirstTag() const;
  // Takes the first tag's callbacks out and frees its slot.
  std::vector<Answer> TakeFirst();
  // Tags in slot order (tests).
  std::vector<std::string> Tags() const;
  void Clear();

 private:
  struct Slot {
    std::string tag;
    std::vector<Answer> answers;
    bool used = false;
  };
  std::size_t FirstUsed() const;

  std::vector<Slot> slots_;
  std::vector<std::size_t> freed_;  // most recently freed last
  std::size_t count_ = 0;
};

}  // namespace VeViruzirudo
