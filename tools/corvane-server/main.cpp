// corvane-server: the reference update server (docs/corvane-server.md).
#include "tools/corvane-server/ServerCommandLine.h"
#include "tools/corvane-server/UpdateServer.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include <csignal>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv) try {
  using namespace corvane::server;
  ServerSettings settings;
  bool clearFaults = false;
  CLI::App app{"corvane-server: serves a content folder and the two update calls"};
  ServerCommandLine::AddStartOptions(app, settings);
  ServerCommandLine::AddRuntimeOptions(app, settings.runtime, clearFaults);
  app.get_option("--content")->required();
  CLI11_PARSE(app, argc, argv);

  // Signals go to one waiting thread, set up before any other thread starts
  // so every thread inherits the blocked mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  UpdateServer server(settings);
  std::thread([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
  }).detach();
  return server.Run();
} catch (const std::exception& e) {
  // Nothing may end the process with an uncaught exception: report it.
  std::fprintf(stderr, "%s: %s\n", "corvane-server", e.what());
  return 1;
} catch (...) {
  std::fprintf(stderr, "%s: unknown error\n", "corvane-server");
  return 1;
}
