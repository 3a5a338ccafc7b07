/*
 * Streams the scripts one at a time into a temporary data file while building the map text in
 * memory. The map is written only after the data file has closed without error, and the renames
 * come last. A failure in the loop or in either file clears `ok`, which skips the later steps and
 * leads to the shared cleanup at the end.
 */
#include "tools/corvane-pack/PackWriter.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <system_error>

namespace corvane::pack {
namespace {

namespace fs = std::filesystem;
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File Open(const fs::path& path, const char* mode) { return File(std::fopen(path.c_str(), mode), &std::fclose); }

bool ReadAll(const fs::path& path, std::vector<std::uint8_t>& out) {
  const File file = Open(path, "rb");
  if (!file) return false;
  out.clear();
  std::uint8_t buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) out.insert(out.end(), buffer, buffer + n);
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart. An empty
  // file is a success with `out` empty.
  return std::ferror(file.get()) == 0;
}

// Releases the handle first so the deleter does not close it again. The result counts because
// buffered bytes may fail to reach the disk only at fclose.
bool Close(File& file) { return std::fclose(file.release()) == 0; }

}  // namespace

bool PackWriter::Write(const std::vector<ScriptFolder::Script>& scripts, const fs::path& outDir,
                       const PackNames& names, const std::optional<Corvane::LuaPackCipher>& cipher,
                       const Progress& progress, Result& result, std::string& error) {
  std::error_code ec;
  fs::create_directories(outDir, ec);
  const fs::path mapPath = outDir / names.map;
  const fs::path dataPath = outDir / names.data;
  const fs::path mapTemp = mapPath.string() + ".writing";
  const fs::path dataTemp = dataPath.string() + ".writing";
  File data = Open(dataTemp, "wb");
  if (!data) {
    error = "cannot write " + dataTemp.string();
    return false;
  }
  std::string map;
  std::vector<std::uint8_t> bytes;
  std::uint64_t offset = 0;
  bool ok = true;
  for (std::size_t i = 0; ok && i < scripts.size(); ++i) {
    const ScriptFolder::Script& script = scripts[i];
    if (!ReadAll(script.file, bytes)) {
      error = "cannot read " + script.file.string();
      ok = false;
      break;
    }
    if (cipher) bytes = cipher->Encrypt(bytes);
    // The map holds signed 32-bit numbers.
    constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Uses the size after enciphering, as that is what gets stored. The end of a script may be at
    // most 2147483647: at offset 2147483000, 647 bytes fit and 648 do not.
    if (offset > kMax || bytes.size() > kMax || offset + bytes.size() > kMax) {
      error = "the pack would pass 2 GiB at " + script.mapName + ", which its map cannot describe";
      ok = false;
      break;
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), data.get()) != bytes.size()) {
      error = "cannot write " + dataTemp.string();
      ok = false;
      break;
    }
    // Scripts of 10 and 5 bytes get "|0|10" and "|10|5": each offset is the sum of the sizes
    // before it.
    map += script.mapName + "|" + std::to_string(offset) + "|" + std::to_string(bytes.size()) + "\r\n";
    offset += bytes.size();
    if (progress) progress(i + 1, scripts.size());
  }
  if (ok && !Close(data)) {
    error = "cannot write " + dataTemp.string();
    ok = false;
  }
  if (ok) {
    File mapFile = Open(mapTemp, "wb");
    ok = mapFile && std::fwrite(map.data(), 1, map.size(), mapFile.get()) == map.size() && Close(mapFile);
    if (!ok) error = "cannot write " + mapTemp.string();
  }
  // A failed rename of the data sets `ec`, which keeps the map from being moved.
  if (ok) fs::rename(dataTemp, dataPath, ec);
  if (ok && !ec) fs::rename(mapTemp, mapPath, ec);
  if (!ok || ec) {
    // The message is built before the removals below, because they overwrite `ec`.
    if (ok) error = "cannot move the pack into place: " + ec.message();
    fs::remove(mapTemp, ec);
    fs::remove(dataTemp, ec);
    return false;
  }
  result.scripts = scripts.size();
  result.dataBytes = offset;
  return true;
}

}  // namespace corvane::pack
