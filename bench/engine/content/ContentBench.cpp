// Initialising the content system from a catalog of 20,000 locations (the
// target is under 100 ms), against parsing the same catalog text alone.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "bench/common/RunRecorder.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Hash128.h"
#include "engine/content/RuntimeSettings.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/io/File.h"
#include "tools/corvane-content/BundleWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLocations = 20000;

struct Fixture {
  fs::path root;
  std::string settings;
  std::string catalogText;

  Fixture() {
    // The process id keeps two runs on the same machine out of each other's directories.
    // Everything the fixture writes goes below this root, so the destructor can clear it with one
    // remove_all.
    root = fs::temp_directory_path() / ("corvane-content-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "persistent");
    engine::ContentCatalog catalog;
    catalog.locatorId = "bench";
    for (int b = 0; b < 50; ++b) {
      catalog.bundles.push_back({"group" + std::to_string(b), "http://127.0.0.1/group" + std::to_string(b) + ".bundle",
                                 engine::Hash128::Compute(std::to_string(b)).ToString() +
                                     engine::Hash128::Compute(std::to_string(b)).ToString(), 1000000});
    }
    for (int i = 0; i < kLocations; ++i) {
      engine::ContentCatalog::Entry entry;
      entry.address = "Assets/AssetPackage/ui/item_" + std::to_string(i) + ".png";
      entry.internalId = entry.address;
      entry.type = "Sprite";
      // The number is an index into the 50 bundles pushed above, so the two 50s must stay equal.
      // Entry 123 refers to bundle 23, and each bundle ends up with 400 of the 20,000 entries.
      entry.bundles = {i % 50};
      entry.labels = {"default", i % 2 ? "ui" : "game_default"};
      catalog.entries.push_back(std::move(entry));
    }
    // Kept in memory as well as packed into the bundle, so the parse benchmarks and the full
    // initialisation work on the same text and their ratio is meaningful.
    catalogText = catalog.ToJson();
    corvane::content::BundleWriter writer;
    writer.Add(engine::ContentCatalog::kEntryName, std::vector<std::uint8_t>(catalogText.begin(), catalogText.end()));
    std::vector<std::uint8_t> zip;
    std::string error;
    writer.Finish(zip, error);
    engine::File::WriteAllBytes(root / "bench.bundle", zip);
    engine::RuntimeSettings runtime;
    runtime.catalogs.push_back({engine::RuntimeSettings::kMainCatalogKey, "bench.bundle", "", ""});
    settings = (root / "settings_bench.json").string();
    engine::File::WriteAllText(settings, runtime.ToJson());
    // Points the persistent path into the temporary root, so files placed there do not outlive the
    // run and do not touch a real data directory.
    engine::Application::setPersistentDataPath((root / "persistent").string());
  }
  ~Fixture() { fs::remove_all(root); }
};

// Built on the first call and shared by all benchmarks. Each one calls it before its timed loop,
// so generating and writing the catalog is not measured.
Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_ParseCatalogJsonOnly(benchmark::State& state) {
  const std::string& text = TheFixture().catalogText;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}

void BM_ParseCatalog(benchmark::State& state) {
  const std::string& text = TheFixture().catalogText;
  // Catalog and error string are new in every pass, so a parse never starts from a filled catalog,
  // and destroying the 20,000 entries is part of the measured time.
  for (auto _ : state) {
    engine::ContentCatalog catalog;
    std::string error;
    benchmark::DoNotOptimize(engine::ContentCatalog::Parse(text, catalog, error));
  }
}

void BM_BuildLocator(benchmark::State& state) {
  engine::ContentCatalog catalog;
  std::string error;
  // Parsed once, outside the loop, which leaves the locator build as the only timed work.
  engine::ContentCatalog::Parse(TheFixture().catalogText, catalog, error);
  for (auto _ : state) benchmark::DoNotOptimize(catalog.BuildLocator(nullptr));
}

void BM_InitializeCatalog20000(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  engine::ContentSystem& content = engine::ContentSystem::instance();
  for (auto _ : state) {
    // Each pass starts an initialisation, blocks until it has finished and releases its handle
    // before the next one begins.
    engine::AsyncOperationHandle init = content.InitializeAsync(fixture.settings);
    init.WaitForCompletion();
    if (init.Status() != engine::AsyncOperationStatus::Succeeded) state.SkipWithError("initialisation failed");
    init.Release();
  }
  state.counters["locations"] = static_cast<double>(kLocations);
}

BENCHMARK(BM_ParseCatalogJsonOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLocator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitializeCatalog20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RunRecorder reporter;
  if (!reporter.RunAll(argc, argv)) return 1;
  // Nanoseconds to milliseconds: 85,000,000 becomes 85.0. A command-line filter that leaves this
  // benchmark out gives 0 here and in the ratio below.
  const double init = reporter.Nanoseconds("BM_InitializeCatalog20000") / 1e6;
  std::printf("\ncatalog text: %zu bytes\n", TheFixture().catalogText.size());
  std::printf("initialise 20000 locations: %.1f ms (target < 100 ms), %.2fx a bare JSON parse\n", init,
              reporter.Ratio("BM_InitializeCatalog20000", "BM_ParseCatalogJsonOnly"));
  benchmark::Shutdown();
  // The content system is reset while the runtime is still up. The fixture is a function static,
  // so its files stay on disk until after main returns.
  engine::ContentSystem::instance().Reset();
  engine::Runtime::Shutdown();
  return 0;
}
