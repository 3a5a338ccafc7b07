/*
 * Supplies the types, logs and asset resolver that the scene tests share. EnsureSceneTestTypes has
 * to run before a document names one of these types. Loading and copying then call the handlers
 * here, which append to two static logs that tests clear and compare.
 */
#include "SceneFixtures.h"

#include "engine/reflect/EngineTypes.h"

namespace reflect_scene_test {

// Created on first use and kept until the program ends, so entries carry over between tests unless
// cleared.
std::vector<std::string>& Mover::Log() {
  static std::vector<std::string> log;
  return log;
}

std::vector<std::string>& Flat::Notices() {
  static std::vector<std::string> notices;
  return notices;
}

// Only the stored value is a registered field, so the live one must be put there before the fields
// are read.
void Flat::OnBeforeSerialize() {
  stored = live;
  Notices().push_back("before " + std::to_string(live));
}

void Flat::OnAfterDeserialize() {
  live = stored;
  Notices().push_back("after " + std::to_string(stored));
}

void Mover::Awake() {
  // What exists at Awake time: fields set, children built.
  Log().push_back(gameObject()->name() + ":Awake speed=" + std::to_string(static_cast<int>(fSpeed)) +
                  " children=" + std::to_string(transform()->childCount()) +
                  (buddy ? " buddy=" + buddy->gameObject()->name() : ""));
}

void Mover::OnEnable() { Log().push_back(gameObject()->name() + ":OnEnable"); }

// The address is noted before the check, so refused ones are listed too. Anything starting with
// "missing/" fails; every other address gets a new Picture, even when asked for twice.
Ref<Object> TestResolver::Resolve(std::string_view address, TypeId expected, std::string& error) {
  asked.emplace_back(address);
  if (address.rfind("missing/", 0) == 0) {
    error = "no asset at this address";
    return nullptr;
  }
  (void)expected;
  return Ref<Object>(new Picture(std::string(address)));
}

void EnsureSceneTestTypes() {
  // The static initialiser registers the types once, however many fixtures call this.
  static const bool once = [] {
    EnsureEngineTypesRegistered();
    TypeRegistry& r = TypeRegistry::Global();
    r.Enum<Mood>("Test.Scene", "Mood", {{"Calm", 0}, {"Busy", 1}, {"Angry", 7}});
    // Of the Mover's fields only pings is left without the serialized mark.
    r.Class<Mover>("Test.Scene", "Mover")
        .Field<&Mover::fSpeed>("fSpeed", {.serialized = true})
        .Field<&Mover::mood>("mood", {.serialized = true})
        .Field<&Mover::offset>("offset", {.serialized = true})
        .Field<&Mover::words>("words", {.serialized = true})
        .Field<&Mover::target>("target", {.serialized = true})
        .Field<&Mover::other>("other", {.serialized = true})
        .Field<&Mover::buddy>("buddy", {.serialized = true})
        .Field<&Mover::icon>("icon", {.serialized = true})
        .Field<&Mover::marks>("marks", {.serialized = true})
        .Field<&Mover::pings>("pings")
        .Method<&Mover::Ping>("Ping")
        .Method<&Mover::Hit>("Hit")
        .Method<&Mover::Say>("Say");
    r.Class<Tint>("Test.Scene", "Tint").Field<&Tint::color>("color", {.serialized = true});
    r.Class<Entry>("Test.Scene", "Entry", {.isRecord = true})
        .Field<&Entry::level>("level", {.serialized = true})
        .Field<&Entry::desc>("desc", {.serialized = true});
    r.Class<EntryTable>("Test.Scene", "EntryTable")
        .Field<&EntryTable::entries>("entries", {.serialized = true})
        .Field<&EntryTable::icon>("icon", {.serialized = true});
    r.Class<Flat>("Test.Scene", "Flat", {.isRecord = true})
        .Field<&Flat::stored>("stored", {.serialized = true})
        .Field<&Flat::inner>("inner", {.serialized = true});
    r.Class<FlatHolder>("Test.Scene", "FlatHolder").Field<&FlatHolder::flat>("flat", {.serialized = true});
    r.Class<FlatTable>("Test.Scene", "FlatTable").Field<&FlatTable::items>("items", {.serialized = true});
    return true;
  }();
  (void)once;
  // Runs on every call, after the types are in place.
  TypeRegistry::Global().Seal();
}

}  // namespace reflect_scene_test
