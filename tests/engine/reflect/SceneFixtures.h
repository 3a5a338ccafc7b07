#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/AssetResolver.h"
#include "engine/reflect/DataAsset.h"
#include "engine/reflect/SerializationNotices.h"
#include "engine/reflect/TypeRegistry.h"

// Components and assets registered into the global registry for the
// document, Instantiate and by-name call tests.
namespace reflect_scene_test {

using namespace engine;

enum class Mood { Calm = 0, Busy = 1, Angry = 7 };

// Records lifecycle calls with what the object looked like at that moment.
class Mover : public Behaviour {
  ENGINE_OBJECT(Mover, Behaviour)

 public:
  Mover() { ++constructed; }
  static std::vector<std::string>& Log();
  static inline int constructed = 0;

  float fSpeed = 1.0f;
  Mood mood = Mood::Calm;
  Vector3 offset;
  std::vector<std::string> words;
  Ref<Transform> target;
  Ref<GameObject> other;
  Ref<Mover> buddy;
  Ref<Object> icon;
  std::map<std::string, Ref<Transform>> marks;

  int pings = 0;
  int lastHit = 0;
  std::string lastSaid;

  void Awake() override;
  void OnEnable() override;
  void Ping() { ++pings; }
  void Hit(int amount) { lastHit = amount; }
  void Say(std::string_view text) { lastSaid = text; }
};

class Tint : public Component {
  ENGINE_OBJECT(Tint, Component)

 public:
  Tint() = default;
  Color color;
};

// A record and a data asset that holds records and a reference.
class Entry : public Object {
  ENGINE_OBJECT(Entry, Object)

 public:
  Entry() = default;
  int level = 0;
  std::string desc;
};

class EntryTable : public DataAsset {
  ENGINE_OBJECT(EntryTable, DataAsset)

 public:
  EntryTable() = default;
  std::vector<Ref<Entry>> entries;
  Ref<Object> icon;
  int loads = 0;
  void OnAfterLoad() override { ++loads; }
};

// A record whose stored value differs from its in-memory one, with a nested
// record of the same kind; every notice is written to Notices() in order.
class Flat : public Object, public SerializationNotices {
  ENGINE_OBJECT(Flat, Object)

 public:
  Flat() = default;
  static std::vector<std::string>& Notices();
  int stored = 0;  // serialised
  int live = 0;    // what code uses; rebuilt from `stored`
  Ref<Flat> inner;
  void OnBeforeSerialize() override;
  void OnAfterDeserialize() override;
};

class FlatTable : public DataAsset, public SerializationNotices {
  ENGINE_OBJECT(FlatTable, DataAsset)

 public:
  FlatTable() = default;
  std::vector<Ref<Flat>> items;
  void OnBeforeSerialize() override { Flat::Notices().push_back("table before"); }
  void OnAfterDeserialize() override { Flat::Notices().push_back("table after"); }
  void OnAfterLoad() override { Flat::Notices().push_back("table loaded"); }
};

class FlatHolder : public Component, public SerializationNotices {
  ENGINE_OBJECT(FlatHolder, Component)

 public:
  FlatHolder() = default;
  Ref<Flat> flat;
  void OnBeforeSerialize() override { Flat::Notices().push_back("holder before"); }
  void OnAfterDeserialize() override { Flat::Notices().push_back("holder after"); }
};

// An asset the test resolver hands out.
class Picture : public Object {
  ENGINE_OBJECT(Picture, Object)

 public:
  explicit Picture(std::string address) { setName(std::move(address)); }
};

class TestResolver : public AssetResolver {
 public:
  Ref<Object> Resolve(std::string_view address, TypeId expected, std::string& error) override;
  std::vector<std::string> asked;
};

void EnsureSceneTestTypes();

}  // namespace reflect_scene_test
