/*
 * Creates components the way a document loader would, by class name through the type registry, and
 * sets their fields by name. The tests then use the components through the physics API, so a field
 * that is accepted but has no effect shows up as a wrong hit or a wrong position.
 * EnsurePhysicsTypesRegistered comes before the lookups in each test.
 */
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/EnumInfo.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/FieldInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"
#include "tests/engine/physics/PhysicsTest.h"

namespace engine::test {
namespace {

class PhysicsTypesTest : public PhysicsTest {};

// Documents create components through the registry and set serialised
// fields by name; a collider made that way must be queryable.
TEST_F(PhysicsTypesTest, RegistryBuiltCollidersCarryTheirSerialisedFields) {
  EnsurePhysicsTypesRegistered();
  const ClassInfo* capsule = TypeRegistry::Global().FindClass("CapsuleCollider");
  ASSERT_NE(capsule, nullptr);
  ASSERT_TRUE(capsule->canCreate());
  Ref<Component> made = capsule->Create().Cast<Component>();
  GameObject* object = GameObject::Create("made");
  object->transform()->setPosition({0, 0, 5});
  // The collider is attached before its fields are set, so the setters must also reach a collider
  // already in the world. The controller test below does it the other way round.
  object->AddComponent(made);

  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"center", Value(Vector3(0, 1, 0))}, {"radius", Value(0.25f)}, {"height", Value(3.0f)},
           {"direction", Value(std::int32_t{2})}, {"isTrigger", Value(true)}, {"enabled", Value(true)}}) {
    const FieldInfo* field = capsule->FindField(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_TRUE(field->isSerialized()) << name;
    std::string error;
    EXPECT_TRUE(field->SetValue(made.get(), value, &error)) << name << ": " << error;
  }
  // The cast is valid because the object came from the ClassInfo of CapsuleCollider.
  auto* collider = static_cast<CapsuleCollider*>(made.get());
  EXPECT_EQ(collider->direction(), 2);
  EXPECT_TRUE(collider->isTrigger());
  // Along z from 3.5 to 6.5 at height 1: a ray down through z = 6.4 hits it, one at z = 6.6 misses.
  EXPECT_TRUE(Physics::Raycast({0, 5, 6.4f}, Vector3::down(), 10));
  // The collider is a trigger by now, so the hit at 6.4 also relies on queries hitting triggers
  // under the global rule.
  EXPECT_FALSE(Physics::Raycast({0, 5, 6.6f}, Vector3::down(), 10));
}

// A controller from a scene document walks with its serialised values: a
// step of 0.4 is climbed only because stepOffset came through as 0.5.
TEST_F(PhysicsTypesTest, RegistryBuiltControllerMovesWithItsSerialisedFields) {
  EnsurePhysicsTypesRegistered();
  Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  // The step spans x from 1 to 5 with its top at y = 0.4.
  Box("step", {3, 0.2f, 0}, {4, 0.4f, 4});
  const ClassInfo* info = TypeRegistry::Global().FindClass("CharacterController");
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->canCreate());
  Ref<Component> made = info->Create().Cast<Component>();
  GameObject* object = GameObject::Create("made");
  // With center 0.75 and height 1.5 the capsule's lowest point is at the object's own position,
  // which starts one skin width of 0.05 above the floor.
  object->transform()->setPosition({0, 0.05f, 0});
  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"center", Value(Vector3(0, 0.75f, 0))}, {"radius", Value(0.25f)}, {"height", Value(1.5f)},
           {"stepOffset", Value(0.5f)}, {"skinWidth", Value(0.05f)}, {"slopeLimit", Value(50.0f)},
           {"minMoveDistance", Value(0.01f)}, {"detectCollisions", Value(false)}}) {
    const FieldInfo* field = info->FindField(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_TRUE(field->isSerialized()) << name;
    std::string error;
    EXPECT_TRUE(field->SetValue(made.get(), value, &error)) << name << ": " << error;
  }
  // These are results of moving, so they are exposed for reading only.
  for (const char* name : {"isGrounded", "collisionFlags", "velocity"}) {
    const FieldInfo* field = info->FindField(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_TRUE(field->isReadOnly()) << name;
  }
  object->AddComponent(made);
  auto* controller = static_cast<CharacterController*>(made.get());
  EXPECT_FALSE(controller->detectCollisions());
  EXPECT_TRUE(controller->Move({0, -0.1f, 0}) == CollisionFlags::Below);
  // Sixty moves of 0.05 ask for 3 units in all, which carries the controller well onto the step.
  for (int i = 0; i < 60; ++i) controller->Move({0.05f, 0, 0});
  // It stands one skin width above the step: 0.4 + 0.05 = 0.45.
  EXPECT_NEAR(object->transform()->position().y, 0.4f + 0.05f, 0.01f);
  EXPECT_TRUE(controller->Move({0.005f, 0, 0}) == CollisionFlags::None);  // below minMoveDistance

  const EnumInfo* flags = TypeRegistry::Global().FindEnum("Engine.CollisionFlags");
  ASSERT_NE(flags, nullptr);
  std::vector<std::pair<std::string, int>> entries;
  for (const auto& entry : flags->entries()) entries.emplace_back(entry.name, static_cast<int>(entry.value));
  // Names, values and order must all match. The values are separate bits, so flags can be
  // combined.
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"None", 0}, {"Sides", 1}, {"Above", 2}, {"Below", 4}}));
}

TEST_F(PhysicsTypesTest, GravityIsAScriptSettingOfPhysics) {
  EnsurePhysicsTypesRegistered();
  const ClassInfo* physics = TypeRegistry::Global().FindClass("Physics");
  ASSERT_NE(physics, nullptr);
  const FieldInfo* gravity = physics->FindField("gravity");
  ASSERT_NE(gravity, nullptr);
  std::string error;
  // Gravity belongs to no instance, so the field is set with a null object.
  ASSERT_TRUE(gravity->SetValue(nullptr, Value(Vector3(0, -2, 0)), &error)) << error;
  EXPECT_EQ(Physics::gravity(), Vector3(0, -2, 0));
  // Put back by hand, as this fixture has no TearDown of its own and gravity is shared with other
  // tests.
  Physics::setGravity({0, -9.81f, 0});
  const ClassInfo* body = TypeRegistry::Global().FindClass("Rigidbody");
  ASSERT_NE(body, nullptr);
  EXPECT_NE(body->FindField("velocity"), nullptr);
}

}  // namespace
}  // namespace engine::test
