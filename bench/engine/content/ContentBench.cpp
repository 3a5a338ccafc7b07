// Initialising the content system from a catalog bundle of 20,000 locations
// (target under 30 ms) and of 200,000 (under 300 ms), against the raw cost of
// reading the same catalog text: one JSON pass that builds nothing.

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

// Times the steps of loading a generated catalog one by one: a syntax pass, a full JSON document,
// the catalog parse, the locator build, and initialisation as a whole. Each size has one fixture,
// which writes a catalog bundle and a settings file naming it to a temporary directory, and keeps
// the catalog text in memory for the steps that need no file. The summary looks results up by run
// name, so it depends on the benchmark names and their size arguments.
constexpr int kSmall = 20000;
constexpr int kLarge = 200000;

struct Fixture {
  fs::path root;
  std::string settings;
  std::string catalogText;

  explicit Fixture(int locations) {
    // The process id keeps concurrent runs apart, and the count keeps the two sizes apart, since
    // each destructor removes its whole directory.
    root = fs::temp_directory_path() /
           ("corvane-content-bench-" + std::to_string(::getpid()) + "-" + std::to_string(locations));
    fs::create_directories(root / "persistent");
    engine::ContentCatalog catalog;
    catalog.locatorId = "bench";
    for (int b = 0; b < 50; ++b) {
      catalog.bundles.push_back({"group" + std::to_string(b), "http://127.0.0.1/group" + std::to_string(b) + ".bundle",
                                 engine::Hash128::Compute(std::to_string(b)).ToString() +
                                     engine::Hash128::Compute(std::to_string(b)).ToString(), 1000000});
    }
    for (int i = 0; i < locations; ++i) {
      engine::ContentCatalog::Entry entry;
      entry.address = "Assets/AssetPackage/ui/item_" + std::to_string(i) + ".png";
      entry.internalId = entry.address;
      entry.type = "Sprite";
      // An index into the 50 bundles pushed above, so the modulus must not exceed that count.
      // Location 73 goes to bundle 23, and 20,000 locations give each bundle 400.
      entry.bundles = {i % 50};
      entry.labels = {"default", i % 2 ? "ui" : "game_default"};
      catalog.entries.push_back(std::move(entry));
    }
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
    engine::Application::setPersistentDataPath((root / "persistent").string());
  }
  ~Fixture() { fs::remove_all(root); }
};

// Each fixture is built by the first call that asks for its size, so a filtered run skips sizes it
// does not use. Benchmarks call this before their loop, which keeps the construction out of the
// measured time. Any count other than kSmall gets the large fixture.
Fixture& TheFixture(int locations) {
  static Fixture small(kSmall);
  if (locations == kSmall) return small;
  static Fixture large(kLarge);
  return large;
}

// The raw baseline: nlohmann's event parser over the catalog text with a
// handler that keeps nothing (what json::accept runs).
void BM_JsonPassOnly(benchmark::State& state) {
  const std::string& text = TheFixture(static_cast<int>(state.range(0))).catalogText;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::accept(text));
}

// Unlike the bare pass, this builds the whole JSON tree, and destroying that temporary tree is
// timed too.
void BM_ParseCatalogDocument(benchmark::State& state) {
  const std::string& text = TheFixture(static_cast<int>(state.range(0))).catalogText;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}

void BM_ParseCatalog(benchmark::State& state) {
  const std::string& text = TheFixture(static_cast<int>(state.range(0))).catalogText;
  for (auto _ : state) {
    // A fresh catalog per iteration means no parse reuses the storage of the one before; its
    // destruction is part of the time.
    engine::ContentCatalog catalog;
    std::string error;
    benchmark::DoNotOptimize(engine::ContentCatalog::Parse(text, catalog, error));
  }
}

void BM_BuildLocator(benchmark::State& state) {
  engine::ContentCatalog catalog;
  std::string error;
  // Parsed once outside the loop, so only the locator build is measured.
  engine::ContentCatalog::Parse(TheFixture(static_cast<int>(state.range(0))).catalogText, catalog, error);
  for (auto _ : state) benchmark::DoNotOptimize(catalog.BuildLocator(nullptr));
}

void BM_InitializeCatalog(benchmark::State& state) {
  Fixture& fixture = TheFixture(static_cast<int>(state.range(0)));
  engine::ContentSystem& content = engine::ContentSystem::instance();
  for (auto _ : state) {
    engine::AsyncOperationHandle init = content.InitializeAsync(fixture.settings);
    init.WaitForCompletion();
    // The recorder drops runs that ended in an error, so after a failure Report finds 0 for this
    // size and prints nothing.
    if (init.Status() != engine::AsyncOperationStatus::Succeeded) state.SkipWithError("initialisation failed");
    init.Release();
    // A game initialises once per run, with no earlier catalog to tear down.
    state.PauseTiming();
    content.Reset();
    state.ResumeTiming();
  }
  state.counters["locations"] = static_cast<double>(state.range(0));
}

// Arg appends the size to the run name, as in "BM_JsonPassOnly/20000", which is the key Report
// puts together. The unit only affects the console, because the recorder converts times back to
// nanoseconds.
BENCHMARK(BM_JsonPassOnly)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCatalogDocument)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCatalog)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLocator)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitializeCatalog)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// Prints nothing if initialisation did not run for this size, and a ratio of 0 if only the other
// benchmark is missing. The target is printed for comparison and does not affect the exit code.
void Report(const bench::RunRecorder& reporter, int locations, double targetMs) {
  const std::string n = "/" + std::to_string(locations);
  const double init = reporter.Nanoseconds("BM_InitializeCatalog" + n) / 1e6;
  if (init == 0) return;
  std::printf("initialise %d locations (%zu bytes of catalog text): %.1f ms (target < %.0f ms), %.2fx a bare JSON pass; "
              "reading the catalog alone %.2fx\n",
              locations, TheFixture(locations).catalogText.size(), init, targetMs,
              reporter.Ratio("BM_InitializeCatalog" + n, "BM_JsonPassOnly" + n),
              reporter.Ratio("BM_ParseCatalog" + n, "BM_JsonPassOnly" + n));
}

}  // namespace

int main(int argc, char** argv) {
  bench::RunRecorder reporter;
  if (!reporter.RunAll(argc, argv)) return 1;
  std::printf("\n");
  Report(reporter, kSmall, 30);
  Report(reporter, kLarge, 300);
  benchmark::Shutdown();
  engine::ContentSystem::instance().Reset();
  engine::Runtime::Shutdown();
  return 0;
}
