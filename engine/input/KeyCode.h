#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// Key and button codes. Values are stable (scenes and scripts store them):
// printable keys use their ASCII code, the rest sit in blocks of their own.
//   8..127   Backspace, Tab, Return, Escape, Space, Alpha0..9, A..Z, Delete
//   256..    keypad      288..  navigation      304..  F1..F12
//   320..    modifiers   336..  Mouse0..Mouse6
enum class KeyCode : std::int32_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,

  Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod = 266,
  KeypadDivide = 267,
  KeypadMultiply = 268,
  KeypadMinus = 269,
  KeypadPlus = 270,
  KeypadEnter = 271,

  UpArrow = 288,
  DownArrow = 289,
  RightArrow = 290,
  LeftArrow = 291,
  Insert = 292,
  Home = 293,
  End = 294,
  PageUp = 295,
  PageDown = 296,

  F1 = 304, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,

  LeftShift = 320,
  RightShift = 321,
  LeftControl = 322,
  RightControl = 323,
  LeftAlt = 324,
  RightAlt = 325,

  Mouse0 = 336, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
};

// One past the largest code; state arrays are sized by it.
inline constexpr int kKeyCodeLimit = 343;

inline constexpr int kMouseButtonCount = 7;

// The lower-case key name scripts use ("up", "[0]", "left shift", "a", "f1"),
// or nothing when the name is unknown. Names are matched exactly.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

// The name KeyCodeFromName accepts for this code; "" for codes without one.
std::string_view KeyCodeName(KeyCode code);

}  // namespace engine
