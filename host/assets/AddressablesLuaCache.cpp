/*
 * Holds the dictionary of Lua scripts that the Lua host reads by name, and runs the loads that
 * fill it. The pack loader is polled by Update and its dictionary becomes the cache when a start
 * succeeds, while the built-in read runs as a routine on the owner and swaps in its own
 * dictionary. Single files go through a separate loader into luaTextCaching. Operations given to
 * the Lua host are waiters tied to one pack loader, and they end when that loader is done,
 * replaced or released.
 */
#include "host/assets/AddressablesLuaCache.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/LocalUrl.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRequestAsyncOperation.h"
#include "host/assets/AddressablesManager.h"
#include "host/boot/KaConfig.h"
#include "host/luahost/LuaPackNames.h"
#include "host/luahost/LuaPackOperation.h"
#include "host/luahost/LuaPackReader.h"
#include "host/luahost/LuaScriptName.h"

namespace VeViruzirudo {

AddressablesLuaCache::AddressablesLuaCache(AddressablesManager& owner) : owner_(owner) {}

AddressablesLuaCache::~AddressablesLuaCache() {
  // An operation can outlive this object, so those still open end as not read instead of leaving
  // their holders waiting.
  for (Waiter& waiter : waiters_) waiter.operation->Finish(false);
}

// --- the scripts' operations ---

engine::Ref<LuaDateAsyncLoader> AddressablesLuaCache::LoadLuaUpdateLoader() {
  if (!luaDataLoader) luaDataLoader = LuaDateAsyncLoader::Get();
  luaDataLoader->addUpdateLuaFile();
  // Shared before the load is done, unlike the other pack loads: lookups work on the loader's
  // dictionary from here on, whatever it holds so far.
  luaCaching = luaDataLoader->dictionary();
  return luaDataLoader;
}

engine::Ref<LuaDateAsyncLoader> AddressablesLuaCache::LoadSmallPacks() {
  if (!luaDataLoader) luaDataLoader = LuaDateAsyncLoader::Get();
  // The current loader is kept, so waiters already tied to it stay valid; the cache changes only
  // when StepPackLoader sees this start succeed.
  luaDataLoader->InitMin();
  return luaDataLoader;
}

engine::Ref<LuaDateAsyncLoader> AddressablesLuaCache::LoadFullPack() {
  // A fresh dictionary: the cache holds only the full pack once it is read.
  Replace(LuaDateAsyncLoader::Get());
  luaDataLoader->InitNormal();
  return luaDataLoader;
}

void AddressablesLuaCache::Replace(engine::Ref<LuaDateAsyncLoader> loader) {
  // Only the handles are given back here. Waiters tied to the old loader no longer match
  // luaDataLoader, and the next FinishWaiters ends them as not read.
  if (luaDataLoader) {
    if (luaDataLoader->normalhandles.IsValid()) luaDataLoader->normalhandles.Release();
    if (luaDataLoader->minhandles.IsValid()) luaDataLoader->minhandles.Release();
  }
  luaDataLoader = std::move(loader);
}

engine::Ref<LuaAsyncLoader> AddressablesLuaCache::LoadLuaAsync(const std::vector<std::string>& luaPaths) {
  luaAsyncLoader = LuaAsyncLoader::Get();
  // luaTextCaching keeps the earlier texts until this loader is done.
  luaAsyncLoader->Init(luaPaths);
  return luaAsyncLoader;
}

void AddressablesLuaCache::ReleaseLuas() {
  // The Lua cache is the gate for the whole release: while it is null, the call logs and both
  // loaders stay as they are.
  if (!luaCaching) {
    engine::Debug::LogError("lua cache is null, can not release!");
    return;
  }
  if (luaAsyncLoader) {
    luaAsyncLoader->Dispose();
    // A loader that still loads refuses to go (logged) and is kept, so its loads are not lost.
    if (luaAsyncLoader->PendingCount() == 0) {
      luaAsyncLoader.Reset();
      luaTextCaching.reset();
    }
  }
  if (luaDataLoader) luaDataLoader->Dispose();
  luaDataLoader.Reset();
  luaCaching.reset();
  // luaDataLoader is null by now, so no waiter matches it and all of them end as not read.
  FinishWaiters();
}

void AddressablesLuaCache::Shutdown() {
  // Leaves luaDataLoader null as well, which is what makes FinishWaiters below close every waiter.
  Replace(nullptr);
  // Dispose refuses (and logs) while loads run; dropping it gives those back instead.
  if (luaAsyncLoader && luaAsyncLoader->PendingCount() == 0) luaAsyncLoader->Dispose();
  luaAsyncLoader.Reset();
  adopted_.Reset();
  FinishWaiters();
}

// --- the frame ---

void AddressablesLuaCache::Update() {
  StepPackLoader();
  StepSingleFileLoader();
}

void AddressablesLuaCache::StepPackLoader() {
  if (luaDataLoader) {
    luaDataLoader->Update();
    // Taken once per finished start; a load that read nothing leaves the cache as it was.
    if (luaDataLoader->IsDone() && (luaDataLoader != adopted_ || luaDataLoader->starts() != adoptedStart_)) {
      adopted_ = luaDataLoader;
      adoptedStart_ = luaDataLoader->starts();
      if (luaDataLoader->succeeded()) luaCaching = luaDataLoader->dictionary();
    }
  }
  FinishWaiters();
}

void AddressablesLuaCache::StepSingleFileLoader() {
  if (!luaAsyncLoader) return;
  luaAsyncLoader->Update();
  // Repeated each frame while the finished loader is held. ReleaseLuas therefore drops the loader
  // together with the text cache; otherwise the next step would bring the texts back.
  if (luaAsyncLoader->IsDone()) luaTextCaching = luaAsyncLoader->luaAssets;
}

void AddressablesLuaCache::FinishWaiters() {
  std::erase_if(waiters_, [this](Waiter& waiter) {
    // A loader that was replaced or released will never finish for this waiter.
    if (waiter.loader != luaDataLoader) {
      waiter.operation->Finish(false);
      return true;
    }
    // Tested after the loader comparison, so a load that finished but was replaced still counts as
    // not read.
    if (!waiter.loader->IsDone()) return false;
    waiter.operation->Finish(waiter.loader->succeeded());
    return true;
  });
}

// --- the Lua host's script source ---

bool AddressablesLuaCache::IsMinLuaData() { return owner_.IsArm64(); }

engine::Ref<Corvane::LuaPackOperation> AddressablesLuaCache::Track(engine::Ref<LuaDateAsyncLoader> loader) {
  engine::Ref<Corvane::LuaPackOperation> operation = engine::MakeRef<Corvane::LuaPackOperation>();
  waiters_.push_back({operation, std::move(loader)});
  return operation;
}

engine::Ref<Corvane::LuaPackOperation> AddressablesLuaCache::LoadLuaDataAsync() { return Track(LoadSmallPacks()); }

engine::Ref<Corvane::LuaPackOperation> AddressablesLuaCache::LoadLuaDataAsyncByOld() {
  return Track(LoadFullPack());
}

std::optional<std::vector<std::uint8_t>> AddressablesLuaCache::GetLuaCache(std::string_view luapath) {
  if (!luaCaching) {
    engine::Debug::LogError("lua cache is null, please preload lua first!");
    return std::nullopt;
  }
  // The dictionary is searched by the name LookupName makes of the path, not by the path itself,
  // and the log below shows that name.
  const std::string name = Corvane::LuaScriptName::LookupName(luapath);
  const auto found = luaCaching->find(name);
  if (found == luaCaching->end()) {
    engine::Debug::LogError("can't found  " + name + " in luaCache");
    return std::nullopt;
  }
  // The caller gets its own bytes, so a later swap of the dictionary does not affect them.
  return found->second;
}

engine::Ref<Corvane::LuaPackOperation> AddressablesLuaCache::ReadBuiltInPacks() {
  engine::Ref<Corvane::LuaPackOperation> operation = engine::MakeRef<Corvane::LuaPackOperation>();
  owner_.StartRoutine(BuiltInRead(operation));
  return operation;
}

namespace {

bool Failed(const engine::WebRequest& request) { return request.isHttpError() || request.isNetworkError(); }

engine::Ref<engine::WebRequest> PackageFile(const std::string& name) {
  engine::Ref<engine::WebRequest> request = engine::WebRequest::Get(engine::LocalUrl::JarAssetsPrefix() + name);
  request->SendWebRequest();
  return request;
}

}  // namespace

engine::Routine AddressablesLuaCache::BuiltInRead(engine::Ref<Corvane::LuaPackOperation> operation) {
  const Corvane::LuaPackFileNames names = Corvane::LuaPackNames::Full(Corvane::KaConfig::getLuaExtName());
  engine::Ref<engine::WebRequest> map = PackageFile(names.map);
  if (!map->isDone()) co_await *map->SendWebRequest();
  engine::Debug::Log("getTestLua  luaMap" + map->error());
  std::optional<std::string> mapText;
  // A failed map request does not end the routine: mapText stays empty and the reader is given no
  // map. A failed data request ends it below.
  if (!Failed(*map)) {
    mapText = map->downloadHandler()->text();
    engine::Debug::Log("getTestLua luaMap Length" + std::to_string(AddressablesManager::SplitLines(*mapText).size()));
  }

  engine::Ref<engine::WebRequest> data = PackageFile(names.data);
  if (!data->isDone()) co_await *data->SendWebRequest();
  engine::Debug::Log("getTestLua  luaData" + data->error());
  if (Failed(*data)) {
    operation->Finish(false);
    co_return;
  }
  // A view into the download handler's bytes, so the data request must stay alive until the reader
  // has returned.
  const std::span<const std::uint8_t> bytes = data->downloadHandler()->data();
  engine::Debug::Log("getTestLua  luaData Length" + std::to_string(bytes.size()));
  // Read aside: a pair that is refused (a map that did not come, a cut data
  // file) leaves the cache as it was and starts nothing.
  auto fresh = std::make_shared<Corvane::LuaDictionary>();
  const Corvane::LuaPackReport report = Corvane::LuaPackReader::Read(
      mapText ? std::optional<std::string_view>(*mapText) : std::nullopt, bytes, *fresh);
  report.Log(names.map + " (application package)");
  if (!report.ok) {
    operation->Finish(false);
    co_return;
  }
  // Swapped in whole after the report said ok. A pack load that succeeds later replaces this
  // dictionary in StepPackLoader.
  luaCaching = std::move(fresh);
  engine::Debug::Log("AddressablesManager.Instance.luaCaching" + std::to_string(luaCaching->size()));
  operation->Finish(true);
}

}  // namespace VeViruzirudo
