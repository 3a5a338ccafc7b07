/*
 * Brings a game's content up to date from a server in one routine, then loads configured assets to
 * show that it works. The version check yields a hash and a download address; the hash names the
 * catalog files that are fetched into a local folder, and a transform later points the asset
 * system at those same files. Steps report through Check, which records the first failure in a
 * shared flag, and the routine tests that flag before starting each further step. A failed or
 * unfinished run ends with exit status 1.
 */
#include "tools/corvane/demo/ContentUpdateDemo.h"

#include <nlohmann/json.hpp>

#include "engine/content/CatalogReader.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Hash128.h"
#include "engine/content/RuntimeSettings.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonReader.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/render/Sprite.h"
#include "engine/web/DownloadHandlerFile.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRequestAsyncOperation.h"

namespace corvane {

using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::ContentSystem;

namespace {

constexpr int kTimeoutSeconds = 6;

// Units are powers of 1024, with the switch at 1048576 bytes: 1536 prints as "1.5 KB" and 1572864
// as "1.50 MB".
std::string Megabytes(std::int64_t bytes) {
  if (bytes < 1048576) return engine::Debug::Format("%.1f KB", static_cast<double>(bytes) / 1024.0);
  return engine::Debug::Format("%.2f MB", static_cast<double>(bytes) / 1048576.0);
}

}  // namespace

void ContentUpdateDemo::Start() {
  // The loaded game scene replaces this one; the demo object stays to report.
  engine::SceneManager::DontDestroyOnLoad(gameObject());
  StartRoutine(Run());
}

engine::Routine ContentUpdateDemo::Run() {
  api_ = ContentSystem::instance().ExpandVariables(apiUrl);
  // Request paths are appended without a separator, so "host/api" becomes "host/api/" here.
  if (!api_.empty() && api_.back() != '/') api_ += '/';
  co_await CheckVersion();
  // A step returns no result of its own; failed_ is the only sign that it went wrong, so it must
  // be tested before the next step uses hash_ or the fetched files.
  if (!failed_) co_await FetchCatalogFiles();
  if (!failed_) co_await Initialise();
  if (!failed_) co_await Download();
  if (!failed_) co_await LoadContent();
  Say(failed_ ? "stopped" : "done");
  // Must be set before Quit, because OnApplicationQuit reads it and would otherwise report a
  // completed run as cut short.
  finished_ = true;
  if (quitWhenDone) engine::Application::Quit(failed_ ? 1 : 0);
}

void ContentUpdateDemo::OnApplicationQuit() {
  // A run cut short by the frame limit has not updated anything either.
  if (!finished_) engine::Debug::LogError("content demo: the update did not finish");
  // Also covers runs with quitWhenDone off, where the routine itself hands no status to Quit.
  if (!finished_ || failed_) engine::Application::setExitCode(1);
}

engine::Routine ContentUpdateDemo::CheckVersion() {
  engine::WebForm form;
  form.AddField("version", 0);
  form.AddField("channel", "default");
  engine::Ref<engine::WebRequest> request = engine::WebRequest::Post(api_ + "update/checkVersion", form);
  request->setTimeout(kTimeoutSeconds);
  Say("POST " + request->url());
  co_await *request->SendWebRequest();
  if (!Check(request->result() == engine::WebRequestResult::Success, "version check: " + request->error())) co_return;
  std::string problem;
  nlohmann::json info;
  engine::JsonReader::Parse(request->downloadHandler()->text(), info, problem);
  // The record arrives as JSON text inside a JSON string, as in {"data": "{\"hash\": \"ab12\"}"},
  // so it is parsed a second time. If "data" is missing or not a string, this value stays null and
  // the check below rejects it.
  nlohmann::json data;
  if (auto found = info.find("data"); info.is_object() && found != info.end() && found->is_string()) {
    engine::JsonReader::Parse(found->get_ref<const std::string&>(), data, problem);
  }
  // is_object() has to come first, since value() throws on anything that is not an object.
  if (!Check(data.is_object() && data.value("hash", "") != "", "version check: no version record")) co_return;
  hash_ = data["hash"].get<std::string>();
  // File names are appended to this directly, so the server's value must bring its own trailing
  // separator.
  catalogUrl_ = data.value("catalog_url", "");
  Say(engine::Debug::Format("content version %d, catalog %s", data.value("version", 0), hash_.c_str()));
}

engine::Routine ContentUpdateDemo::FetchCatalogFiles() {
  engine::Directory::Create(CatalogFolder());
  std::vector<std::string> names = {"settings_" + hash_ + ".json", hash_ + ".bundle"};
  // A package with a content key verifies the catalog against the signature beside it.
  if (ContentSystem::instance().contentVerifier() != nullptr) {
    names.push_back(hash_ + engine::ContentSignatureVerifier::kExtension);
  }
  for (const std::string& name : names) {
    if (engine::File::Exists(CatalogFolder() + name)) {
      Say("catalog file " + name + " is on the device");
      continue;
    }
    // Kept only once it checks out: an error page or a cut answer saved
    // under the name would stop every later run.
    const std::string staged = CatalogFolder() + name + ".part";
    co_await Fetch(catalogUrl_ + name, staged);
    std::string why;
    // The tests on failed_ form a chain: a failed fetch is not inspected, and a file that fails
    // inspection is not moved to its final name.
    if (!failed_ && !IsUsableCatalogFile(name, staged, why)) Check(false, "catalog file " + name + ": " + why);
    if (!failed_ && !engine::File::Move(staged, CatalogFolder() + name, true)) {
      Check(false, "cannot keep catalog file " + name);
    }
    // Reached on success and failure alike. After a failure it removes the rejected file; after a
    // successful move nothing is left under the staged name.
    engine::File::Delete(staged);
    if (failed_) co_return;
  }
}

// The settings must read as settings; the catalog bundle must hold the
// catalog text of the hash the server named.
bool ContentUpdateDemo::IsUsableCatalogFile(const std::string& name, const std::string& file, std::string& why) const {
  if (name.starts_with("settings_")) {
    engine::RuntimeSettings settings;
    return engine::RuntimeSettings::Parse(engine::File::ReadAllText(file), settings, why);
  }
  if (name.ends_with(engine::ContentSignatureVerifier::kExtension)) {
    engine::ContentSignatureVerifier::Signature signature;
    // Only the format is tested here, not whether the signature matches the catalog.
    if (engine::ContentSignatureVerifier::ParseSignature(engine::File::ReadAllText(file), signature)) return true;
    why = "not a signature";
    return false;
  }
  std::string text;
  if (!engine::CatalogReader::ReadFile(file, text, why)) return false;
  // The hash is taken over the catalog text read out of the bundle, not over the bundle's own
  // bytes.
  if (engine::Hash128::Compute(text) == engine::Hash128::Parse(hash_)) return true;
  why = "does not match the catalog hash " + hash_;
  return false;
}

// Streams the answer straight into the file and reports failure only through failed_. Both
// parameters are references held across the wait, so the caller has to await in the same
// expression that builds the URL, which keeps that temporary string alive.
engine::Routine ContentUpdateDemo::Fetch(const std::string& url, const std::string& file) {
  engine::Ref<engine::WebRequest> request = engine::WebRequest::Get(url);
  request->setTimeout(kTimeoutSeconds);
  request->setDownloadHandler(engine::Ref<engine::DownloadHandler>(new engine::DownloadHandlerFile(file)));
  Say("GET " + url);
  co_await *request->SendWebRequest();
  Check(request->result() == engine::WebRequestResult::Success, url + ": " + request->error());
}

engine::Routine ContentUpdateDemo::Initialise() {
  // Has to be in place before initialisation starts, so that the settings and the catalog are
  // looked up in the fetched files.
  InstallTransform();
  AsyncOperationHandle init = ContentSystem::instance().InitializeAsync();
  co_await Wait(init);
  // Status and error text are read while the handle is still held; it is released only afterwards.
  const bool initialised = Check(init.Status() == AsyncOperationStatus::Succeeded, init.OperationException());
  init.Release();
  if (!initialised) co_return;
  Say("asset system initialised");
  AsyncOperationHandle check = ContentSystem::instance().CheckForCatalogUpdates();
  co_await Wait(check);
  if (Check(check.Status() == AsyncOperationStatus::Succeeded, check.OperationException())) {
    Say(check.CatalogIds().empty() ? "catalog up to date" : "catalog updated: " + check.CatalogIds().front());
  }
  check.Release();
}

engine::Routine ContentUpdateDemo::Download() {
  ContentSystem& content = ContentSystem::instance();
  AsyncOperationHandle size = content.GetDownloadSizeAsync(label);
  // Blocks until the size is known instead of yielding frames, unlike the waits in the other
  // steps.
  size.WaitForCompletion();
  const std::int64_t bytes = size.Size();
  size.Release();
  Say("label \"" + label + "\" needs " + Megabytes(bytes));
  // Zero bytes means there is nothing to fetch, which counts as success, so the run goes on to
  // loading.
  if (bytes == 0) co_return;
  std::vector<engine::ResourceLocationPtr> locations;
  content.Locate(label, engine::kNoType, locations);
  AsyncOperationHandle download = content.DownloadDependenciesAsync(locations);
  while (!download.IsDone()) {
    const engine::DownloadStatus status = download.GetDownloadStatus();
    // Percent() is scaled by 100 for display, so 0.25 prints as 25.0%.
    Say(engine::Debug::Format("downloading %s / %s (%.1f%%)", Megabytes(status.DownloadedBytes).c_str(),
                              Megabytes(status.TotalBytes).c_str(), status.Percent() * 100.0f));
    co_await engine::SecondsRealtime{0.1f};
  }
  if (Check(download.Status() == AsyncOperationStatus::Succeeded, download.OperationException())) {
    Say("downloaded " + Megabytes(download.GetDownloadStatus().DownloadedBytes));
  }
  download.Release();
}

// An empty address skips its step: the boot scenes only enter the game scene.
engine::Routine ContentUpdateDemo::LoadContent() {
  ContentSystem& content = ContentSystem::instance();
  // A handle whose address is empty stays default-constructed, and the final loop skips it through
  // IsValid().
  AsyncOperationHandle text;
  AsyncOperationHandle sprite;
  if (!textAddress.empty()) {
    text = content.LoadAssetAsync<engine::TextAsset>(textAddress);
    co_await Wait(text);
    if (auto asset = text.ResultAs<engine::TextAsset>()) Say(textAddress + ": \"" + asset->text() + "\"");
  }
  if (!spriteAddress.empty()) {
    sprite = content.LoadAssetAsync<engine::Sprite>(spriteAddress);
    co_await Wait(sprite);
    if (auto asset = sprite.ResultAs<engine::Sprite>()) {
      Say(engine::Debug::Format("%s: sprite %.0f x %.0f px", spriteAddress.c_str(), asset->rect().width,
                                asset->rect().height));
    }
  }
  if (!sceneAddress.empty()) {
    AsyncOperationHandle scene = content.LoadSceneAsync(sceneAddress);
    co_await Wait(scene);
    // Gives the engine one more frame after the load completes before the active scene is read for
    // the report.
    co_await engine::NextFrame{};
    if (Check(scene.Status() == AsyncOperationStatus::Succeeded, scene.OperationException())) {
      const engine::Scene active = engine::SceneManager::GetActiveScene();
      Say(engine::Debug::Format("scene \"%s\" active with %d root objects", active.name().c_str(),
                                active.rootCount()));
    }
  }
  // Judged only after the scene step, so a text or sprite that failed to load does not keep the
  // scene from loading. The first failure ends the loop, and both handles are released either way.
  for (AsyncOperationHandle* handle : {&text, &sprite}) {
    if (!handle->IsValid()) continue;
    if (!Check(handle->Status() == AsyncOperationStatus::Succeeded, handle->OperationException())) break;
  }
  text.Release();
  sprite.Release();
}

// The caller awaits at once, so the handle outlives the wait.
engine::Routine ContentUpdateDemo::Wait(const AsyncOperationHandle& handle) {
  while (!handle.IsDone()) co_await engine::NextFrame{};
}

// Settings and catalog come from the files fetched into the catalog folder.
void ContentUpdateDemo::InstallTransform() const {
  // The callback is handed to the content system and used after this function returns, so it
  // captures copies of the folder and hash rather than this object.
  const std::string folder = CatalogFolder();
  const std::string hash = hash_;
  ContentSystem::instance().setInternalIdTransformFunc([folder, hash](const engine::ResourceLocation& location) {
    // Locations that carry data keep their id whatever their key is; the two keys below are
    // redirected only when there is none.
    if (location.HasData()) return location.InternalId();
    if (location.PrimaryKey() == ContentSystem::kRuntimeDataKey) return folder + "settings_" + hash + ".json";
    if (location.PrimaryKey() == "AddressablesMainContentCatalog") return folder + hash + ".bundle";
    return location.InternalId();
  });
}

// Ends with a slash because callers append file names directly.
std::string ContentUpdateDemo::CatalogFolder() const { return engine::Application::persistentDataPath() + "/aa/"; }

void ContentUpdateDemo::Say(const std::string& line) const { engine::Debug::Log("content demo: " + line); }

// Logs only the first failure; later ones are silent, so the log names the original cause. Returns
// ok unchanged so that callers can branch on it. The reason is built by the caller even when the
// check passes.
bool ContentUpdateDemo::Check(bool ok, const std::string& why) {
  if (!ok && !failed_) {
    failed_ = true;
    engine::Debug::LogError("content demo: " + why);
  }
  return ok;
}

}  // namespace corvane
