/*
 * Maps key codes to their script names and back. Both directions draw on one table, built once on
 * first use from a hand-written list plus runs of consecutive codes. KeyCodeFromName looks names
 * up in a hash map made from that table, while KeyCodeName searches the table itself. A key added
 * to the table therefore works both ways.
 */
#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/input/KeyCode.h"

namespace engine {
namespace {

using Entry = std::pair<std::string_view, KeyCode>;

// Right only inside a run of consecutive enum values: Offset(KeyCode::A, 3) is 97 + 3 = 100,
// KeyCode::D.
KeyCode Offset(KeyCode first, int i) {
  return static_cast<KeyCode>(static_cast<int>(first) + i);
}

// The entries hold views of string literals, which live as long as the program, so the table can
// be copied and kept without owning any text.
std::vector<Entry> BuildEntries() {
  static constexpr std::array<std::string_view, 26> kLetters = {
      "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
      "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
  static constexpr std::array<std::string_view, 10> kDigits = {
      "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static constexpr std::array<std::string_view, 10> kKeypadDigits = {
      "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]"};
  static constexpr std::array<std::string_view, 12> kFunctionKeys = {
      "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
  static constexpr std::array<std::string_view, kMouseButtonCount> kMouse = {
      "mouse 0", "mouse 1", "mouse 2", "mouse 3", "mouse 4", "mouse 5", "mouse 6"};

  // "return" and "enter" are different keys: the main Return key and KeypadEnter.
  std::vector<Entry> entries = {
      {"backspace", KeyCode::Backspace},
      {"tab", KeyCode::Tab},
      {"return", KeyCode::Return},
      {"escape", KeyCode::Escape},
      {"space", KeyCode::Space},
      {"delete", KeyCode::Delete},
      {"[.]", KeyCode::KeypadPeriod},
      {"[/]", KeyCode::KeypadDivide},
      {"[*]", KeyCode::KeypadMultiply},
      {"[-]", KeyCode::KeypadMinus},
      {"[+]", KeyCode::KeypadPlus},
      {"enter", KeyCode::KeypadEnter},
      {"up", KeyCode::UpArrow},
      {"down", KeyCode::DownArrow},
      {"right", KeyCode::RightArrow},
      {"left", KeyCode::LeftArrow},
      {"insert", KeyCode::Insert},
      {"home", KeyCode::Home},
      {"end", KeyCode::End},
      {"page up", KeyCode::PageUp},
      {"page down", KeyCode::PageDown},
      {"left shift", KeyCode::LeftShift},
      {"right shift", KeyCode::RightShift},
      {"left ctrl", KeyCode::LeftControl},
      {"right ctrl", KeyCode::RightControl},
      {"left alt", KeyCode::LeftAlt},
      {"right alt", KeyCode::RightAlt},
  };
  // Each name's place in its array is its distance from the first code of the run, so the arrays
  // must keep the enum's order. "f12" has index 11 and gives 304 + 11 = 315, KeyCode::F12.
  for (int i = 0; i < 26; ++i) entries.emplace_back(kLetters[i], Offset(KeyCode::A, i));
  for (int i = 0; i < 10; ++i) entries.emplace_back(kDigits[i], Offset(KeyCode::Alpha0, i));
  for (int i = 0; i < 10; ++i) entries.emplace_back(kKeypadDigits[i], Offset(KeyCode::Keypad0, i));
  for (int i = 0; i < 12; ++i) entries.emplace_back(kFunctionKeys[i], Offset(KeyCode::F1, i));
  for (int i = 0; i < kMouseButtonCount; ++i) entries.emplace_back(kMouse[i], Offset(KeyCode::Mouse0, i));
  return entries;
}

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = BuildEntries();
  return entries;
}

}  // namespace

// The map is filled during the first call and only read afterwards. emplace keeps the first entry
// if a name appears twice, so a repeated name would not replace the earlier code.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  static const std::unordered_map<std::string_view, KeyCode> byName = [] {
    std::unordered_map<std::string_view, KeyCode> map;
    for (const auto& [entryName, code] : Entries()) map.emplace(entryName, code);
    return map;
  }();
  auto it = byName.find(name);
  if (it == byName.end()) return std::nullopt;
  return it->second;
}

// A linear search, where the first entry with the code wins. Codes that are not in the table, such
// as KeyCode::None, give an empty view.
std::string_view KeyCodeName(KeyCode code) {
  for (const auto& [name, entryCode] : Entries()) {
    if (entryCode == code) return name;
  }
  return {};
}

}  // namespace engine
