/*
 * Loads content from bundles built for local use, with no server involved. The tests cover typed
 * loads and a scene, the reference counting behind shared handles, and initialisation from damaged
 * files. Each test builds and initialises before it loads by address, then waits on the handles
 * and releases them. Handles for the same asset share one operation, so a release through one of
 * them shows in the count seen through another. Failed initialisations are run on a system that
 * already works, to show that its locator survives them.
 */
#include "tests/engine/content/ContentFixture.h"

#include "engine/core/Application.h"
#include "engine/content/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace contenttest {
namespace {

using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::ContentSystem;

TEST_F(ContentFixture, LoadsTypedAssetsAndASceneFromLocalBundles) {
  Build(false);
  ContentSystem& content = ContentSystem::instance();
  std::vector<std::string> transformed;
  // Set before Initialise, because the first two locations it must see are the settings and the
  // catalog. It returns the id unchanged, so it records the loads without redirecting them.
  content.setInternalIdTransformFunc([&](const engine::ResourceLocation& location) {
    transformed.push_back(location.PrimaryKey());
    return location.InternalId();
  });
  ASSERT_TRUE(Initialise());
  // at() throws when fewer locations were recorded, where operator[] would read past the end.
  EXPECT_EQ(transformed.at(0), "RuntimeData");
  EXPECT_EQ(transformed.at(1), "AddressablesMainContentCatalog");

  // All four loads are started before the first wait, so they are in flight together.
  AsyncOperationHandle text = content.LoadAssetAsync<engine::TextAsset>("greeting");
  AsyncOperationHandle sprite = content.LoadAssetAsync<engine::Sprite>("hero");
  AsyncOperationHandle bullet = content.LoadAssetAsync<engine::GameObject>("bullet");
  AsyncOperationHandle red = content.LoadAssetAsync<engine::Material>("red");
  EXPECT_FALSE(text.IsDone());  // completes from a step, never inside the call
  // The list holds pointers, so the loop works on the handles themselves and not on copies.
  for (AsyncOperationHandle* handle : {&text, &sprite, &bullet, &red}) {
    ASSERT_TRUE(handle->WaitForCompletion());
    EXPECT_EQ(handle->Status(), AsyncOperationStatus::Succeeded) << handle->OperationException();
  }
  EXPECT_EQ(text.ResultAs<engine::TextAsset>()->text(), "hello content");
  // The object's name differs from the address it was loaded by, "greeting".
  EXPECT_EQ(text.Result()->name(), "hello");
  EXPECT_FLOAT_EQ(sprite.ResultAs<engine::Sprite>()->pixelsPerUnit(), 64.0f);
  EXPECT_EQ(bullet.ResultAs<engine::GameObject>()->name(), "Bullet");
  EXPECT_EQ(red.ResultAs<engine::Material>()->color(), engine::Color(1, 0, 0, 1));
  // The bundles sat on disk next to the settings: the bundle cache stays empty.
  EXPECT_TRUE(content.bundleCache().GetCachedBundleNames().empty());

  AsyncOperationHandle merged = content.LoadAssetsAsync({"default"}, engine::MergeMode::Union, engine::kNoType);
  ASSERT_TRUE(merged.WaitForCompletion());
  EXPECT_EQ(merged.Results().size(), 3u);  // greeting, hero, extra

  // The address exists but holds a text asset, so asking for a sprite has to end in a failed
  // operation. The result of the wait is left unchecked for that reason.
  AsyncOperationHandle wrongType = content.LoadAssetAsync<engine::Sprite>("greeting");
  wrongType.WaitForCompletion();
  EXPECT_EQ(wrongType.Status(), AsyncOperationStatus::Failed);

  // The false argument holds back activation: the handle finishes while the scene is still not
  // loaded, and ActivateAsync below completes it.
  AsyncOperationHandle scene = content.LoadSceneAsync("level", engine::LoadSceneMode::Single, false, 100);
  // Runs frames up to a limit of 30, so a scene that does not finish fails the test instead of
  // hanging it.
  ASSERT_TRUE(engine::Runtime::RunUntil([&] { return scene.IsDone(); }, 30));
  ASSERT_EQ(scene.Status(), AsyncOperationStatus::Succeeded) << scene.OperationException();
  EXPECT_FALSE(scene.Scene().Scene().isLoaded());  // waiting for activation
  scene.Scene().ActivateAsync();
  ASSERT_TRUE(engine::Runtime::RunUntil([&] { return scene.Scene().operation()->isDone(); }, 30));
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "level");
  EXPECT_NE(engine::GameObject::Find("Hero"), nullptr);
  // The failed wrongType handle is released like the others.
  for (AsyncOperationHandle* handle : {&text, &sprite, &bullet, &red, &merged, &wrongType, &scene}) handle->Release();
}

TEST_F(ContentFixture, SharedLoadsCountReferencesUntilTheLastRelease) {
  Build(false);
  ASSERT_TRUE(Initialise());
  ContentSystem& content = ContentSystem::instance();
  AsyncOperationHandle first = content.LoadAssetAsync<engine::Sprite>("hero");
  AsyncOperationHandle second = content.LoadAssetAsync<engine::Sprite>("hero");
  ASSERT_TRUE(second.WaitForCompletion());
  EXPECT_EQ(first.Result(), second.Result());
  // Both handles must point at one operation, or the counts read through either of them below
  // would prove nothing about sharing.
  ASSERT_EQ(first.operation(), second.operation());
  EXPECT_EQ(first.operation()->referenceCount(), 2);

  // This reference keeps the sprite alive after the operation drops its result, so the pointer
  // passed to the two Release calls by object stays valid.
  const engine::Ref<engine::Object> sprite = first.Result();
  AsyncOperationHandle copy = first;
  copy.Release();
  EXPECT_FALSE(first.IsValid());  // copies share validity
  first.Release();                // and a second release through a copy does nothing
  EXPECT_TRUE(second.IsValid());
  // The count went from 2 to 1 through the copy, and the release through first left it at 1.
  EXPECT_EQ(second.operation()->referenceCount(), 1);
  EXPECT_TRUE(content.Release(sprite.get()));  // by object: the last reference
  EXPECT_EQ(second.operation()->referenceCount(), 0);
  EXPECT_EQ(second.operation()->result, nullptr);
  // No loaded operation holds the object any more, so a further release by object reports false
  // and changes nothing.
  EXPECT_FALSE(content.Release(sprite.get()));

  // A new load after the last release starts afresh.
  AsyncOperationHandle again = content.LoadAssetAsync<engine::Sprite>("hero");
  // The second handle still points at the finished operation, which allows the comparison with the
  // new one.
  EXPECT_NE(again.operation(), second.operation());
  again.WaitForCompletion();
  again.Release();
}

TEST_F(ContentFixture, MalformedSettingsOrCatalogFailInitialisationAndKeepLocators) {
  Build(false);
  ASSERT_TRUE(Initialise());
  ContentSystem& content = ContentSystem::instance();
  ASSERT_EQ(content.ResourceLocators().size(), 1u);
  // Kept as a bare address for identity checks: a failed Initialise must leave the same locator
  // object, not an equal new one.
  const engine::ResourceLocator* before = content.ResourceLocators()[0].get();
  // Every failure below is logged as an error that a log listener can pick
  // out as a catalog trouble by its tag (never at the start of the line).
  int errors = 0;
  int tagged = 0;
  // The listener writes to locals by reference, so the token is kept to remove it before they go
  // out of scope.
  const auto token = engine::Application::logMessageReceivedThreaded().Add(
      [&](const std::string& text, const std::string&, engine::LogType type) {
        if (type != engine::LogType::Error) return;
        ++errors;
        if (text.find("catalog_") != std::string::npos && text.find("catalog_") > 0) ++tagged;
      });

  const std::string good = engine::File::ReadAllText(SettingsPath());
  // The first text is broken JSON; the second parses but carries a format value that must be
  // refused.
  for (const std::string& bad : {std::string("{"), std::string(R"({"format": "x"})")}) {
    WriteText(SettingsPath(), bad);
    EXPECT_FALSE(Initialise());
    ASSERT_EQ(content.ResourceLocators().size(), 1u);
    EXPECT_EQ(content.ResourceLocators()[0].get(), before);
  }
  // Good settings go back first, so that the next failure can come only from the damaged catalog
  // bundle.
  WriteText(SettingsPath(), good);
  engine::File::WriteAllText(out_ / (hash_ + ".bundle"), "not a zip");
  EXPECT_FALSE(Initialise());
  EXPECT_EQ(content.ResourceLocators()[0].get(), before);
  engine::Application::logMessageReceivedThreaded().Remove(token);
  // Two bad settings files and one bad catalog make three failures, each logged as exactly one
  // error. The listener is removed beforehand, so the failing load below does not add to the
  // count.
  EXPECT_EQ(errors, 3);
  EXPECT_EQ(tagged, 3);
  // An unknown address still gives a valid handle; the failure shows in its status once it
  // completes.
  AsyncOperationHandle missing = content.LoadAssetAsync<engine::Sprite>("nobody");
  EXPECT_TRUE(missing.IsValid());
  missing.WaitForCompletion();
  EXPECT_EQ(missing.Status(), AsyncOperationStatus::Failed);
  missing.Release();
}

}  // namespace
}  // namespace contenttest
