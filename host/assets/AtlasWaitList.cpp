/*
 * Keeps callbacks queued under atlas tags in a vector of slots that are reused once emptied.
 * Adding a tag that is already waiting joins its live slot, while taking the first tag moves its
 * callbacks out and puts the slot index on the free list. The running count therefore matches the
 * number of used slots.
 */
#include "host/assets/AtlasWaitList.h"

#include <utility>

namespace VeViruzirudo {

void AtlasWaitList::Add(std::string_view tag, Answer answer) {
  for (Slot& slot : slots_) {
    if (slot.used && slot.tag == tag) {
      slot.answers.push_back(std::move(answer));
      return;
    }
  }
  std::size_t index = slots_.size();
  if (freed_.empty()) {
    slots_.emplace_back();
  } else {
    // Last freed is first reused: after slots 0 and then 2 are freed, the next new tag lands in 2.
    index = freed_.back();
    freed_.pop_back();
  }
  Slot& slot = slots_[index];
  slot.tag = std::string(tag);
  slot.answers.clear();
  slot.answers.push_back(std::move(answer));
  slot.used = true;
  ++count_;
}

std::size_t AtlasWaitList::FirstUsed() const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].used) return i;
  // The size stands for "none used", which TakeFirst tests before it indexes.
  return slots_.size();
}

const std::string& AtlasWaitList::FirstTag() const { return slots_[FirstUsed()].tag; }

std::vector<AtlasWaitList::Answer> AtlasWaitList::TakeFirst() {
  const std::size_t index = FirstUsed();
  if (index == slots_.size()) return {};
  Slot& slot = slots_[index];
  std::vector<Answer> answers = std::move(slot.answers);
  slot.answers.clear();
  slot.used = false;
  freed_.push_back(index);
  --count_;
  return answers;
}

std::vector<std::string> AtlasWaitList::Tags() const {
  std::vector<std::string> tags;
  for (const Slot& slot : slots_)
    if (slot.used) tags.push_back(slot.tag);
  return tags;
}

void AtlasWaitList::Clear() {
  slots_.clear();
  freed_.clear();
  count_ = 0;
}

}  // namespace VeViruzirudo
