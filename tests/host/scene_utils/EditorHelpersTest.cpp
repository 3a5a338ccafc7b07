/*
 * Builds small scenes in code to check three helpers: one that tells detached object trees from
 * placed ones, one that deletes objects and reports missing undo support, and one that moves and
 * turns a sign. The fixture gives each test an empty world. Deletion is judged only after a frame
 * has been ticked.
 */
#include "SceneUtilFixture.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/render/SpriteRenderer.h"
#include "host/scene_utils/Billboard.h"
#include "host/scene_utils/TemplateUtil.h"
#include "host/scene_utils/UndoUtil.h"

namespace {

using Velmora::Util::TemplateUtil;
using Velmora::Util::UndoUtil;

class EditorHelpersTest : public scene_utils_test::RuntimeTest {};

TEST_F(EditorHelpersTest, TemplateTestTellsStoredTreesFromSceneObjects) {
  engine::Ref<engine::GameObject> stored = engine::GameObject::CreateDetached("stored");
  engine::Ref<engine::GameObject> child = engine::GameObject::CreateDetached("child");
  child->transform()->SetParent(stored->transform());
  auto* part = child->AddComponent<engine::SpriteRenderer>();
  EXPECT_TRUE(TemplateUtil::IsTemplate(stored.get()));
  // The renderer sits on the child, so this check needs an answer for a component and for a level
  // below the root.
  EXPECT_TRUE(TemplateUtil::IsTemplate(part));

  engine::GameObject* placed = engine::GameObject::Create("placed");
  EXPECT_FALSE(TemplateUtil::IsTemplate(placed));
  EXPECT_FALSE(TemplateUtil::IsTemplate(placed->transform()));
  EXPECT_FALSE(TemplateUtil::IsTemplate(nullptr));
}

TEST_F(EditorHelpersTest, UndoDeleteDestroysAndPrintWarns) {
  engine::GameObject* doomed = engine::GameObject::Create("doomed");
  EXPECT_TRUE(UndoUtil::Delete(doomed));
  // The lookup waits for a whole frame, so it holds whether the object goes at once or at the
  // frame's end.
  engine::Runtime::Tick(0.016f);
  EXPECT_EQ(engine::GameObject::Find("doomed"), nullptr);

  engine::Debug::Capture capture;
  UndoUtil::PrintNotSupportedMSG();
  EXPECT_TRUE(capture.Contains(UndoUtil::kNotSupportedMessage, engine::LogType::Warning));
}

TEST_F(EditorHelpersTest, BillboardStepsOffsetAndFacesAlongTheCamera) {
  engine::GameObject* object = engine::GameObject::Create("sign");
  auto* billboard = object->AddComponent<Velmora::Util::Billboard>();
  billboard->_fOffsetFromCam = 2.0f;
  // A sloped direction, about (0.577, -0.577, 0.577), makes all three axes count in the facing
  // check.
  const engine::Vector3 forward = engine::Vector3(1, -1, 1).normalized();
  billboard->ApplyOffset(engine::Vector3(0, 0, 5));
  // The result is 2 rather than 2 * 5 = 10: the length of the vector does not scale the step.
  EXPECT_FLOAT_EQ(object->transform()->position().z, 2.0f);

  billboard->ApplyFacing(forward, engine::Vector3(0, 1, 0));
  const engine::Vector3 faced = object->transform()->forward();
  EXPECT_NEAR(faced.x, forward.x, 1e-5f);
  EXPECT_NEAR(faced.y, forward.y, 1e-5f);
  EXPECT_NEAR(faced.z, forward.z, 1e-5f);
}

}  // namespace
