/*
 * Describes input, touch, clipboard and preference types to a TypeRegistry under the names scripts
 * use. RegisterInputPrefsTypes() fills whatever registry it is given, one helper per group, and
 * leaves it unsealed; EnsureInputPrefsTypesRegistered() does this once for the global registry,
 * after the engine types and before sealing. Most entries point straight at the C++ functions,
 * while small lambdas pick an overload, supply a default argument or convert a result.
 */
#include "engine/lua/InputPrefsTypes.h"

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Input.h"
#include "engine/io/Prefs.h"
#include "engine/lua/ScriptTouch.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

constexpr const char* kModule = "Engine";

// Appends count entries whose name suffix and code rise together. With prefix "F", first =
// KeyCode::F1, count 12 and start 1, it adds "F1" with the code of F1 up to "F12" with that code
// plus 11. The enumerators of a run must therefore be consecutive.
void AddRun(std::vector<EnumInfo::Entry>& entries, std::string prefix, int first, int count, int start = 0) {
  for (int i = 0; i < count; ++i) entries.push_back({prefix + std::to_string(start + i), first + i});
}

// The enumeration's names are the KeyCode identifiers.
std::vector<EnumInfo::Entry> KeyCodeEntries() {
  // These seven codes are written as plain numbers, so a change to the enumeration has to be
  // repeated here; the entries below take theirs from KeyCode.
  std::vector<EnumInfo::Entry> e = {{"None", 0},    {"Backspace", 8}, {"Tab", 9},     {"Return", 13},
                                    {"Escape", 27}, {"Space", 32},    {"Delete", 127}};
  AddRun(e, "Alpha", static_cast<int>(KeyCode::Alpha0), 10);
  // Letters are offsets from KeyCode::A: 'C' - 'A' is 2, so "C" gets the code of A plus 2.
  for (char c = 'A'; c <= 'Z'; ++c) e.push_back({std::string(1, c), static_cast<int>(KeyCode::A) + (c - 'A')});
  AddRun(e, "Keypad", static_cast<int>(KeyCode::Keypad0), 10);
  // The first element names std::pair so that the list's element type can be deduced; the bare
  // braces after it convert to that type.
  for (auto [name, code] : {std::pair{"KeypadPeriod", KeyCode::KeypadPeriod}, {"KeypadDivide", KeyCode::KeypadDivide},
                            {"KeypadMultiply", KeyCode::KeypadMultiply}, {"KeypadMinus", KeyCode::KeypadMinus},
                            {"KeypadPlus", KeyCode::KeypadPlus}, {"KeypadEnter", KeyCode::KeypadEnter},
                            {"UpArrow", KeyCode::UpArrow}, {"DownArrow", KeyCode::DownArrow},
                            {"RightArrow", KeyCode::RightArrow}, {"LeftArrow", KeyCode::LeftArrow},
                            {"Insert", KeyCode::Insert}, {"Home", KeyCode::Home}, {"End", KeyCode::End},
                            {"PageUp", KeyCode::PageUp}, {"PageDown", KeyCode::PageDown},
                            {"LeftShift", KeyCode::LeftShift}, {"RightShift", KeyCode::RightShift},
                            {"LeftControl", KeyCode::LeftControl}, {"RightControl", KeyCode::RightControl},
                            {"LeftAlt", KeyCode::LeftAlt}, {"RightAlt", KeyCode::RightAlt}}) {
    e.push_back({name, static_cast<int>(code)});
  }
  AddRun(e, "F", static_cast<int>(KeyCode::F1), 12, 1);
  AddRun(e, "Mouse", static_cast<int>(KeyCode::Mouse0), kMouseButtonCount);
  return e;
}

// The touch names and numbers repeat the enumerators in Touch.h by hand, so both places must
// change together.
void RegisterEnums(TypeRegistry& r) {
  r.Enum<KeyCode>(kModule, "KeyCode", KeyCodeEntries());
  r.Enum<TouchPhase>(kModule, "TouchPhase",
                     {{"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}, {"Canceled", 4}});
  r.Enum<TouchType>(kModule, "TouchType", {{"Direct", 0}, {"Indirect", 1}, {"Stylus", 2}});
}

// Scripts see ScriptTouch under the name "Touch"; Input's GetTouch entry makes these objects.
void RegisterTouch(TypeRegistry& r) {
  r.Class<ScriptTouch>(kModule, "Touch")
      .Property<&ScriptTouch::fingerId>("fingerId")
      .Property<&ScriptTouch::position>("position")
      .Property<&ScriptTouch::deltaPosition>("deltaPosition")
      .Property<&ScriptTouch::deltaTime>("deltaTime")
      .Property<&ScriptTouch::tapCount>("tapCount")
      .Property<&ScriptTouch::phase>("phase")
      .Property<&ScriptTouch::type>("type");
}

// Key queries are overloaded in C++, so each lambda picks one overload, and both are registered
// under one script name. Properties given a second accessor can be assigned, such as
// multiTouchEnabled; the others have a getter only. GetTouch wraps its result in a new ScriptTouch
// on each call, so two calls with the same index give two objects.
void RegisterInput(TypeRegistry& r) {
  // Keys by KeyCode (or its number) first, then by name.
  r.StaticClass<Input>(kModule, "Input")
      .Static<[](KeyCode k) { return Input::GetKey(k); }>("GetKey")
      .Static<[](std::string_view name) { return Input::GetKey(name); }>("GetKey")
      .Static<[](KeyCode k) { return Input::GetKeyDown(k); }>("GetKeyDown")
      .Static<[](std::string_view name) { return Input::GetKeyDown(name); }>("GetKeyDown")
      .Static<[](KeyCode k) { return Input::GetKeyUp(k); }>("GetKeyUp")
      .Static<[](std::string_view name) { return Input::GetKeyUp(name); }>("GetKeyUp")
      .Property<&Input::anyKey>("anyKey")
      .Property<&Input::anyKeyDown>("anyKeyDown")
      .Property<[]() { return std::string(Input::inputString()); }>("inputString")
      .Static<&Input::GetMouseButton>("GetMouseButton")
      .Static<&Input::GetMouseButtonDown>("GetMouseButtonDown")
      .Static<&Input::GetMouseButtonUp>("GetMouseButtonUp")
      .Property<&Input::mousePosition>("mousePosition")
      .Property<&Input::mouseScrollDelta>("mouseScrollDelta")
      .Property<&Input::mousePresent>("mousePresent")
      .Property<&Input::touchCount>("touchCount")
      .Static<[](int index) { return MakeRef<ScriptTouch>(Input::GetTouch(index)); }>("GetTouch")
      .Property<&Input::touchSupported>("touchSupported")
      .Property<&Input::multiTouchEnabled, &Input::setMultiTouchEnabled>("multiTouchEnabled")
      .Property<&Input::simulateMouseWithTouches, &Input::setSimulateMouseWithTouches>("simulateMouseWithTouches")
      .Static<[](std::string_view axis) { return Input::GetAxis(axis); }>("GetAxis")
      .Static<[](std::string_view axis) { return Input::GetAxisRaw(axis); }>("GetAxisRaw");
}

void RegisterClipboard(TypeRegistry& r) {
  // The setter is a lambda that drops whatever setText() returns, so a script's assignment gets no
  // result from it.
  r.StaticClass<Clipboard>(kModule, "GUIUtility")
      .Property<&Clipboard::text, [](const std::string& text) { Clipboard::setText(text); }>(
          "systemCopyBuffer", {.doc = "Clipboard text (UTF-8)"});
}

// A function pointer does not carry default arguments, so each getter is registered twice: the
// short form lets Prefs supply its default (0, 0.0f or an empty string), the long form passes the
// script's fallback. Save is registered directly and so keeps its bool result.
void RegisterPrefs(TypeRegistry& r) {
  r.StaticClass<Prefs>(kModule, "PlayerPrefs")
      .Static<[](std::string_view key, int value) { Prefs::SetInt(key, value); }>("SetInt")
      .Static<[](std::string_view key) { return Prefs::GetInt(key); }>("GetInt")
      .Static<[](std::string_view key, int fallback) { return Prefs::GetInt(key, fallback); }>("GetInt")
      .Static<[](std::string_view key, float value) { Prefs::SetFloat(key, value); }>("SetFloat")
      .Static<[](std::string_view key) { return Prefs::GetFloat(key); }>("GetFloat")
      .Static<[](std::string_view key, float fallback) { return Prefs::GetFloat(key, fallback); }>("GetFloat")
      .Static<[](std::string_view key, std::string_view value) { Prefs::SetString(key, value); }>("SetString")
      .Static<[](std::string_view key) { return Prefs::GetString(key); }>("GetString")
      .Static<[](std::string_view key, std::string_view fallback) { return Prefs::GetString(key, fallback); }>(
          "GetString")
      .Static<&Prefs::HasKey>("HasKey")
      .Static<&Prefs::DeleteKey>("DeleteKey")
      .Static<&Prefs::DeleteAll>("DeleteAll")
      .Static<&Prefs::Save>("Save");
}

}  // namespace

void RegisterInputPrefsTypes(TypeRegistry& registry) {
  RegisterEnums(registry);
  RegisterTouch(registry);
  RegisterInput(registry);
  RegisterClipboard(registry);
  RegisterPrefs(registry);
}

// The static's initializer runs on the first call only, and the language makes concurrent first
// callers wait for it. Later calls do nothing.
void EnsureInputPrefsTypesRegistered() {
  static const bool once = [] {
    EnsureEngineTypesRegistered();
    TypeRegistry& registry = TypeRegistry::Global();
    RegisterInputPrefsTypes(registry);
    // Sealing comes after all registrations. Problems it returns are logged and do not stop the
    // start-up; the work still counts as done and is not tried again.
    for (const std::string& problem : registry.Seal()) Debug::LogError(problem);
    return true;
  }();
  (void)once;
}

}  // namespace engine
