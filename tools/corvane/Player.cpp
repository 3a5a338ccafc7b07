/*
 * Turns a package, an optional device profile and the command's options into a running game, then
 * ticks it until the game quits or a frame limit is reached. Setup stops at the first failure, and
 * later steps lean on earlier ones: the package supplies identity and paths, these give the data
 * folder, and the preference store opens in that folder before a scene is loaded. Much of what is
 * set lives in process-wide engine state rather than in the object, so the end of the loop resets
 * parts of it by hand. Setup errors go to stderr and give exit status 1.
 */
#include "tools/corvane/Player.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/TagManager.h"
#include "engine/core/Time.h"
#include "engine/content/BuiltInResources.h"
#include "engine/content/ContentSystem.h"
#include "engine/io/File.h"
#include "engine/io/Prefs.h"
#include "engine/lua/LuaState.h"
#include "engine/native/DesktopNativeServices.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/JsonSceneSource.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/gl/HeadlessGraphics.h"
#include "host/binding/HostBindings.h"
#include "host/binding/HostInstall.h"
#include "host/boot/AppFacade.h"
#include "host/boot/DeviceFacts.h"
#include "host/boot/KaConfig.h"
#include "host/isometric/tiles/TileSetLibrary.h"
#include "tools/corvane/demo/DemoTypes.h"

namespace corvane {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Frames per second when neither the package nor the game chose one.
constexpr int kDefaultFrameRate = 60;

// Only prints; the caller still has to return its own failure value.
void Fail(const std::string& message) { std::fprintf(stderr, "corvane: %s\n", message.c_str()); }

}  // namespace

Player::Player(PlayerOptions options) : options_(std::move(options)) {}

Player::~Player() {
  // The scene manager was given a raw pointer, so it must be withdrawn before the member frees the
  // source. scenes_ is still null when setup stopped before OpenScenes reached it.
  if (scenes_) engine::SceneManager::RemoveSceneSource(scenes_.get());
}

int Player::Run() {
  if (!Prepare()) return 1;
  return RunLoop();
}

bool Player::Prepare() {
  std::string error;
  // The package has to be open first, because the content key, identity, paths and scene list
  // below are read from it.
  if (!package_.Open(options_.package, error)) {
    Fail(error);
    return false;
  }
  if (!options_.deviceProfile.empty() && !profile_.Load(options_.deviceProfile, error)) {
    Fail(error);
    return false;
  }
  if (options_.quiet) engine::Debug::SetConsoleOutput(false);
  if (!options_.screenshot.empty()) {
    // RunLoop takes 0 as "no limit", so without this a screenshot run would wait for the game to
    // quit before drawing its picture.
    if (options_.frames == 0) options_.frames = 1;
    graphics_ = std::make_unique<engine::gl::HeadlessGraphics>();
    if (!graphics_->available()) {
      Fail("--screenshot needs drawing, and there is none: " + graphics_->error());
      return false;
    }
  }
  if (!ConfigureContentKey(error)) {
    Fail(error);
    return false;
  }
  ConfigureApplication();
  // Valid only after ConfigureApplication, which sets the persistent path and creates the folder
  // the store is opened in.
  const std::string prefsFile = engine::Application::persistentDataPath() + "/prefs.db";
  if (!engine::Prefs::Open(prefsFile)) {
    Fail("cannot open the preference store " + prefsFile);
    return false;
  }
  return OpenScenes();
}

bool Player::ConfigureContentKey(std::string& error) {
  // A key file given as an option replaces the package's key completely. If it cannot be read,
  // setup fails instead of falling back to the package's key.
  std::string pem = package_.contentPublicKey();
  if (!options_.contentKey.empty()) {
    std::vector<std::uint8_t> bytes;
    if (!engine::File::TryReadAllBytes(options_.contentKey, bytes)) {
      error = "--content-key " + options_.contentKey + ": cannot read it";
      return false;
    }
    pem.assign(bytes.begin(), bytes.end());
  }
  engine::ContentSystem& content = engine::ContentSystem::instance();
  if (pem.empty()) {
    // The content system is shared by the whole process, so a package without a key clears
    // whatever key was set there before.
    content.ClearContentPublicKey();
    return true;
  }
  if (!content.SetContentPublicKey(pem, error)) {
    error = "content key: " + error;
    return false;
  }
  return true;
}

std::string Player::PersistentDataPath() const {
  // A folder given as an option is used as it is, without the identifier appended. Making it
  // absolute keeps later changes of the working directory from moving the data.
  if (!options_.dataDir.empty()) return fs::absolute(options_.dataDir).lexically_normal().string();
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // An XDG_DATA_HOME that is set but empty counts as unset. With HOME=/home/u and identifier
  // com.example.game the result is /home/u/.local/share/corvane/com.example.game; without HOME the
  // path starts at the working directory.
  fs::path base = (xdg && *xdg) ? fs::path(xdg) : fs::path(home ? home : ".") / ".local/share";
  return (base / "corvane" / package_.identifier()).string();
}

// Writes the package's identity and paths first, then the device on top: the profile, then the
// platform option, then the native services. That last step reads the platform back from
// Application, so it must follow both places that can change it.
void Player::ConfigureApplication() {
  using engine::Application;
  Application::setProductName(package_.productName());
  Application::setCompanyName(package_.companyName());
  Application::setIdentifier(package_.identifier());
  Application::setVersion(package_.version());
  Application::setDataPath(package_.root());
  Application::setStreamingAssetsPath(package_.streamingAssetsPath());
  engine::BuiltInResources::SetRoot(package_.resourcesPath());
  for (const std::string& variable : options_.variables) {
    // Splits at the first '=', so "PATH=a=b" sets PATH to "a=b".
    const auto equals = variable.find('=');
    engine::ContentSystem::instance().SetVariable(variable.substr(0, equals), variable.substr(equals + 1));
  }
  const std::string persistent = PersistentDataPath();
  std::error_code ec;
  fs::create_directories(persistent, ec);
  Application::setPersistentDataPath(persistent);
  const fs::path temporary = fs::temp_directory_path(ec) / ("corvane-" + package_.identifier());
  fs::create_directories(temporary, ec);
  Application::setTemporaryCachePath(temporary.string());
  if (package_.targetFrameRate() > 0) Application::setTargetFrameRate(package_.targetFrameRate());
  // Shifting by 20 turns megabytes into bytes, so 64 becomes 67108864. The cast comes before the
  // shift because 2048 MB is already too large for a 32-bit int.
  engine::LuaState::SetDefaultMemoryLimit(static_cast<std::size_t>(package_.luaMemoryLimitMB()) << 20);
  Corvane::KaConfig::setDebugMode(options_.debug || package_.debugMode());

  profile_.Apply();
  // The native bridge answers this on a device; the profile stands in for it.
  const nlohmann::json& native = profile_.native();
  // A missing key, or a value that is not a boolean, leaves the device fact as it was; get<bool>()
  // would throw on another type.
  if (auto found = native.find("isSupport64"); found != native.end() && found->is_boolean()) {
    Corvane::DeviceFacts::setSupports64Bit(found->get<bool>());
  }
  engine::RuntimePlatform platform;
  // Comes after profile_.Apply(), so a recognised name given as an option wins over the profile's
  // platform.
  if (!options_.platform.empty() && ParsePlatformName(options_.platform, platform)) {
    Application::SetEmulatedPlatform(platform);
  }
  // An emulated Android device gets the desktop native side, which answers
  // the game's native calls from the device profile on a thread of its own.
  if (Application::platform() == engine::RuntimePlatform::Android) {
    engine::DesktopNativeServices::Install(profile_.nativeSettings());
  }
  for (const auto& [index, name] : package_.layers()) engine::LayerMask::SetLayerName(index, name);
  for (const std::string& tag : package_.tags()) engine::TagManager::Add(tag);
}

// Component types are registered before the registry is sealed, and sealed before a scene is read,
// since the scene source builds on that registry. Problems found by Seal are logged but do not
// stop the run.
bool Player::OpenScenes() {
  engine::TypeRegistry& registry = engine::TypeRegistry::Global();
  engine::EnsureEngineTypesRegistered();
  RegisterDemoTypes(registry);
  Corvane::RegisterSceneComponents(registry);
  Corvane::RegisterHostTypes(registry);
  Corvane::InstallHost();
  for (const std::string& problem : registry.Seal()) engine::Debug::LogError(problem);

  // The scene source receives a raw pointer to this library. Player declares assets_ before
  // scenes_, so on destruction the source goes first and the library outlives it.
  assets_ = std::make_unique<Velmora::Isometric::TileSetLibrary>(package_.root(), registry);
  scenes_ = std::make_unique<engine::JsonSceneSource>(package_.scenesPath(), registry, assets_.get());
  engine::SceneManager::AddSceneSource(scenes_.get());
  engine::SceneManager::SetBuildList(package_.scenes());
  // With no scene option the package's list must hold at least one entry, as front() needs a
  // non-empty list.
  const std::string& first = options_.scene.empty() ? package_.scenes().front() : options_.scene;
  engine::Scene scene = engine::SceneManager::LoadScene(first);
  if (!scene.IsValid()) {
    Fail("the scene \"" + first + "\" could not be loaded");
    return false;
  }
  return true;
}

int Player::RunLoop() {
  const auto start = Clock::now();
  auto last = start;
  int frames = 0;
  while (!engine::Application::quitRequested() && (options_.frames == 0 || frames < options_.frames)) {
    float delta = options_.fixedDelta;
    if (delta <= 0.0f) {
      const int fps = engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate()
                                                                 : kDefaultFrameRate;
      // The deadline counts from the previous wake-up, so the tick's own work uses up part of the
      // frame: at 60 fps a 5 ms tick leaves about 11.7 ms to sleep. After a tick longer than the
      // frame the call returns at once, and the measured delta carries the real time. The rate is
      // read again on each pass, so the game may change it while running.
      std::this_thread::sleep_until(last + std::chrono::duration<double>(1.0 / fps));
      const auto now = Clock::now();
      delta = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    engine::Runtime::Tick(delta);
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The summary and the screenshot read the active scene and its camera, so both come before
  // Shutdown.
  PrintSummary(frames, seconds);
  const bool shot = options_.screenshot.empty() || WriteScreenshot();
  const int exitCode = engine::Runtime::Shutdown();
  graphics_.reset();
  engine::DesktopNativeServices::Uninstall();
  Corvane::AppFacade::Reset();
  Corvane::KaConfig::setDebugMode(false);
  // Closed after Shutdown, so that preferences written while the game shuts down still find an
  // open store.
  engine::Prefs::Close();
  if (exitCode != 0) std::fprintf(stderr, "corvane: the game ended with status %d\n", exitCode);
  // The game's own status wins: status 3 with a failed screenshot gives 3, while status 0 with a
  // failed screenshot gives 1.
  return exitCode != 0 ? exitCode : shot ? 0 : 1;
}

bool Player::WriteScreenshot() const {
  // Looked up after the last tick, because the game may have changed scenes or disabled its camera
  // since the first one loaded.
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) {
    Fail("--screenshot: the scene has no enabled camera tagged \"MainCamera\"");
    return false;
  }
  engine::Ref<engine::Texture2D> picture = engine::ScreenCapture::CaptureCamera(*camera);
  if (!picture) {
    Fail("--screenshot: the main camera's view could not be read back");
    return false;
  }
  if (!picture->image().SavePng(options_.screenshot)) {
    Fail("--screenshot: cannot write " + options_.screenshot);
    return false;
  }
  std::printf("corvane: wrote %dx%d screenshot %s\n", picture->width(), picture->height(), options_.screenshot.c_str());
  return true;
}

void Player::PrintSummary(int frames, double seconds) const {
  const engine::Scene active = engine::SceneManager::GetActiveScene();
  std::printf("corvane: %s %s ran %d frames in %.2f s (game time %.2f s, %s), active scene \"%s\" with %d root objects%s\n",
              package_.productName().c_str(), package_.version().c_str(), frames, seconds,
              engine::Time::time(), options_.fixedDelta > 0 ? "fixed steps" : "wall clock",
              active.name().c_str(), active.rootCount(),
              engine::Application::quitRequested() ? ", stopped by the game" : "");
}

}  // namespace corvane
