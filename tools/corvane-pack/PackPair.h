#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/luahost/LuaDictionary.h"
#include "host/luahost/LuaPackMap.h"
#include "host/luahost/LuaPackReport.h"

namespace corvane::pack {

// A map/data pair read back the way the host reads it (LuaPackReader), with
// the map's own names kept for listing and extracting.
class PackPair {
 public:
  // Null with `error` when a half is missing. A pair the host would refuse
  // comes back with `error` set and report().ok false, for its bad lines.
  static std::unique_ptr<PackPair> Open(const std::filesystem::path& map, const std::filesystem::path& data,
                                        std::string& error);

  // The entries the host keeps: inside the data, first of their name, in map order.
  const std::vector<Corvane::LuaPackMap::Entry>& entries() const noexcept { return entries_; }
  const Corvane::LuaPackReport& report() const noexcept { return report_; }
  const std::vector<std::uint8_t>& data() const noexcept { return data_; }
  // The bytes of `entry` as stored.
  std::vector<std::uint8_t> Bytes(const Corvane::LuaPackMap::Entry& entry) const;

 private:
  PackPair() = default;

  std::string mapText_;
  std::vector<std::uint8_t> data_;
  Corvane::LuaPackReport report_;
  std::vector<Corvane::LuaPackMap::Entry> entries_;  // views into mapText_
};

}  // namespace corvane::pack
