// Large downloads from a loopback server: engine/web against the curl
// command-line tool fetching the same file in the same run, and how much the
// resident memory grows while a download streams to disk.
//
//   bench_engine_web [--web_size_mb=N] [benchmark flags]   (default 64; the target is stated for 200)

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/common/RunRecorder.h"
#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/web/DownloadHandlerFile.h"
#include "engine/web/StagedDownload.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebSystem.h"

namespace {

std::filesystem::path g_dir;
// In bytes and always a whole number of MiB. StartServer writes a file of this size, and the
// benchmarks check what they fetched against it.
std::uint64_t g_size = 64ull << 20;
std::string g_url;
pid_t g_server = -1;

// Serves g_dir/blob.bin in 256 KiB reads, so the server itself stays small.
[[noreturn]] void RunServer(int portPipe) {
  // Runs in the forked child and never returns. It leaves through _exit, so the exit handlers and
  // buffered output inherited from the parent are not run or written a second time.
  httplib::Server server;
  const std::string file = (g_dir / "blob.bin").string();
  server.Get("/blob.bin", [file](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(
        static_cast<size_t>(g_size), "application/octet-stream",
        [file](size_t offset, size_t length, httplib::DataSink& sink) {
          // The server answers on several threads. Each has its own open file and buffer, so
          // neither the read position nor the data needs a lock. The file stays open for the
          // thread's later calls.
          thread_local std::FILE* in = nullptr;
          thread_local std::string buffer(256 * 1024, '\0');
          if (in == nullptr) in = std::fopen(file.c_str(), "rb");
          if (in == nullptr || std::fseek(in, static_cast<long>(offset), SEEK_SET) != 0) return false;
          // The library calls back with a new offset until the whole length is sent, so a short
          // read is fine: 64 MiB takes at least 256 calls. Returning false ends the response
          // early.
          const size_t want = std::min(length, buffer.size());
          const size_t got = std::fread(buffer.data(), 1, want, in);
          if (got == 0) return false;
          sink.write(buffer.data(), got);
          return true;
        });
  });
  // The system picks a free port. It is bound before the number goes through the pipe, so the
  // parent never learns a port that is not yet taken.
  const int port = server.bind_to_any_port("127.0.0.1");
  if (write(portPipe, &port, sizeof(port)) != sizeof(port)) _exit(1);
  close(portPipe);
  server.listen_after_bind();
  _exit(0);
}

bool StartServer() {
  // The process id in the name keeps two runs at the same time out of each other's files.
  g_dir = std::filesystem::temp_directory_path() / ("corvane-web-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_dir);
  {
    // The inner block closes the stream, so the file is fully written before the server process
    // exists.
    std::ofstream out(g_dir / "blob.bin", std::ios::binary);
    std::string chunk(1 << 20, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 131) >> 3);
    for (std::uint64_t written = 0; written < g_size; written += chunk.size()) {
      out.write(chunk.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(chunk.size(), g_size - written)));
    }
  }
  int fds[2];
  if (pipe(fds) != 0) return false;
  // A separate process: the server's memory must not count as ours.
  g_server = fork();
  if (g_server == 0) {
    close(fds[0]);
    RunServer(fds[1]);
  }
  // The parent has to close its copy of the write end. Otherwise, if the child ended before
  // sending a port, the read below would wait forever instead of seeing the end of the pipe.
  close(fds[1]);
  int port = 0;
  const bool ok = read(fds[0], &port, sizeof(port)) == sizeof(port) && port > 0;
  close(fds[0]);
  g_url = "http://127.0.0.1:" + std::to_string(port) + "/blob.bin";
  return ok;
}

void StopServer() {
  // The test matters because g_server is -1 until the fork, and kill with -1 signals every process
  // the user is allowed to signal. Waiting then collects the child, so none is left behind as a
  // zombie.
  if (g_server > 0) {
    kill(g_server, SIGTERM);
    waitpid(g_server, nullptr, 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    // The field name includes its colon, and the extra 1 steps over the tab after it. For a line
    // "VmRSS:", tab, "20480 kB", atol skips the spaces, reads 20480 and stops at the unit. An
    // unknown field answers 0.
    if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
  }
  return 0;
}

// Resets the peak so VmHWM afterwards is the peak of this download alone.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Finish(benchmark::State& state, long rssBefore, long peakKb) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_size));
  // Kilobytes in, megabytes out: 20480 before and a peak of 30720 give 10.0. The peak is the
  // highest of all iterations, while the callers pass the resident size from before the last one.
  state.counters["rss_growth_MB"] = static_cast<double>(std::max(0L, peakKb - rssBefore)) / 1024.0;
}

void BM_CurlCommandLine(benchmark::State& state) {
  const std::string target = (g_dir / "curl.bin").string();
  // With -f an HTTP error becomes a failing exit code, so an error page is not taken for a
  // download. The time includes starting the shell and curl itself. No memory figure is recorded,
  // as curl runs in another process.
  const std::string command = "curl -s -f -o '" + target + "' '" + g_url + "'";
  for (auto _ : state) {
    // Every case writes a fresh file: replacing one costs the file system
    // extra work that would blur the comparison.
    state.PauseTiming();
    std::filesystem::remove(target);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0 || std::filesystem::file_size(target) != g_size) {
      state.SkipWithError("curl failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_size));
}

// Outside the timing: no target file yet and a fresh peak mark; answers the
// resident size before the run.
long FreshRun(benchmark::State& state, const std::filesystem::path& target) {
  state.PauseTiming();
  std::filesystem::remove(target);
  // The target is removed and the resident size read before the peak is reset, so the new mark
  // starts from about the same level as the size returned.
  const long before = StatusKb("VmRSS:");
  ResetPeak();
  state.ResumeTiming();
  return before;
}

void BM_WebRequestToFile(benchmark::State& state) {
  const auto target = g_dir / "web.bin";
  long before = 0;
  long peak = 0;
  for (auto _ : state) {
    before = FreshRun(state, target);
    engine::Ref<engine::WebRequest> request = engine::MakeRef<engine::WebRequest>(g_url, "GET");
    request->setDownloadHandler(engine::MakeRef<engine::DownloadHandlerFile>(target));
    if (request->WaitForCompletion() != engine::WebRequestResult::Success ||
        std::filesystem::file_size(target) != g_size) {
      state.SkipWithError(request->error().c_str());
      return;
    }
    // Read while the request still exists, so memory it holds on to is part of the figure.
    peak = std::max(peak, StatusKb("VmHWM:"));
  }
  Finish(state, before, peak);
}

void BM_StagedDownloadSizeChecked(benchmark::State& state, engine::HashAlgorithm algorithm) {
  const auto target = g_dir / "staged.bin";
  std::string hash;
  if (algorithm != engine::HashAlgorithm::None) {
    // The expected hash comes from the served file and is worked out once before the loop. Only
    // the hashing done by the download itself is timed.
    hash = *engine::StreamHasher::HashFile(algorithm, g_dir / "blob.bin");
  }
  long before = 0;
  long peak = 0;
  for (auto _ : state) {
    before = FreshRun(state, target);
    engine::StagedDownloadOptions options;
    options.url = g_url;
    options.destination = target;
    options.expectedSize = g_size;
    options.hashAlgorithm = algorithm;
    options.expectedHash = hash;
    engine::Ref<engine::StagedDownload> download = engine::StagedDownload::Start(options);
    if (download->WaitForCompletion() != engine::WebRequestResult::Success) {
      state.SkipWithError(download->error().c_str());
      return;
    }
    peak = std::max(peak, StatusKb("VmHWM:"));
  }
  Finish(state, before, peak);
}

// Frame-driven: the download advances only from Runtime ticks, as in a game.
void BM_WebRequestByFrames(benchmark::State& state) {
  const auto target = g_dir / "frames.bin";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(target);
    state.ResumeTiming();
    engine::Ref<engine::WebRequest> request = engine::MakeRef<engine::WebRequest>(g_url, "GET");
    request->setDownloadHandler(engine::MakeRef<engine::DownloadHandlerFile>(target));
    // Only starts the request; the ticks below carry it on. The step of 1/60 is just the time
    // reported to each tick, and the loop adds no wait of its own between them.
    request->SendWebRequest();
    while (!request->isDone()) engine::Runtime::Tick(1.0f / 60.0f);
    // Being done does not mean it worked, since a failed request also ends the loop.
    if (request->result() != engine::WebRequestResult::Success) {
      state.SkipWithError(request->error().c_str());
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_size));
}

// Real time, because much of the work happens in other processes or threads that this thread's CPU
// time would not show. The count is fixed at 8, so each case moves the same amount of data.
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_WebRequestToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
// The captured name becomes part of the benchmark's name, as in BM_StagedDownloadSizeChecked/size,
// and PrintRatios looks it up in that form.
BENCHMARK_CAPTURE(BM_StagedDownloadSizeChecked, size, engine::HashAlgorithm::None)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK_CAPTURE(BM_StagedDownloadSizeChecked, md5, engine::HashAlgorithm::MD5)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK_CAPTURE(BM_StagedDownloadSizeChecked, sha256, engine::HashAlgorithm::SHA256)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_WebRequestByFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void PrintRatios(const bench::RunRecorder& reporter) {
  const double curl = reporter.Nanoseconds("BM_CurlCommandLine");
  std::printf("\ndownload of %.0f MB from loopback; throughput relative to the curl tool (targets: plain file\n"
              "handler >= 2x, StagedDownload with SHA-256 >= 1.2x),\n"
              "resident memory growth during the download (target < 16 MB for 200 MB)\n",
              static_cast<double>(g_size) / 1048576.0);
  std::printf("%-40s %12s %12s %14s\n", "case", "MB/s", "vs curl", "RSS growth MB");
  const struct {
    const char* label;
    const char* run;
  } rows[] = {
      {"curl command line", "BM_CurlCommandLine"},
      {"WebRequest + file handler", "BM_WebRequestToFile"},
      {"StagedDownload, size check", "BM_StagedDownloadSizeChecked/size"},
      {"StagedDownload, size + MD5", "BM_StagedDownloadSizeChecked/md5"},
      {"StagedDownload, size + SHA-256", "BM_StagedDownloadSizeChecked/sha256"},
      {"WebRequest advanced by frames", "BM_WebRequestByFrames"},
  };
  for (const auto& row : rows) {
    const double ns = reporter.Nanoseconds(row.run);
    // Rows without a time, such as those left out by a filter, are not printed.
    if (ns <= 0) continue;
    // The time is for one whole download: 64 MB in 20 ms is 3200 MB/s, and if curl took 40 ms the
    // next column reads 2.00x.
    const double mbps = static_cast<double>(g_size) / 1048576.0 / (ns / 1e9);
    const double growth = reporter.Counter(row.run, "rss_growth_MB");
    std::printf("%-40s %12.0f %11.2fx %14.1f\n", row.label, mbps, curl > 0 ? curl / ns : 0.0, growth);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Our own flag first; the rest goes to the benchmark library.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--web_size_mb=", 14) == 0) {
      g_size = std::strtoull(argv[i] + 14, nullptr, 10) << 20;
    } else {
      // Packs the remaining arguments towards the front in place. kept never passes i, so no
      // argument is overwritten before it has been looked at.
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A size of 0, which is also what a value that is not a number turns into, stops here before any
  // file is written. StopServer then clears up whatever part of the start did succeed.
  if (g_size == 0 || !StartServer()) {
    std::fprintf(stderr, "bench_engine_web: cannot start the loopback server\n");
    StopServer();
    return 1;
  }
  engine::Debug::SetConsoleOutput(false);
  bench::RunRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  // Comes after the last benchmark, since each of them fetches from the child process, and also
  // deletes the downloaded files.
  StopServer();
  engine::Runtime::Shutdown();
  return 0;
}
