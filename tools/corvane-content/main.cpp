#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include <iostream>

#include "tools/corvane-content/ContentBuilder.h"
#include "tools/corvane-content/ContentProject.h"

// corvane-content build <project.json> --out <dir> [--quiet]
int main(int argc, char** argv) try {
  CLI::App app("corvane-content: builds content projects into bundles, a catalog and runtime settings");
  app.require_subcommand(1);
  CLI::App* build = app.add_subcommand("build", "build a content project");
  std::string projectFile;
  std::string outDir;
  bool quiet = false;
  build->add_option("project", projectFile, "the project file (content.json)")->required();
  build->add_option("--out,-o", outDir, "output folder")->required();
  build->add_flag("--quiet,-q", quiet, "no progress lines");
  CLI11_PARSE(app, argc, argv);

  corvane::content::ContentProject project;
  std::string error;
  if (!corvane::content::ContentProject::Load(projectFile, project, error)) {
    std::cerr << "corvane-content: " << error << "\n";
    return 2;
  }
  corvane::content::ContentBuilder::Result result;
  if (!corvane::content::ContentBuilder::Build(project, outDir, quiet ? nullptr : &std::cout, result, error)) {
    std::cerr << "corvane-content: " << error << "\n";
    return 1;
  }
  std::cout << result.catalogHash << "\n";
  return 0;
} catch (const std::exception& e) {
  // Nothing may end the process with an uncaught exception: report it.
  std::fprintf(stderr, "%s: %s\n", "corvane-content", e.what());
  return 1;
} catch (...) {
  std::fprintf(stderr, "%s: unknown error\n", "corvane-content");
  return 1;
}
