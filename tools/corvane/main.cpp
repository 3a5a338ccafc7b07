// corvane: runs a game package.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "tools/corvane/LuaCommand.h"
#include "tools/corvane/Player.h"

// The try block is the whole function body, so the handlers at the end also cover command setup,
// parsing and the Player's construction, not only the run. The exit status is whatever
// LuaCommand::Main, the parser or Player::Run returns, or 1 after an exception.
int main(int argc, char** argv) try {
  // `lua` hands everything after the script to the script untouched, so it
  // is dispatched before option parsing.
  if (argc >= 2 && std::string_view(argv[1]) == "lua") return corvane::LuaCommand::Main(argc, argv);

  CLI::App app{"corvane: runs a Corvane game package"};
  // Exactly one subcommand must be given, so a bare `corvane` is a parse error. The code after
  // parsing relies on this and builds the Player without asking which one was chosen.
  app.require_subcommand(1);
  // Registered so that the help lists it; a command line with `lua` as its first argument has
  // already returned above.
  app.add_subcommand("lua", "Run a Lua script with every module and binding opened: lua FILE [ARGS...]");

  // The options below bind to these fields by reference, so they hold the user's values only after
  // parsing, and this object must outlive it. A field whose option is absent keeps its
  // PlayerOptions default.
  corvane::PlayerOptions options;
  CLI::App* run = app.add_subcommand("run", "Load an app package, open its first scene and run the frame loop");
  run->add_option("package", options.package, "App package folder (package.json, Resources/, StreamingAssets/, Scenes/)")
      ->required();
  run->add_option("--scene", options.scene, "Open this scene of the package instead of the first one");
  run->add_option("--frames", options.frames, "Stop after N frames (default: run until the game quits)")
      ->check(CLI::PositiveNumber);
  run->add_option("--data-dir", options.dataDir,
                  "Persistent data folder: preferences, downloaded content, saved files "
                  "(default: $XDG_DATA_HOME/corvane/<identifier>)");
  run->add_option("--platform", options.platform, "Platform to present to the game")
      ->check(CLI::IsMember({"android", "ios", "desktop"}));
  run->add_option("--device", options.deviceProfile,
                  "Device profile JSON: platform, screen, language and the native side's answers")
      ->check(CLI::ExistingFile);
  run->add_option("--fixed-dt", options.fixedDelta,
                  "Advance every frame by this many seconds without waiting for the wall clock "
                  "(deterministic runs)")
      ->check(CLI::PositiveNumber);
  run->add_option("--var", options.variables,
                  "NAME=VALUE: sets the content variable {NAME} (server addresses of settings, catalogs and "
                  "scene fields); repeatable")
      ->check([](const std::string& text) {
        // A validator returns an empty string to accept. `ApiUrl=` passes with an empty value and
        // `A=b=c` passes too, while `=x` (found at 0) and `ApiUrl` (not found) are refused.
        const auto equals = text.find('=');
        return equals == 0 || equals == std::string::npos ? std::string("expected NAME=VALUE") : std::string();
      });
  run->add_option("--content-key", options.contentKey,
                  "PEM Ed25519 public key that content must be signed by (in place of the package's "
                  "contentPublicKey)");
  run->add_option("--screenshot", options.screenshot,
                  "Draw headless and write what the main camera sees after the last frame as PNG "
                  "(after --frames N frames; 1 frame when --frames is not given)");
  run->add_flag("--quiet", options.quiet, "Print only warnings, errors and the closing summary");
  run->add_flag("--debug", options.debug,
                "Debug mode: read loose Lua scripts (StreamingAssets/Lua) instead of the script packs");

  // Returns from main on a parse error, and also for --help, which exits with status 0, so no
  // Player is built in either case.
  CLI11_PARSE(app, argc, argv);

  corvane::Player player(options);
  return player.Run();
} catch (const std::exception& e) {
  // Nothing may end the process with an uncaught exception: report it.
  std::fprintf(stderr, "%s: %s\n", "corvane", e.what());
  return 1;
} catch (...) {
  std::fprintf(stderr, "%s: unknown error\n", "corvane");
  return 1;
}
