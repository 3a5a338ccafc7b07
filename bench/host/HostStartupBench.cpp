// Host start-up: from the boot component's first frame (Lua state creation,
// native modules, bindings, entry script) to "Main" called, for the demo
// package, against a bare state that opens the standard libraries and runs
// the same mainEx.lua.
#include <benchmark/benchmark.h>

#include "bench/common/RunRecorder.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Prefs.h"
#include "engine/lua/LuaApi.h"
#include "host/binding/HostInstall.h"
#include "host/boot/AppFacade.h"
#include "host/boot/Main.h"
#include "host/boot/ManagerName.h"
#include "host/luahost/LuaManager.h"

namespace {

const std::string kDemo = std::string(CORVANE_SOURCE_DIR) + "/examples/demo";

std::string ReadEntryScript() {
  std::ifstream in(kDemo + "/StreamingAssets/Lua/mainEx.lua", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_HostStartupToMain(benchmark::State& state) {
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
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
}

void BM_BareStateRunsEntryScript(benchmark::State& state) {
  const std::string script = ReadEntryScript();
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadbuffer(L, script.data(), script.size(), "@mainEx.lua") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      state.SkipWithError("the entry script failed");
    }
    lua_close(L);
  }
}

BENCHMARK(BM_HostStartupToMain)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareStateRunsEntryScript)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  Corvane::InstallHost();
  benchmark::Initialize(&argc, argv);
  bench::RunRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double hostNs = reporter.Nanoseconds("BM_HostStartupToMain");
  const double bareNs = reporter.Nanoseconds("BM_BareStateRunsEntryScript");
  if (hostNs > 0 && bareNs > 0) {
    std::printf("\n%-40s %12s %12s %8s %10s\n", "case", "host", "bare", "ratio", "target");
    std::printf("%-40s %9.3f ms %9.3f ms %7.1fx %10s\n", "start-up to Main (demo package)", hostNs / 1e6,
                bareNs / 1e6, hostNs / bareNs, "< 50 ms");
  }
  benchmark::Shutdown();
  return 0;
}
