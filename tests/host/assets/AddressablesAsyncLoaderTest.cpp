#include <gmock/gmock.h>

#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture2D.h"
#include "host/assets/ResourceAsyncOperationWait.h"
#include "tests/host/assets/LoaderFixture.h"

namespace assetstest {
namespace {

using engine::Ref;
using engine::TypeId;
using VeViruzirudo::AddressablesAsyncLoader;

using AddressablesAsyncLoaderTest = LoaderFixture;

TEST_F(AddressablesAsyncLoaderTest, PoolNumbersNewLoadersAndHandsBackDisposedOnesWithoutCounting) {
  Ref<AddressablesAsyncLoader> first = AddressablesAsyncLoader::Get();
  Ref<AddressablesAsyncLoader> second = AddressablesAsyncLoader::Get();
  Ref<AddressablesAsyncLoader> third = AddressablesAsyncLoader::Get();
  EXPECT_EQ(first->Sequence(), 1);
  EXPECT_EQ(second->Sequence(), 2);
  EXPECT_EQ(third->Sequence(), 3);

  second->Dispose();
  first->Dispose();
  EXPECT_EQ(AddressablesAsyncLoader::Get(), second) << "oldest pooled first";
  EXPECT_EQ(AddressablesAsyncLoader::Get(), first);
  EXPECT_EQ(AddressablesAsyncLoader::sequence(), 3);
  EXPECT_EQ(AddressablesAsyncLoader::Get()->Sequence(), 4);
}

TEST_F(AddressablesAsyncLoaderTest, ASecondDisposeDoesNotPoolTheLoaderTwice) {
  Ref<AddressablesAsyncLoader> loader = AddressablesAsyncLoader::Get();
  loader->SetAsset(engine::MakeRef<engine::TextAsset>("t", std::vector<std::uint8_t>{}));
  loader->Dispose();
  loader->Dispose();
  AddressablesAsyncLoader::Recycle(loader.get());
  EXPECT_EQ(loader->asset(), nullptr);
  ASSERT_EQ(AddressablesAsyncLoader::pool().size(), 1u);

  Ref<AddressablesAsyncLoader> taken = AddressablesAsyncLoader::Get();
  Ref<AddressablesAsyncLoader> other = AddressablesAsyncLoader::Get();
  EXPECT_EQ(taken, loader);
  EXPECT_NE(other, loader) << "one loader handed to two holders";
  // Once handed out again it may go back again.
  taken->Dispose();
  EXPECT_EQ(AddressablesAsyncLoader::pool().size(), 1u);
}

TEST_F(AddressablesAsyncLoaderTest, ALoaderDisposedWhileItsLoadRunsIsHandedOutOnlyOnceTheLoadEnded) {
  BuildContent();
  Ref<AddressablesAsyncLoader> early = AddressablesAsyncLoader::Get();
  early->Init("greeting", engine::TextAsset::StaticTypeId());
  ASSERT_FALSE(early->handle.IsDone());
  early->Dispose();
  Ref<AddressablesAsyncLoader> meanwhile = AddressablesAsyncLoader::Get();
  EXPECT_NE(meanwhile, early) << "its load is still running";
  EXPECT_EQ(meanwhile->Sequence(), 2);

  early->handle.WaitForCompletion();
  EXPECT_EQ(AddressablesAsyncLoader::Get(), early);
  early->handle.Release();
}

TEST_F(AddressablesAsyncLoaderTest, SupportedTypesKeepTheirOrderAndLeaveOutUnregisteredDataAssets) {
  // ShaderMapSO and PropSelectScriptableObject are not linked into this test.
  EXPECT_THAT(AddressablesAsyncLoader::SupportedTypes(),
              ::testing::ElementsAre(engine::Sprite::StaticTypeId(), engine::TextAsset::StaticTypeId(),
                                     engine::GameObject::StaticTypeId(), engine::AudioClip::StaticTypeId(),
                                     engine::SpriteAtlas::StaticTypeId(), engine::AnimationClip::StaticTypeId(),
                                     CommonAnimationCurveSo::StaticTypeId(), engine::Material::StaticTypeId()));
  EXPECT_FALSE(AddressablesAsyncLoader::IsSupported(engine::kNoType));
  EXPECT_FALSE(AddressablesAsyncLoader::IsSupported(engine::Texture2D::StaticTypeId()));
}

struct LoadCase {
  const char* name;
  const char* address;
  TypeId type;
  TypeId expected;  // kNoType: finishes without an asset
  const char* error;  // error line, or nullptr
};

class LoadCases : public LoaderFixture, public ::testing::WithParamInterface<LoadCase> {};

// Every supported load: not done and progress 0 until the Update after the
// handle finished, then done with progress 1 and the typed result or nothing.
TEST_P(LoadCases, FinishOnTheUpdateAfterTheHandle) {
  const LoadCase& c = GetParam();
  BuildContent();
  engine::Debug::Capture log;
  Ref<AddressablesAsyncLoader> loader = AddressablesAsyncLoader::Get();
  loader->Init(c.address, c.type);
  EXPECT_EQ(loader->AddressPath, c.address);
  EXPECT_EQ(loader->AssetType(), c.type);
  ASSERT_TRUE(loader->handle.IsValid());
  loader->handle.WaitForCompletion();
  EXPECT_FALSE(loader->IsDone());
  EXPECT_EQ(loader->Progress(), 0.0f);
  EXPECT_TRUE(loader->MoveNext());

  loader->Update();
  EXPECT_TRUE(loader->IsDone());
  EXPECT_EQ(loader->progress(), 1.0f);
  EXPECT_FALSE(loader->MoveNext());
  if (c.expected == engine::kNoType) {
    EXPECT_EQ(loader->asset(), nullptr);
  } else {
    ASSERT_NE(loader->asset(), nullptr);
    EXPECT_TRUE(engine::TypeIds::IsA(loader->asset()->GetTypeId(), c.expected));
  }
  if (c.error != nullptr) {
    EXPECT_TRUE(log.Contains(c.error, engine::LogType::Error)) << c.error;
  } else {
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
  }

  // Done stays done: a later Update changes nothing.
  Ref<engine::Object> kept(loader->asset());
  loader->Update();
  EXPECT_EQ(loader->asset(), kept.get());
  loader->handle.Release();
}

INSTANTIATE_TEST_SUITE_P(
    Loads, LoadCases,
    ::testing::Values(
        LoadCase{"Text", "greeting", engine::TextAsset::StaticTypeId(), engine::TextAsset::StaticTypeId(), nullptr},
        LoadCase{"Sprite", "hero", engine::Sprite::StaticTypeId(), engine::Sprite::StaticTypeId(), nullptr},
        LoadCase{"Template", "bullet", engine::GameObject::StaticTypeId(), engine::GameObject::StaticTypeId(), nullptr},
        LoadCase{"Material", "red", engine::Material::StaticTypeId(), engine::Material::StaticTypeId(), nullptr},
        LoadCase{"DataAsset", "curves", CommonAnimationCurveSo::StaticTypeId(), CommonAnimationCurveSo::StaticTypeId(),
                 nullptr},
        LoadCase{"MissingText", "absent", engine::TextAsset::StaticTypeId(), engine::kNoType,
                 "Load asset:absent error: Failed"},
        LoadCase{"TextAsSprite", "greeting", engine::Sprite::StaticTypeId(), engine::kNoType,
                 "Load asset:greeting error: Failed"}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(AddressablesAsyncLoaderTest, TheDataAssetArrivesWithItsFields) {
  BuildContent();
  Ref<AddressablesAsyncLoader> loader = AddressablesAsyncLoader::Get();
  loader->Init("curves", CommonAnimationCurveSo::StaticTypeId());
  loader->handle.WaitForCompletion();
  loader->Update();
  ASSERT_NE(loader->asset(), nullptr);
  EXPECT_EQ(static_cast<CommonAnimationCurveSo*>(loader->asset())->m_label, "bounce");
  loader->handle.Release();
}

TEST_F(AddressablesAsyncLoaderTest, AnUnsupportedTypeFinishesAtOnceWithoutAnAssetOrAStaleHandle) {
  BuildContent();
  Ref<AddressablesAsyncLoader> loader = AddressablesAsyncLoader::Get();
  loader->Init("greeting", engine::TextAsset::StaticTypeId());
  engine::AsyncOperationHandle earlier = loader->handle;
  earlier.WaitForCompletion();
  loader->Update();
  loader->Dispose();

  engine::Debug::Capture log;
  ASSERT_EQ(AddressablesAsyncLoader::Get(), loader);
  loader->Init("hero", engine::Texture2D::StaticTypeId());
  EXPECT_TRUE(loader->IsDone());
  EXPECT_EQ(loader->Progress(), 1.0f);
  EXPECT_EQ(loader->asset(), nullptr);
  EXPECT_FALSE(loader->handle.IsValid());
  EXPECT_EQ(loader->AddressPath, "hero");
  EXPECT_TRUE(log.Contains("AddressablesAsyncLoader asset Type no suport:hero", engine::LogType::Error));
  earlier.Release();
}

TEST_F(AddressablesAsyncLoaderTest, InitStartsAfreshOnAReusedLoader) {
  BuildContent();
  Ref<AddressablesAsyncLoader> loader = AddressablesAsyncLoader::Get();
  loader->Init("greeting", engine::TextAsset::StaticTypeId());
  loader->handle.WaitForCompletion();
  loader->Update();
  engine::AsyncOperationHandle first = loader->handle;
  loader->Dispose();
  EXPECT_EQ(loader->asset(), nullptr);
  EXPECT_EQ(loader->AddressPath, "greeting") << "a pooled loader keeps its address until Init";

  ASSERT_EQ(AddressablesAsyncLoader::Get(), loader);
  loader->Init("hero", engine::Sprite::StaticTypeId());
  EXPECT_FALSE(loader->IsDone());
  EXPECT_FALSE(loader->handle == first);
  loader->handle.WaitForCompletion();
  loader->Update();
  ASSERT_NE(loader->asset(), nullptr);
  EXPECT_EQ(loader->asset()->GetTypeId(), engine::Sprite::StaticTypeId());
  first.Release();
  loader->handle.Release();
}

TEST_F(AddressablesAsyncLoaderTest, SetOverAndSetAssetFinishByHand) {
  Ref<AddressablesAsyncLoader> loader = AddressablesAsyncLoader::Get();
  Ref<engine::TextAsset> text = engine::MakeRef<engine::TextAsset>("t", std::vector<std::uint8_t>{'x'});
  loader->SetAsset(text);
  loader->SetOver(true);
  EXPECT_TRUE(loader->isDone());
  EXPECT_EQ(loader->asset(), text.get());
  loader->SetOver(false);
  EXPECT_EQ(loader->Progress(), 0.0f);
  EXPECT_EQ(loader->Current(), engine::Value());
}

// --- routines ---

class Runner : public engine::Behaviour {
  ENGINE_OBJECT(Runner, engine::Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
};

engine::Routine WaitForLoader(Ref<AddressablesAsyncLoader> loader, int& resumedFrame) {
  co_await loader;
  resumedFrame = engine::Time::frameCount();
}

TEST_F(AddressablesAsyncLoaderTest, ARoutineWaitsFrameByFrameUntilTheLoaderIsDone) {
  BuildContent();
  Runner* runner = engine::GameObject::Create("runner")->AddComponent<Runner>();
  Ref<AddressablesAsyncLoader> loader = AddressablesAsyncLoader::Get();
  loader->Init("greeting", engine::TextAsset::StaticTypeId());
  int resumed = -1;
  runner->StartRoutine(WaitForLoader(loader, resumed));
  engine::Runtime::RunFrames(2);
  loader->handle.WaitForCompletion();
  engine::Runtime::RunFrames(2);
  EXPECT_EQ(resumed, -1) << "the handle finished but the loader was not advanced";

  loader->Update();
  const int doneFrame = engine::Time::frameCount();
  engine::Runtime::Tick(1.0f / 60.0f);
  EXPECT_EQ(resumed, doneFrame + 1);

  // A loader that is done already does not hold the routine at all.
  int atOnce = -1;
  runner->StartRoutine(WaitForLoader(loader, atOnce));
  EXPECT_EQ(atOnce, engine::Time::frameCount());
  loader->handle.Release();
}

}  // namespace
}  // namespace assetstest
