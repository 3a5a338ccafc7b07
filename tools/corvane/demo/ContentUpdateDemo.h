#pragma once

#include <string>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace corvane {

// The content update against a live update server, step by step, with a
// line per step: ask the server for the content version and catalog hash,
// fetch "settings_" + hash + ".json" and hash + ".bundle" (and, when the
// package has a content key, hash + ".sig") into the catalog folder,
// initialise the asset system from them, check the catalog, size and
// download the label's bundles with progress, then load a text, a sprite and
// a scene by address. Run it twice on one data folder and the second run
// downloads nothing. `apiUrl` may hold "{Name}" variables (`corvane run --var`).
class ContentUpdateDemo : public engine::Behaviour {
  ENGINE_OBJECT(ContentUpdateDemo, engine::Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return engine::DetectFrameHooks<ContentUpdateDemo>(); }
  void Start() override;
  // A failed or unfinished update ends the run with status 1.
  void OnApplicationQuit() override;

  std::string apiUrl = "{ApiUrl}";
  std::string label = "default";
  std::string textAddress = "welcome";
  std::string spriteAddress = "tree";
  std::string sceneAddress = "garden";
  bool quitWhenDone = true;

 private:
  engine::Routine Run();
  engine::Routine CheckVersion();
  engine::Routine FetchCatalogFiles();
  engine::Routine Fetch(const std::string& url, const std::string& file);
  bool IsUsableCatalogFile(const std::string& name, const std::string& file, std::string& why) const;
  engine::Routine Initialise();
  engine::Routine Download();
  engine::Routine LoadContent();
  engine::Routine Wait(const engine::AsyncOperationHandle& handle);
  void InstallTransform() const;
  std::string CatalogFolder() const;
  void Say(const std::string& line) const;
  // Ends the run with `why` on a failure; false then.
  bool Check(bool ok, const std::string& why);

  std::string api_;
  std::string catalogUrl_;
  std::string hash_;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace corvane
