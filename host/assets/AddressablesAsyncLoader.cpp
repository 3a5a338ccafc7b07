/*
 * Loads one asset by address and leaves the outcome as a done flag plus an asset slot. Init starts
 * the typed load on the content system, Update polls its handle, and refusals, failures and
 * successes alike end in Finish, so a holder that sees "done" must still test the asset for null.
 * Loaders are shared through a pool: Get hands one out, Init must run before it is polled because
 * it clears what an earlier use left, and Dispose puts it back.
 */
#include "host/assets/AddressablesAsyncLoader.h"

#include <algorithm>
#include <exception>

#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/AsyncOperationStatus.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"

namespace VeViruzirudo {
namespace {

// Data assets of host folders above this one: named, not included, so the
// list is whole before they are built and each entry works once registered.
engine::TypeId RegisteredClass(std::string_view name) {
  // Looked up anew on each call, so a class registered later is found by the next one; an unknown
  // name gives kNoType.
  const engine::ClassInfo* cls = engine::TypeRegistry::Global().FindClass(name);
  return cls != nullptr ? cls->type() : engine::kNoType;
}

}  // namespace

OperationPool<AddressablesAsyncLoader>& AddressablesAsyncLoader::Pool() {
  // Never destroyed: loaders must not outlive the engine's object teardown.
  static auto* pool = new OperationPool<AddressablesAsyncLoader>();
  return *pool;
}

engine::Ref<AddressablesAsyncLoader> AddressablesAsyncLoader::Get() { return Pool().Get(); }

void AddressablesAsyncLoader::Recycle(AddressablesAsyncLoader* creater) {
  if (creater == nullptr) return;
  // Dropped before pooling, so an idle loader does not hold on to its last result.
  creater->setAsset(nullptr);
  Pool().Recycle(creater);
}

const std::deque<engine::Ref<AddressablesAsyncLoader>>& AddressablesAsyncLoader::pool() { return Pool().items(); }

std::int32_t AddressablesAsyncLoader::sequence() { return Pool().sequence(); }

void AddressablesAsyncLoader::ResetPool() { Pool().Clear(); }

std::vector<engine::TypeId> AddressablesAsyncLoader::SupportedTypes() {
  std::vector<engine::TypeId> types = {
      engine::Sprite::StaticTypeId(),      engine::TextAsset::StaticTypeId(),
      engine::GameObject::StaticTypeId(),  engine::AudioClip::StaticTypeId(),
      engine::SpriteAtlas::StaticTypeId(), engine::AnimationClip::StaticTypeId(),
      RegisteredClass("ShaderMapSO"),      RegisteredClass("CommonAnimationCurveSo"),
      engine::Material::StaticTypeId(),    RegisteredClass("PropSelectScriptableObject"),
  };
  // Data classes that are not registered came back as kNoType; left in, they would stand in the
  // list as if that were a type.
  std::erase(types, engine::kNoType);
  return types;
}

bool AddressablesAsyncLoader::IsSupported(engine::TypeId type) {
  if (type == engine::kNoType) return false;
  const std::vector<engine::TypeId> types = SupportedTypes();
  return std::find(types.begin(), types.end(), type) != types.end();
}

void AddressablesAsyncLoader::Init(std::string_view addressPath, engine::TypeId assetType) {
  setAsset(nullptr);
  // A reused loader can still carry the done flag of its last load, and Update would then return
  // before polling the new handle.
  isOver = false;
  assetType_ = assetType;
  AddressPath = std::string(addressPath);
  if (!IsSupported(assetType)) {
    engine::Debug::LogError("AddressablesAsyncLoader asset Type no suport:" + AddressPath);
    // A stale handle of the previous use would answer for this address.
    handle = engine::AsyncOperationHandle();
    Finish(nullptr);
    return;
  }
  try {
    handle = engine::ContentSystem::instance().LoadAssetAsync(AddressPath, assetType);
  } catch (const std::exception&) {
    // When the start throws, the assignment above did not happen and handle may still be an
    // earlier load's, so it is emptied before the load ends without an asset.
    handle = engine::AsyncOperationHandle();
    Finish(nullptr);
  }
}

void AddressablesAsyncLoader::Update() {
  if (isOver) return;
  switch (handle.Status()) {
    case engine::AsyncOperationStatus::Succeeded: {
      engine::Ref<engine::Object> result = handle.Result();
      // Success of the handle is not enough: the result must also be of the requested type or
      // derived from it. A Sprite delivered for a TextAsset request ends as done with a null
      // asset.
      const bool typed = result && IsSupported(assetType_) && engine::TypeIds::IsA(result->GetTypeId(), assetType_);
      Finish(typed ? result : nullptr);
      return;
    }
    case engine::AsyncOperationStatus::Failed:
      engine::Debug::LogError("Load asset:" + AddressPath + " error: " +
                              engine::AsyncOperationStatusName(engine::AsyncOperationStatus::Failed));
      Finish(nullptr);
      return;
    default:
      return;
  }
}

void AddressablesAsyncLoader::Dispose() {
  // The handle's reference belongs to whoever cached the asset.
  Recycle(this);
  BaseAssetAsyncLoader::Dispose();
}

void AddressablesAsyncLoader::Finish(engine::Ref<engine::Object> result) {
  setAsset(std::move(result));
  isOver = true;
}

}  // namespace VeViruzirudo
