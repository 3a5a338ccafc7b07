#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "host/assets/LuaAsyncLoader.h"
#include "host/assets/LuaDateAsyncLoader.h"
#include "host/luahost/ILuaScriptSource.h"
#include "host/luahost/LuaDictionary.h"

namespace VeViruzirudo {

class AddressablesManager;

// The asset manager's Lua side: the Lua cache, the text assets of the
// single-file loader, the two Lua loaders, and the script source the Lua
// host reads from. The manager advances it once per frame.
class AddressablesLuaCache final : public Corvane::ILuaScriptSource {
 public:
  using TextAssets = LuaAsyncLoader::TextAssets;

  explicit AddressablesLuaCache(AddressablesManager& owner);
  ~AddressablesLuaCache() override;

  // --- the scripts' operations ---
  engine::Ref<LuaDateAsyncLoader> LoadLuaUpdateLoader();
  engine::Ref<LuaDateAsyncLoader> LoadSmallPacks();
  engine::Ref<LuaDateAsyncLoader> LoadFullPack();
  engine::Ref<LuaAsyncLoader> LoadLuaAsync(const std::vector<std::string>& luaPaths);
  void ReleaseLuas();
  // The pack loader's step, then the single-file loader's step.
  void Update();
  // The manager goes: running loads are given back and waiters end "not read".
  void Shutdown();

  // --- Corvane::ILuaScriptSource ---
  void LoadLuaUpdateData() override { LoadLuaUpdateLoader(); }
  bool IsMinLuaData() override;
  engine::Ref<Corvane::LuaPackOperation> ReadBuiltInPacks() override;
  engine::Ref<Corvane::LuaPackOperation> LoadLuaDataAsync() override;
  engine::Ref<Corvane::LuaPackOperation> LoadLuaDataAsyncByOld() override;
  std::size_t LuaCacheCount() const override { return luaCaching ? luaCaching->size() : 0; }
  std::optional<std::vector<std::uint8_t>> GetLuaCache(std::string_view luapath) override;

  // None until a loader or the built-in read made one.
  std::shared_ptr<Corvane::LuaDictionary> luaCaching;
  std::shared_ptr<TextAssets> luaTextCaching;
  engine::Ref<LuaAsyncLoader> luaAsyncLoader;
  engine::Ref<LuaDateAsyncLoader> luaDataLoader;

 private:
  struct Waiter {
    engine::Ref<Corvane::LuaPackOperation> operation;
    engine::Ref<LuaDateAsyncLoader> loader;
  };

  engine::Ref<Corvane::LuaPackOperation> Track(engine::Ref<LuaDateAsyncLoader> loader);
  void StepPackLoader();
  void StepSingleFileLoader();
  void FinishWaiters();
  // A replaced pack loader's load is given back, its dictionary kept (it may be the cache).
  void Replace(engine::Ref<LuaDateAsyncLoader> loader);
  engine::Routine BuiltInRead(engine::Ref<Corvane::LuaPackOperation> operation);

  AddressablesManager& owner_;
  std::vector<Waiter> waiters_;
  // The loader and start whose dictionary the cache took last.
  engine::Ref<LuaDateAsyncLoader> adopted_;
  std::uint32_t adoptedStart_ = 0;
};

}  // namespace VeViruzirudo
