// Host start-up: from the boot component's first frame (Lua state creation,
// native modules, bindings, entry script) to "Main" called, for the demo
// package, against a bare state that opens the standard libraries and runs
// the same mainEx.lua. Then the boot of a whole game in release mode: 5,000
// enciphered scripts in the package's own pair, which the host reads through
// its built-in pack read into the Lua cache before it runs the entry script,
// against reading the same two files and running the entry script bare.
#include <benchmark/benchmark.h>

#include "bench/common/RunRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/BuiltInResources.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/io/File.h"
#include "engine/io/Prefs.h"
#include "engine/lua/LuaApi.h"
#include "host/binding/HostInstall.h"
#include "host/boot/AppFacade.h"
#include "host/boot/KaConfig.h"
#include "host/boot/Main.h"
#include "host/boot/ManagerName.h"
#include "host/luahost/LuaManager.h"
#include "host/luahost/LuaPackCipher.h"
#include "host/luahost/LuaPackNames.h"

namespace {

const std::string kDemo = std::string(CORVANE_SOURCE_DIR) + "/examples/demo";

// Binary mode keeps the script's bytes unchanged. A file that cannot be opened yields an empty
// string, not an error.
std::string ReadEntryScript() {
  std::ifstream in(kDemo + "/StreamingAssets/Lua/mainEx.lua", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo package's loose scripts: debug mode.
void BM_HostStartupToMain(benchmark::State& state) {
  Corvane::KaConfig::setDebugMode(true);
  engine::Debug::SetConsoleOutput(false);
  engine::Application::setDataPath(kDemo);
  engine::Application::setStreamingAssetsPath(kDemo + "/StreamingAssets");
  // The host writes its preference store here: a folder of the run's own.
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("corvane-host-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);
  engine::Application::setPersistentDataPath(data.string());
  for (auto _ : state) {
    state.PauseTiming();
    engine::Runtime::Shutdown();
    Corvane::AppFacade::Reset();
    engine::Scene scene = engine::SceneManager::CreateScene("update");
    engine::SceneManager::SetActiveScene(scene);
    engine::GameObject::Create("GameManager", scene)->AddComponent<Corvane::Main>();
    state.ResumeTiming();
    engine::Runtime::Tick(0.02f);  // Main's first frame: the whole boot
    state.PauseTiming();
    Corvane::LuaManager* host = Corvane::AppFacade::Instance().GetManager<Corvane::LuaManager>(Corvane::ManagerName::Lua);
    if (host == nullptr || !host->started()) state.SkipWithError("the host did not start");
    state.ResumeTiming();
  }
  engine::Runtime::Shutdown();
  Corvane::AppFacade::Reset();
  engine::Prefs::Close();
  Corvane::KaConfig::setDebugMode(false);
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
}

void BM_BareStateRunsEntryScript(benchmark::State& state) {
  // Read once, outside the loop, so file access stays out of the bare timing.
  const std::string script = ReadEntryScript();
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The load leaves the compiled chunk on the stack for lua_pcall. If loading fails, the call is
    // skipped. The "@" makes Lua treat the chunk name as a file name in messages.
    if (luaL_loadbuffer(L, script.data(), script.size(), "@mainEx.lua") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      state.SkipWithError("the entry script failed");
    }
    lua_close(L);
  }
}

namespace fs = std::filesystem;

constexpr std::size_t kPackScripts = 5000;
constexpr std::size_t kPackBytes = 20u << 20;
constexpr const char* kPackEntry = "mainEx.lua.bytes";
constexpr const char* kPackEntryScript =
    "function Main(sceneName) bootScene = sceneName end\n"
    "function BootScene() return bootScene end\n";

// The package below, once written; main removes it.
fs::path g_packageRoot;

// A package whose own pair holds a whole game: the entry script and 4,999
// modules of 1 to 7 KiB (20 MB), each enciphered, named like a game's
// module tree; a one-script overlay in Resources/. Written once per run
// into a temporary folder.
struct PackedPackage {
  fs::path root;
  std::size_t entryOffset = 0;
  std::size_t entryLength = 0;

  static const PackedPackage& Get() {
    static const PackedPackage package = Write();
    return package;
  }

 private:
  static PackedPackage Write() {
    PackedPackage p;
    p.root = fs::temp_directory_path() / ("corvane-boot-bench-" + std::to_string(::getpid()));
    fs::create_directories(p.root / "Resources");
    fs::create_directories(p.root / "StreamingAssets");
    g_packageRoot = p.root;
    const Corvane::LuaPackCipher& cipher = Corvane::LuaPackCipher::Default();
    std::string map;
    std::vector<std::uint8_t> data;
    data.reserve(kPackBytes + kPackScripts * Corvane::LuaPackCipher::kHeadTag.size());
    auto add = [&](const std::string& name, const std::vector<std::uint8_t>& plain) {
      const std::vector<std::uint8_t> stored = cipher.Encrypt(plain);
      map += name + "|" + std::to_string(data.size()) + "|" + std::to_string(stored.size()) + "\r\n";
      data.insert(data.end(), stored.begin(), stored.end());
    };
    const std::string entry = kPackEntryScript;
    p.entryOffset = 0;
    add(kPackEntry, std::vector<std::uint8_t>(entry.begin(), entry.end()));
    p.entryLength = data.size();
    std::uint32_t x = 11;
    std::size_t plainBytes = entry.size();
    for (std::size_t i = 1; i < kPackScripts; ++i) {
      x = x * 1103515245u + 12345u;
      const std::size_t remaining = kPackBytes - std::min(plainBytes, kPackBytes);
      const std::size_t size = std::min<std::size_t>(remaining, 1024 + (x >> 8) % 6144);
      std::vector<std::uint8_t> script(size);
      for (std::size_t b = 0; b < size; ++b) script[b] = static_cast<std::uint8_t>("local x = 1\n"[(b + i) % 12]);
      add("game/module" + std::to_string(i % 97) + "/script_" + std::to_string(i) + ".lua.bytes", script);
      plainBytes += size;
    }
    const Corvane::LuaPackFileNames pair = Corvane::LuaPackNames::Full("");
    engine::File::WriteAllText(p.root / "StreamingAssets" / pair.map, map);
    engine::File::WriteAllBytes(p.root / "StreamingAssets" / pair.data, data);
    const std::string overlayScript = "return {}\n";
    const Corvane::LuaPackFileNames overlay = Corvane::LuaPackNames::ShippedOverlay();
    engine::File::WriteAllText(p.root / "Resources" / (overlay.map + ".bytes"),
                               "update/updatescene.lua.bytes|0|" + std::to_string(overlayScript.size()) + "\r\n");
    engine::File::WriteAllText(p.root / "Resources" / (overlay.data + ".bytes"), overlayScript);
    return p;
  }
};

// Release mode on the desktop: the host comes up in the game scene, its
// built-in read finds more than 100 scripts in the package pair and starts
// the runtime on them; timed from the boot component's first frame to "Main".
void BM_HostBootFromPacksToMain(benchmark::State& state) {
  const PackedPackage& package = PackedPackage::Get();
  Corvane::KaConfig::setDebugMode(false);
  engine::Debug::SetConsoleOutput(false);
  engine::Application::setDataPath(package.root.string());
  engine::Application::setStreamingAssetsPath((package.root / "StreamingAssets").string());
  engine::BuiltInResources::SetRoot((package.root / "Resources").string());
  const fs::path data = package.root / "data";
  fs::create_directories(data);
  engine::Application::setPersistentDataPath(data.string());
  for (auto _ : state) {
    state.PauseTiming();
    engine::Runtime::Shutdown();
    Corvane::AppFacade::Reset();
    engine::Scene scene = engine::SceneManager::CreateScene("ugui");
    engine::SceneManager::SetActiveScene(scene);
    engine::GameObject::Create("GameManager", scene)->AddComponent<Corvane::Main>();
    state.ResumeTiming();
    Corvane::LuaManager* host = nullptr;
    for (int frame = 0; frame < 1000 && (host == nullptr || !host->started()); ++frame) {
      engine::Runtime::Tick(0.0f);
      host = Corvane::AppFacade::Instance().GetManager<Corvane::LuaManager>(Corvane::ManagerName::Lua);
    }
    state.PauseTiming();
    // "Main" must have run from the pack, with the scene's name.
    const auto booted = host != nullptr && host->started() ? host->CallFunction("BootScene") : std::nullopt;
    if (!booted || booted->empty() || booted->front() != engine::Value("ugui")) {
      state.SkipWithError("the host did not start from the packs");
    }
    state.ResumeTiming();
  }
  engine::Runtime::Shutdown();
  Corvane::AppFacade::Reset();
  engine::Prefs::Close();
}

// The floor: read the same two files, decipher the entry script, run it in
// a bare state and call Main.
void BM_BareReadsPackAndRunsEntry(benchmark::State& state) {
  const PackedPackage& package = PackedPackage::Get();
  const Corvane::LuaPackFileNames pair = Corvane::LuaPackNames::Full("");
  for (auto _ : state) {
    std::vector<std::uint8_t> map;
    std::vector<std::uint8_t> data;
    if (!engine::File::TryReadAllBytes(package.root / "StreamingAssets" / pair.map, map) ||
        !engine::File::TryReadAllBytes(package.root / "StreamingAssets" / pair.data, data)) {
      state.SkipWithError("the pack cannot be read");
      break;
    }
    const std::vector<std::uint8_t> entry = Corvane::LuaPackCipher::Default().Decrypt(
        std::span<const std::uint8_t>(data).subspan(package.entryOffset, package.entryLength));
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(entry.data()), entry.size(), "@mainEx.lua") != 0 ||
        lua_pcall(L, 0, 0, 0) != 0) {
      state.SkipWithError("the entry script failed");
    }
    lua_getglobal(L, "Main");
    lua_pushstring(L, "ugui");
    if (lua_pcall(L, 1, 0, 0) != 0) state.SkipWithError("Main failed");
    lua_close(L);
    benchmark::DoNotOptimize(map.data());
  }
}

BENCHMARK(BM_HostStartupToMain)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareStateRunsEntryScript)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_HostBootFromPacksToMain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareReadsPackAndRunsEntry)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  Corvane::InstallHost();
  benchmark::Initialize(&argc, argv);
  bench::RunRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double hostNs = reporter.Nanoseconds("BM_HostStartupToMain");
  const double bareNs = reporter.Nanoseconds("BM_BareStateRunsEntryScript");
  const double packsNs = reporter.Nanoseconds("BM_HostBootFromPacksToMain");
  const double barePacksNs = reporter.Nanoseconds("BM_BareReadsPackAndRunsEntry");
  if ((hostNs > 0 && bareNs > 0) || (packsNs > 0 && barePacksNs > 0)) {
    std::printf("\n%-40s %12s %12s %8s %10s\n", "case", "host", "bare", "ratio", "target");
  }
  if (hostNs > 0 && bareNs > 0) {
    std::printf("%-40s %9.3f ms %9.3f ms %7.1fx %10s\n", "start-up to Main (demo package)", hostNs / 1e6,
                bareNs / 1e6, hostNs / bareNs, "< 50 ms");
  }
  if (packsNs > 0 && barePacksNs > 0) {
    std::printf("%-40s %9.3f ms %9.3f ms %7.1fx %10s\n", "boot from packs to Main (5,000 scripts)",
                packsNs / 1e6, barePacksNs / 1e6, packsNs / barePacksNs, "< 150 ms");
  }
  benchmark::Shutdown();
  std::error_code ignored;
  if (!g_packageRoot.empty()) fs::remove_all(g_packageRoot, ignored);
  return 0;
}
