#include <gtest/gtest.h>

#include <string>

#include "SceneFixtures.h"
#include "engine/core/Debug.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/DocumentLoader.h"
#include "tests/engine/core/AllocationCounter.h"

namespace reflect_scene_test {
namespace {

constexpr const char* kTooDeep = "JSON nested deeper than 256 levels";

class DocumentDepthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureSceneTestTypes();
    Debug::SetConsoleOutput(false);
  }
  void TearDown() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }

  // Loads `text` as the given kind of document named "deep"; answers the error ("" when it loaded).
  std::string Load(const std::string& kind, const std::string& text) {
    std::string error;
    if (kind == "scene") {
      std::vector<Ref<GameObject>> roots;
      if (loader.BuildSceneRoots("deep", text, roots, &error)) return "";
    } else if (kind == "template") {
      if (loader.LoadTemplate("deep", text, &error) != nullptr) return "";
    } else if (loader.LoadDataAsset("deep", text, &error) != nullptr) {
      return "";
    }
    return error;
  }

  TestResolver resolver;
  DocumentLoader loader{TypeRegistry::Global(), &resolver};
};

// A scene whose first object has `levels` objects below it, each the only
// child of the one above; `innermost` is the deepest object's text.
std::string ChildChain(int levels, const std::string& innermost = "{}") {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) text += R"({"children": [)";
  text += innermost;
  for (int i = 0; i < levels; ++i) text += "]}";
  return text + "]}";
}

std::string Arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct KindCase {
  const char* kind;
  const char* before;  // the document up to the nested value
  int depthAround;     // levels the document opens around that value
  const char* after;
};

// Each reader kind, with a nested value at depth limit and one level past it.
// At the limit the document is wrong for its field, and says so.
TEST_F(DocumentDepthTest, EveryKindRejectsNestingPastTheLimitAndNamesTheDocument) {
  const KindCase cases[] = {
      {"scene", R"({"objects": [{"transform": {"localPosition": )", 4, "}}]}"},
      {"template", R"({"root": {"components": [{"type": "Mover", "fields": {"words": )", 5, "}}]}}"},
      {"data asset", R"({"type": "EntryTable", "fields": {"entries": )", 2, "}}"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string prefix = std::string(c.kind) + " \"deep\": ";
    const std::string atLimit = Load(c.kind, c.before + Arrays(engine::kMaxJsonDepth - c.depthAround) + c.after);
    EXPECT_EQ(atLimit.rfind(prefix, 0), 0u) << atLimit;
    EXPECT_EQ(atLimit.find(kTooDeep), std::string::npos) << atLimit;
    EXPECT_EQ(Load(c.kind, c.before + Arrays(engine::kMaxJsonDepth - c.depthAround + 1) + c.after), prefix + kTooDeep);
  }
}

// Each object level takes two JSON levels (object, "children"), the scene two more.
constexpr int kDeepestChain = (engine::kMaxJsonDepth - 3) / 2;

TEST_F(DocumentDepthTest, SceneAsDeepAsTheLimitAllowsLoadsWholeAndReportsFullPaths) {
  std::vector<Ref<GameObject>> roots;
  std::string error;
  ASSERT_TRUE(loader.BuildSceneRoots("deep", ChildChain(kDeepestChain), roots, &error)) << error;
  ASSERT_EQ(roots.size(), 1u);
  int depth = 0;
  for (Transform* t = roots[0]->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
  EXPECT_EQ(depth, kDeepestChain);
  Object::DestroyImmediate(roots[0].get());

  std::string path = "objects[0]";
  for (int i = 0; i < kDeepestChain; ++i) path += ".children[0]";
  EXPECT_FALSE(loader.BuildSceneRoots("deep", ChildChain(kDeepestChain, R"({"name": 5})"), roots, &error));
  EXPECT_EQ(error, "scene \"deep\": " + path + ".name: expected string, got number");
}

TEST_F(DocumentDepthTest, RefusingADeepDocumentCostsMemoryInProportionToItsDepth) {
  // Bytes allocated while refusing a chain whose deepest object is wrong, so
  // every level is planned before the error path is spelled out.
  const auto bytesToRefuse = [this](int levels) {
    const std::string text = ChildChain(levels, R"({"name": 5})");
    std::vector<Ref<GameObject>> roots;
    std::string error;
    engine::test::AllocationCounter count;
    EXPECT_FALSE(loader.BuildSceneRoots("deep", text, roots, &error));
    return count.bytes();
  };
  const long half = bytesToRefuse(kDeepestChain / 2);
  const long full = bytesToRefuse(kDeepestChain);
  // Twice the depth, about twice the bytes (1.8x); paths copied whole at every level made it 3.6x.
  EXPECT_LT(full, half * 5 / 2) << half << " bytes at half the depth, " << full << " at full depth";
}

TEST_F(DocumentDepthTest, TwentyThousandLevelsAreRefusedWithoutCrashing) {
  std::vector<Ref<GameObject>> roots;
  std::string error;
  EXPECT_FALSE(loader.BuildSceneRoots("bomb", ChildChain(20000), roots, &error));
  EXPECT_EQ(error, std::string("scene \"bomb\": ") + kTooDeep);
  EXPECT_TRUE(roots.empty());
  EXPECT_EQ(loader.LoadTemplate("bomb", R"({"root": )" + ChildChain(20000) + "}", &error), nullptr);
  EXPECT_EQ(error, std::string("template \"bomb\": ") + kTooDeep);
}

}  // namespace
}  // namespace reflect_scene_test
