#include "engine/physics/PhysicsTypes.h"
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
  auto* collider = static_cast<CapsuleCollider*>(made.get());
  EXPECT_EQ(collider->direction(), 2);
  EXPECT_TRUE(collider->isTrigger());
  // Along z from 3.5 to 6.5 at height 1: a ray down through z = 6.4 hits it, one at z = 6.6 misses.
  EXPECT_TRUE(Physics::Raycast({0, 5, 6.4f}, Vector3::down(), 10));
  EXPECT_FALSE(Physics::Raycast({0, 5, 6.6f}, Vector3::down(), 10));
}

}  // namespace
}  // namespace engine::test
