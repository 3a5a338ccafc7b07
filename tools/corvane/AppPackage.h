#pragma once

#include <string>
#include <vector>

namespace corvane {

// An app package folder:
//   package.json      identity and the built-in scene list (docs/corvane.md)
//   Resources/        built-in resources loaded by name
//   StreamingAssets/  files shipped as they are (script packs, images, bundles)
//   Scenes/           built-in scenes, one "<name>.json" each
class AppPackage {
 public:
  static constexpr int kDefaultLuaMemoryLimitMB = 1024;

  // Reads the package at `folder`; false with `error` set when it is not one.
  bool Open(const std::string& folder, std::string& error);

  const std::string& root() const { return root_; }
  std::string resourcesPath() const { return root_ + "/Resources"; }
  std::string streamingAssetsPath() const { return root_ + "/StreamingAssets"; }
  std::string scenesPath() const { return root_ + "/Scenes"; }

  const std::string& productName() const { return productName_; }
  const std::string& companyName() const { return companyName_; }
  const std::string& identifier() const { return identifier_; }
  const std::string& version() const { return version_; }
  // Built-in scenes in build order; the first one opens at start.
  const std::vector<std::string>& scenes() const { return scenes_; }
  // Frames per second until the game sets its own; -1 leaves the default.
  int targetFrameRate() const { return targetFrameRate_; }
  // The most memory the game's Lua state may hold ("luaMemoryLimitMB",
  // MiB; 0 means no limit). Past it the scripts get "not enough memory".
  int luaMemoryLimitMB() const { return luaMemoryLimitMB_; }
  // Extra layer names by index (8..31).
  const std::vector<std::pair<int, std::string>>& layers() const { return layers_; }
  const std::vector<std::string>& tags() const { return tags_; }
  // The content key's PEM text ("contentPublicKey", a file inside the
  // package); empty when the package names none and takes unsigned content.
  const std::string& contentPublicKey() const { return contentPublicKey_; }
  // "debugMode": the game reads loose script files (StreamingAssets/Lua)
  // instead of its script packs; false, a release run, unless set.
  bool debugMode() const { return debugMode_; }

 private:
  bool ReadManifest(const std::string& path, std::string& error);
  bool CheckScenes(std::string& error) const;
  bool CheckIdentifier(std::string& error) const;
  bool ReadContentKey(const std::string& path, std::string& error);

  std::string root_;
  std::string productName_;
  std::string companyName_;
  std::string identifier_;
  std::string version_ = "1.0.0";
  std::vector<std::string> scenes_;
  int targetFrameRate_ = -1;
  int luaMemoryLimitMB_ = kDefaultLuaMemoryLimitMB;
  std::vector<std::pair<int, std::string>> layers_;
  std::vector<std::string> tags_;
  std::string contentPublicKey_;
  bool debugMode_ = false;
};

}  // namespace corvane
