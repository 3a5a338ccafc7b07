#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane::content {

// A content project (docs/formats.md, "Content projects"): groups of assets
// with addresses and labels; each group becomes one bundle, local (shipped
// in the package) or remote (served by the update server).
struct ContentProject {
  struct Asset {
    std::string path;     // file under the project folder; also its entry name in the bundle
    std::string address;  // default: path
    std::string type;     // default: from the extension
    std::vector<std::string> labels;
    std::string options;  // sprite options ("ppu=128;pivot=0.5,0")
  };
  struct Group {
    std::string name;
    bool remote = true;
    std::vector<Asset> assets;
  };

  std::string folder;  // where asset paths start
  std::string name;
  std::string remoteLoadPath = "{RemoteLoadPath}";
  std::string localLoadPath = "{StreamingAssets}/bundles";
  std::vector<Group> groups;
  // Seconds of silence after which the game gives a transfer up (written into
  // the runtime settings); 0: never. A stalled answer otherwise hangs forever.
  static constexpr int kDefaultWebRequestTimeout = 30;
  static constexpr int kMaxWebRequestTimeout = 86400;
  int webRequestTimeout = kDefaultWebRequestTimeout;

  // Reads `<file>`; false with "content.json: groups[0].assets[2].path: ..." style reasons.
  static bool Load(const std::string& file, ContentProject& out, std::string& error);
  // Type from the file name: images "Sprite", "*.scene.json" "Scene",
  // "*.prefab.json" "GameObject", "*.mat.json" "Material",
  // "*.spriteatlas.json" "SpriteAtlas", ".wav"/".ogg" "AudioClip",
  // "*.anim.json" "AnimationClip", "*.controller.json" "AnimatorController",
  // "*.overrideController.json" "AnimatorOverrideController", else "TextAsset".
  static std::string TypeFor(const std::string& path);

  // The file a project path names, or nothing when the path leaves the
  // project folder: lexically ("..", absolute) or through a symbolic link
  // whose real target lies outside the folder's real path. Links that stay
  // inside are fine. A path naming no file yet resolves lexically, so the
  // reader reports it as missing.
  std::optional<std::string> Resolve(const std::string& path) const;
};

}  // namespace corvane::content
