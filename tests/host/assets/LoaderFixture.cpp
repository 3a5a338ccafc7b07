/*
 * Prepares what the loader tests share: registered types, empty loader pools, a cleared error log
 * and a small content project written to disk. Type registration happens once per process, while
 * pools and log are reset around each test because they are static and would carry state from one
 * test into the next.
 */
#include "tests/host/assets/LoaderFixture.h"

#include "engine/content/ContentTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/assets/AssetLoaderTypes.h"

namespace assetstest {

void RegisterStandInDataAsset() {
  // The initialiser of a static local runs once, however many tests call this, so the global
  // registry gets the classes and is sealed a single time.
  static const bool once = [] {
    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    engine::EnsureContentTypesRegistered();
    EXPECT_EQ(registry.FindClass("CommonAnimationCurveSo"), nullptr) << "the real class is linked in: use it";
    registry.Class<CommonAnimationCurveSo>("", "CommonAnimationCurveSo")
        .Constructor<>()
        .Field<&CommonAnimationCurveSo::m_label>("m_label", {.serialized = true});
    VeViruzirudo::RegisterAssetLoaderTypes(registry);
    // Seal returns its problems as text; each one becomes a test failure of its own.
    for (const std::string& problem : registry.Seal()) ADD_FAILURE() << problem;
    return true;
  }();
  (void)once;
}

void LoaderFixture::SetUp() {
  ContentFixture::SetUp();
  engine::Debug::SetConsoleOutput(false);
  RegisterStandInDataAsset();
  VeViruzirudo::AddressablesAsyncLoader::ResetPool();
  VeViruzirudo::ResourceWebRequester::ResetPool();
  kaLogger::Reset();
}

// Pools are emptied while the content system of the base fixture still stands, and console output
// comes back last, so teardown messages stay quiet too.
void LoaderFixture::TearDown() {
  VeViruzirudo::AddressablesAsyncLoader::ResetPool();
  VeViruzirudo::ResourceWebRequester::ResetPool();
  kaLogger::Reset();
  ContentFixture::TearDown();
  engine::Debug::SetConsoleOutput(true);
}

void LoaderFixture::BuildContent() {
  const fs::path project = root_ / "project";
  contenttest::WriteText(project / "text/hello.txt", "hello content");
  // The image is encoded from a real 4 by 2 texture, so the import gets a valid PNG without a
  // binary file among the test sources.
  engine::Texture2D texture(4, 2);
  fs::create_directories(project / "art");
  engine::File::WriteAllBytes(project / "art/hero.png", texture.EncodeToPNG());
  contenttest::WriteText(project / "art/bullet.prefab.json", R"({"name": "Bullet", "root": {"name": "Bullet"}})");
  contenttest::WriteText(project / "art/red.mat.json", R"({"shader": "Sprites/Default"})");
  contenttest::WriteText(project / "data/curves.json",
                         R"({"type": "CommonAnimationCurveSo", "name": "curves", "fields": {"m_label": "bounce"}})");
  contenttest::WriteText(project / "content.json", R"({
    "name": "loaders", "localLoadPath": "{ContentOut}/local",
    "groups": [{"name": "base", "location": "local", "assets": [
      {"path": "text/hello.txt", "address": "greeting"},
      {"path": "art/hero.png", "address": "hero"},
      {"path": "art/bullet.prefab.json", "address": "bullet"},
      {"path": "art/red.mat.json", "address": "red"},
      {"path": "data/curves.json", "address": "curves", "type": "CommonAnimationCurveSo"}]}]})");
  BuildProject(project / "content.json");
  ASSERT_TRUE(Initialise());
}

}  // namespace assetstest
