#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/TextAsset.h"
#include "host/assets/ResourceAsyncOperation.h"

namespace VeViruzirudo {

// The single-file loader: one text-asset load per address, each result
// kept under its address until the loader is disposed of. A load that
// fails is logged with its address, given back and counted done, so the
// loader always ends.
class LuaAsyncLoader : public ResourceAsyncOperation {
  ENGINE_OBJECT(LuaAsyncLoader, ResourceAsyncOperation)

 public:
  using TextAssets = std::unordered_map<std::string, engine::Ref<engine::TextAsset>>;

  LuaAsyncLoader() = default;
  ~LuaAsyncLoader() override;

  static engine::Ref<LuaAsyncLoader> Get();

  // Starts the loads (an address listed twice loads once).
  void Init(const std::vector<std::string>& luaPaths);
  void Update() override;
  bool IsDone() const override { return isOver; }
  // 1 when done; otherwise loaded / (pending + loaded) as a whole number.
  float Progress() const override;
  // Refused (logged) while loads are pending; otherwise gives every loaded
  // asset back and empties the dictionary.
  void Dispose() override;

  std::size_t PendingCount() const noexcept { return handles.size(); }
  std::size_t FailedCount() const noexcept { return failed_.size(); }
  const std::vector<std::string>& Failed() const noexcept { return failed_; }

  bool isOver = false;
  std::map<std::string, engine::AsyncOperationHandle> handles;
  std::shared_ptr<TextAssets> luaAssets = std::make_shared<TextAssets>();

 private:
  void ReleasePending();

  std::vector<std::string> failed_;
};

}  // namespace VeViruzirudo
