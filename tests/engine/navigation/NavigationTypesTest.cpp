/*
 * Checks that navigation components are usable through the reflection registry alone: an agent is
 * created from its ClassInfo, given its values by field name, attached to an object and sent
 * across the wall scene.
 */
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/FieldInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"
#include "tests/engine/navigation/NavigationTest.h"

namespace engine::test {
namespace {

class NavigationTypesTest : public NavigationTest {};

// Scene documents create agents through the registry and set their
// serialised fields by name; such an agent must walk with those values.
TEST_F(NavigationTypesTest, RegistryBuiltAgentsWalkWithTheirSerialisedFields) {
  EnsureNavigationTypesRegistered();
  BuildAndAdd(WallScene());
  const ClassInfo* info = TypeRegistry::Global().FindClass("NavMeshAgent");
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->canCreate());
  Ref<Component> made = info->Create().Cast<Component>();
  GameObject* object = GameObject::Create("made");
  object->transform()->setPosition({8, 0, -5});
  for (const auto& [name, value] : std::vector<std::pair<const char*, Value>>{
           {"speed", Value(6.0f)}, {"stoppingDistance", Value(1.0f)}, {"radius", Value(0.3f)},
           {"baseOffset", Value(0.5f)}}) {
    const FieldInfo* field = info->FindField(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_TRUE(field->isSerialized()) << name;
    std::string error;
    EXPECT_TRUE(field->SetValue(made.get(), value, &error)) << name << ": " << error;
  }
  // The fields are set while the component is still detached, so the agent joins its object with
  // them in place.
  object->AddComponent(made);
  auto* agent = static_cast<NavMeshAgent*>(made.get());
  EXPECT_EQ(agent->speed(), 6.0f);
  ASSERT_TRUE(agent->SetDestination({8, 0, 5}));
  // The wall ends at x = 6, so the way along x = 8 is straight: 9 units at speed 6, well within
  // the 20 seconds allowed. Testing pathPending as well keeps the wait from ending before a path
  // has been found.
  ASSERT_TRUE(Runtime::RunUntil([&] { return !agent->hasPath() && !agent->pathPending(); }, 600, 1.0f / 30));
  // Using the agent's own y in the target leaves just the horizontal distance, which should equal
  // stoppingDistance.
  EXPECT_NEAR(Vector3::Distance(agent->nextPosition(), {8, agent->nextPosition().y, 5}), 1.0f, 0.1f);
  EXPECT_NEAR(object->transform()->position().y, agent->nextPosition().y + 0.5f, 1e-4f);
  for (const char* surfaceField : {"center", "size", "layerMask", "voxelSize", "tileSize"})
    EXPECT_NE(TypeRegistry::Global().FindClass("NavMeshSurface")->FindField(surfaceField), nullptr) << surfaceField;
}

}  // namespace
}  // namespace engine::test
