/*
 * Turns the entries of an opened pair into files in two passes: the first maps each name to a
 * target path, the second writes the bytes. Keeping the passes apart means a refused name is found
 * while the disk is still untouched. A write that fails in the second pass leaves the files
 * written before it.
 */
#include "tools/corvane-pack/PackExtractor.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "engine/content/SafeFileName.h"

namespace corvane::pack {
namespace {

namespace fs = std::filesystem;

// The relative file path for a map name, or empty when it could leave the folder.
fs::path SafeRelative(std::string name, bool stripBytes) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  // Drops the 6 characters of ".bytes", so "game\main.lua.bytes" ends up as game/main.lua.
  if (stripBytes && name.ends_with(".bytes")) name.resize(name.size() - 6);
  fs::path out;
  std::size_t start = 0;
  // The bound is <= so that a trailing slash still yields a last, empty segment to check: "a/"
  // gives "a" and then "".
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string segment = name.substr(start, slash - start);
    if (!engine::IsSafeFileName(segment)) return {};
    out /= segment;
    start = slash + 1;
  }
  return out;
}

}  // namespace

std::optional<std::size_t> PackExtractor::Extract(const PackPair& pair, const fs::path& outDir,
                                                  const Corvane::LuaPackCipher* cipher, std::string& error) {
  std::vector<fs::path> targets;
  for (const Corvane::LuaPackMap::Entry& entry : pair.entries()) {
    fs::path relative = SafeRelative(std::string(entry.name), cipher != nullptr);
    if (relative.empty()) {
      error = "line " + std::to_string(entry.line) + ": the name " + std::string(entry.name) +
              " would leave the output folder";
      return std::nullopt;
    }
    targets.push_back(outDir / relative);
  }
  std::size_t written = 0;
  // targets[i] belongs to entries()[i]; the first pass adds one target per entry in the same
  // order.
  for (std::size_t i = 0; i < targets.size(); ++i) {
    std::vector<std::uint8_t> bytes = pair.Bytes(pair.entries()[i]);
    if (cipher != nullptr) bytes = cipher->Decrypt(bytes);
    std::error_code ec;
    fs::create_directories(targets[i].parent_path(), ec);
    std::ofstream out(targets[i], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A folder that could not be created or a file that did not open also shows up here, as the
    // stream is then already failed.
    if (!out.flush()) {
      error = "cannot write " + targets[i].string();
      return std::nullopt;
    }
    ++written;
  }
  return written;
}

}  // namespace corvane::pack
