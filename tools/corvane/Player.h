#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/corvane/AppPackage.h"
#include "tools/corvane/DeviceProfile.h"

namespace engine {
class AssetResolver;
class ISceneSource;
namespace gl {
class HeadlessGraphics;
}
}

namespace corvane {

struct PlayerOptions {
  std::string package;
  std::string scene;  // empty: the first scene of the package
  int frames = 0;  // 0: until the game quits
  std::string dataDir;
  std::string platform;
  std::string deviceProfile;
  float fixedDelta = 0.0f;  // > 0: fixed steps, no waiting for the wall clock
  bool quiet = false;
  // Debug mode (KaConfig.isDebugMode): loose script files instead of the
  // script packs; also on when the package's "debugMode" is true.
  bool debug = false;
  // "NAME=VALUE": content id variables ("{NAME}" in settings, catalogs, scene fields).
  std::vector<std::string> variables;
  // A PEM public key file the content must be signed by, in place of the
  // package's own "contentPublicKey" (test runs of freshly signed content).
  std::string contentKey;
  // A PNG file: draw headless and write what the main camera sees after the
  // last frame (--frames, 1 when not given).
  std::string screenshot;
};

// Runs one app package: sets the application's identity, paths and platform,
// opens the preference store, loads the first built-in scene and drives the
// frame loop on the wall clock at the target frame rate.
class Player {
 public:
  explicit Player(PlayerOptions options);
  ~Player();

  // Exit status: 0 when the loop ran and stopped normally, 1 on a setup error.
  int Run();

 private:
  bool Prepare();
  std::string PersistentDataPath() const;
  void ConfigureApplication();
  // The package's content key (or --content-key) into the content system.
  bool ConfigureContentKey(std::string& error);
  bool OpenScenes();
  int RunLoop();
  void PrintSummary(int frames, double seconds) const;
  // The main camera's view as PNG into options_.screenshot; false with the reason on stderr.
  bool WriteScreenshot() const;

  PlayerOptions options_;
  AppPackage package_;
  DeviceProfile profile_;
  // Sprites, textures and tile sets that scenes name by address, read from
  // the package folder.
  std::unique_ptr<engine::AssetResolver> assets_;
  std::unique_ptr<engine::ISceneSource> scenes_;
  // Drawing, only for runs that take a screenshot.
  std::unique_ptr<engine::gl::HeadlessGraphics> graphics_;
};

}  // namespace corvane
