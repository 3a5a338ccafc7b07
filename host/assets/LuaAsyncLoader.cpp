/*
 * Loads a list of text assets, one request per address, and gathers them in a shared map. Init
 * starts the requests, and Update has to be called repeatedly to move finished ones out of handles
 * until none is left and isOver is set. Loaded assets stay held until Dispose or the next Init
 * gives them back.
 */
#include "host/assets/LuaAsyncLoader.h"

#include <array>

#include "engine/content/ContentSystem.h"
#include "engine/core/Debug.h"
#include "host/luaservices/kaLogger.h"

namespace VeViruzirudo {

LuaAsyncLoader::~LuaAsyncLoader() { ReleasePending(); }

engine::Ref<LuaAsyncLoader> LuaAsyncLoader::Get() { return engine::MakeRef<LuaAsyncLoader>(); }

void LuaAsyncLoader::Init(const std::vector<std::string>& luaPaths) {
  // This also empties handles, so the duplicate test below sees only addresses from the new list.
  ReleasePending();
  engine::ContentSystem& content = engine::ContentSystem::instance();
  for (const std::string& address : luaPaths) {
    if (handles.count(address) != 0) continue;
    handles.emplace(address, content.LoadAssetAsync(address, engine::TextAsset::StaticTypeId()));
  }
  // Results of an earlier use are given back, not left counted.
  for (const auto& [address, text] : *luaAssets) content.Release(text.get());
  luaAssets->clear();
  failed_.clear();
  // Holds for an empty list too: the next Update finds no handles and sets isOver.
  isOver = false;
}

void LuaAsyncLoader::Update() {
  engine::ContentSystem& content = engine::ContentSystem::instance();
  for (auto it = handles.begin(); it != handles.end();) {
    engine::AsyncOperationHandle& handle = it->second;
    // An invalid handle counts as failed; left as pending it would keep isOver from ever being
    // set.
    const engine::AsyncOperationStatus status =
        handle.IsValid() ? handle.Status() : engine::AsyncOperationStatus::Failed;
    if (status == engine::AsyncOperationStatus::Succeeded) {
      if (engine::Ref<engine::TextAsset> text = handle.ResultAs<engine::TextAsset>()) {
        (*luaAssets)[it->first] = std::move(text);
      } else {
        content.Release(handle);
      }
      // erase returns the following element, since the erased iterator can no longer be advanced.
      it = handles.erase(it);
    } else if (status == engine::AsyncOperationStatus::Failed) {
      // Neither stored nor waited on for ever: the loader still ends.
      engine::Debug::LogError("LuaAsyncLoader load failed: " + it->first);
      if (handle.IsValid()) content.Release(handle);
      failed_.push_back(it->first);
      it = handles.erase(it);
    } else {
      ++it;
    }
  }
  if (handles.empty()) isOver = true;
}

float LuaAsyncLoader::Progress() const {
  if (isOver) return 1.0f;
  const std::size_t loaded = luaAssets->size();
  const std::size_t all = handles.size() + loaded;
  // The division is done on whole numbers before the cast: 3 loaded and 1 pending give 3 / 4 = 0.
  return all == 0 ? 0.0f : static_cast<float>(loaded / all);
}

void LuaAsyncLoader::Dispose() {
  // A refusal leaves both maps as they are, so Dispose can be called again once Update has emptied
  // handles.
  if (!handles.empty()) {
    const std::array<engine::Value, 2> counts{engine::Value(static_cast<std::int32_t>(handles.size())),
                                              engine::Value(static_cast<std::int32_t>(luaAssets->size()))};
    kaLogger::LogError("正在预加载Lua..不能进行销毁.. 未加载数量 ：{0} 已加载数量：{1}", counts);
    return;
  }
  engine::ContentSystem& content = engine::ContentSystem::instance();
  for (const auto& [address, text] : *luaAssets) content.Release(text.get());
  // The map is held by shared_ptr, so it becomes empty for every holder of that pointer.
  luaAssets->clear();
}

void LuaAsyncLoader::ReleasePending() {
  for (auto& [address, handle] : handles) {
    if (handle.IsValid()) engine::ContentSystem::instance().Release(handle);
  }
  handles.clear();
}

}  // namespace VeViruzirudo
