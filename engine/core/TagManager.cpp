/*
 * Keeps tag names in one process-wide list, where a name's position is its index; lookups scan it
 * from the front.
 */
#include "engine/core/TagManager.h"

#include <deque>

namespace engine {
namespace {

// Must equal the number of names in the initialiser below, since ResetToBuiltIn cuts the list to
// this length.
constexpr std::size_t kBuiltInTags = 7;

// A deque keeps references to names stable as tags are added.
std::deque<std::string>& Tags() {
  static std::deque<std::string> tags{"Untagged", "Respawn",    "Finish",        "EditorOnly",
                                      "MainCamera", "Player",   "GameController"};
  return tags;
}

}  // namespace

int TagManager::Add(std::string_view tag) {
  if (tag.empty()) return -1;
  const int existing = IndexOf(tag);
  // A repeated name gets its existing index back: adding "Player" answers 5 and leaves the list as
  // it was.
  if (existing >= 0) return existing;
  Tags().emplace_back(tag);
  return static_cast<int>(Tags().size()) - 1;
}

int TagManager::IndexOf(std::string_view tag) {
  const auto& tags = Tags();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i] == tag) return static_cast<int>(i);
  }
  return -1;
}

const std::string& TagManager::NameOf(int index) {
  const auto& tags = Tags();
  if (index < 0 || index >= static_cast<int>(tags.size())) return tags.front();
  return tags[static_cast<std::size_t>(index)];
}

int TagManager::count() { return static_cast<int>(Tags().size()); }

void TagManager::ResetToBuiltIn() { Tags().resize(kBuiltInTags); }

}  // namespace engine
