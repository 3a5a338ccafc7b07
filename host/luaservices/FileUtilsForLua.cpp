/*
 * Gives scripts one shared object for finding, reading, writing and moving files. Lookups by name
 * walk the ordered list of search paths, where the first hit wins, so the order in which paths are
 * added decides which of two equally named files is found. The other calls take a path as given
 * and do not consult that list. Disk queries use the error_code overloads, so a failed query comes
 * back as false instead of as an exception. Digests, moves and text writes are passed on to
 * KaFileUtil.
 */
#include "host/luaservices/FileUtilsForLua.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Screen.h"
#include "engine/io/File.h"
#include "engine/render/Texture2D.h"
#include "host/luaservices/KaFileUtil.h"

namespace fs = std::filesystem;

namespace {
fs::path PathOf(std::string_view p) { return fs::path(std::string(p)); }
}  // namespace

engine::Ref<FileUtilsForLua>& FileUtilsForLua::instance() {
  static engine::Ref<FileUtilsForLua> value;
  return value;
}

// Creates the object on first use and again after Reset(), when it starts with an empty search
// list. The static Ref holds the object, so callers get a plain pointer.
FileUtilsForLua* FileUtilsForLua::getInstance() {
  if (!instance()) instance() = engine::MakeRef<FileUtilsForLua>();
  return instance().get();
}

void FileUtilsForLua::Reset() { instance() = nullptr; }

bool FileUtilsForLua::addSearchPath(std::string_view path, bool front) {
  if (std::find(searchPaths.begin(), searchPaths.end(), path) != searchPaths.end()) return true;
  // Position sets priority: with "a/" in the list, adding "b/" at the front makes
  // fullPathForFilename try "b/" first.
  searchPaths.insert(front ? searchPaths.begin() : searchPaths.end(), std::string(path));
  return true;
}

bool FileUtilsForLua::removeSearchPath(std::string_view path) {
  const auto found = std::find(searchPaths.begin(), searchPaths.end(), path);
  if (found == searchPaths.end()) return false;
  searchPaths.erase(found);
  return true;
}

std::string FileUtilsForLua::getSearchPathIndex(int index) const {
  // With two paths, 0 and 1 are valid, while -1 and 2 give "".
  if (index < 0 || static_cast<std::size_t>(index) >= searchPaths.size()) return "";
  return searchPaths[static_cast<std::size_t>(index)];
}

void FileUtilsForLua::cleanSearchPath(std::string_view /*path*/) { searchPaths.clear(); }

std::string FileUtilsForLua::fullPathForFilename(std::string_view fileName) const {
  for (std::size_t i = 0; i < searchPaths.size(); ++i) {
    // Joined without a separator, so a search path has to end in "/": "assets/" + "a.lua" gives
    // "assets/a.lua", but "assets" gives "assetsa.lua".
    const std::string candidate = searchPaths[i] + std::string(fileName);
    engine::Debug::LogError(std::to_string(i) + "==============" + candidate);
    if (engine::File::Exists(candidate)) return candidate;
  }
  return "";
}

std::string FileUtilsForLua::getWritablePath() const { return engine::Application::persistentDataPath() + "/"; }

// Looks at the text only, not at the disk: "assets/ui/a.png" passes, "ui/a.png" does not.
bool FileUtilsForLua::isAbsolutePath(std::string_view filePath) const {
  return filePath.starts_with("/") || filePath.starts_with("assets/");
}

bool FileUtilsForLua::createDirectory(std::string_view path) {
  std::error_code ec;
  // create_directories answers false when there was nothing to create, so an existing folder is
  // answered here first.
  if (fs::is_directory(PathOf(path), ec)) return true;
  return fs::create_directories(PathOf(path), ec);
}

bool FileUtilsForLua::isFileExist(std::string_view path) const {
  std::error_code ec;
  return fs::is_regular_file(PathOf(path), ec);
}

bool FileUtilsForLua::isDirectoryExist(std::string_view path) const {
  std::error_code ec;
  return fs::is_directory(PathOf(path), ec);
}

bool FileUtilsForLua::removeFile(std::string_view path) {
  std::error_code ec;
  return isFileExist(path) && fs::remove(PathOf(path), ec);
}

bool FileUtilsForLua::removeDirectory(std::string_view path) {
  std::error_code ec;
  // The checks run left to right and stop at the first failure, so a plain file or a folder with
  // contents is left alone.
  return isDirectoryExist(path) && fs::is_empty(PathOf(path), ec) && fs::remove(PathOf(path), ec);
}

std::string FileUtilsForLua::getStringFromFile(std::string_view filePath) const {
  std::vector<std::uint8_t> bytes;
  if (!engine::File::TryReadAllBytes(PathOf(filePath), bytes)) return "";
  // Bytes are copied unchanged, zero bytes included. An empty file also gives "", so the result
  // alone does not show whether the file exists.
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> FileUtilsForLua::readFile(std::string_view filePath) const {
  std::vector<std::uint8_t> bytes;
  engine::File::TryReadAllBytes(PathOf(filePath), bytes);
  return bytes;
}

bool FileUtilsForLua::saveNativeFile(std::span<const std::uint8_t> bytes, std::string_view path) {
  return engine::File::WriteAllBytes(PathOf(path), bytes);
}

bool FileUtilsForLua::writeFile(std::string_view path, std::string_view data) {
  // Unlike saveNativeFile, this route deletes an existing file before writing.
  return KaFileUtil::WriteFile(path, data);
}

engine::Ref<engine::Texture2D> FileUtilsForLua::getNativeFile(std::string_view path) const {
  std::vector<std::uint8_t> bytes;
  if (!engine::File::TryReadAllBytes(PathOf(path), bytes)) return nullptr;
  // Made screen-sized; decoding then takes the image's own size.
  auto texture = engine::MakeRef<engine::Texture2D>(engine::Screen::width(), engine::Screen::height());
  // Data that cannot be decoded gives no texture, the same answer as an unreadable file.
  if (!texture->LoadImage(bytes)) return nullptr;
  return texture;
}

std::string FileUtilsForLua::md5(std::string_view text) const { return KaFileUtil::md5(text); }
std::string FileUtilsForLua::md5file(std::string_view path) const { return KaFileUtil::md5file(path); }
bool FileUtilsForLua::moveFile(std::string_view from, std::string_view to) { return KaFileUtil::MoveFile(from, to); }
bool FileUtilsForLua::moveFolder(std::string_view from, std::string_view to) {
  return KaFileUtil::MoveFolder(from, to);
}
