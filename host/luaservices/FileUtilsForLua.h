#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {
class Texture2D;
}

// File access for Lua: search paths and the writable folder (singleton).
class FileUtilsForLua : public engine::Object {
  ENGINE_OBJECT(FileUtilsForLua, engine::Object)

 public:
  static FileUtilsForLua* getInstance();
  // Forgets the singleton (tests, host restart).
  static void Reset();

  std::string defaultResRootPath = "assets/";
  std::vector<std::string> searchPaths;

  // Adds at the front or the back unless present; always true.
  bool addSearchPath(std::string_view path, bool front);
  // True when it was present.
  bool removeSearchPath(std::string_view path);
  // "" outside the list.
  std::string getSearchPathIndex(int index) const;
  // Empties the list; the argument is ignored.
  void cleanSearchPath(std::string_view path);
  // The first search path + fileName that exists, else "". Each candidate
  // is logged as an error line ("<index>==============<candidate>").
  std::string fullPathForFilename(std::string_view fileName) const;

  // Persistent data path + "/".
  std::string getWritablePath() const;
  // Starts with "/" or "assets/".
  bool isAbsolutePath(std::string_view filePath) const;
  bool createDirectory(std::string_view path);
  bool isFileExist(std::string_view path) const;
  bool isDirectoryExist(std::string_view path) const;
  bool removeFile(std::string_view path);
  // Empty folders only.
  bool removeDirectory(std::string_view path);

  // "" when missing (text is taken as UTF-8, the platform default here).
  std::string getStringFromFile(std::string_view filePath) const;
  std::vector<std::uint8_t> readFile(std::string_view filePath) const;
  bool saveNativeFile(std::span<const std::uint8_t> bytes, std::string_view path);
  bool writeFile(std::string_view path, std::string_view data);
  // The file's image decoded into a new texture, or none.
  engine::Ref<engine::Texture2D> getNativeFile(std::string_view path) const;

  std::string md5(std::string_view text) const;
  std::string md5file(std::string_view path) const;
  bool moveFile(std::string_view from, std::string_view to);
  bool moveFolder(std::string_view from, std::string_view to);

 private:
  static engine::Ref<FileUtilsForLua>& instance();
};
