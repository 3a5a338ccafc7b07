/*
 * Command line front end that either writes a signing key pair or builds a project. A build loads
 * the project, then the optional signer, then runs the builder; each step reports through the same
 * error string, which goes to stderr on failure. Stdout carries the results: the two key paths, or
 * any progress lines followed by the catalog hash.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include <iostream>
#include <memory>

#include "tools/corvane-content/ContentBuilder.h"
#include "tools/corvane-content/ContentProject.h"
#include "tools/corvane-content/ContentSigner.h"

namespace {

int Keygen(const std::string& outDir) {
  std::string error;
  if (!corvane::content::ContentSigner::GenerateKeyPair(outDir, error)) {
    std::cerr << "corvane-content: " << error << "\n";
    return 1;
  }
  std::cout << outDir << "/" << corvane::content::ContentSigner::kPrivateKeyName << "\n"
            << outDir << "/" << corvane::content::ContentSigner::kPublicKeyName << "\n";
  return 0;
}

}  // namespace

// corvane-content build <project.json> --out <dir> [--signing-key FILE] [--quiet]
// corvane-content keygen --out <dir>
int main(int argc, char** argv) try {
  CLI::App app("corvane-content: builds content projects into bundles, a catalog and runtime settings");
  app.require_subcommand(1);
  CLI::App* build = app.add_subcommand("build", "build a content project");
  std::string projectFile;
  std::string outDir;
  std::string signingKey;
  bool quiet = false;
  build->add_option("project", projectFile, "the project file (content.json)")->required();
  build->add_option("--out,-o", outDir, "output folder")->required();
  build->add_option("--signing-key", signingKey,
                    "PEM Ed25519 private key that signs the catalog (kept outside the project and the output)");
  build->add_flag("--quiet,-q", quiet, "no progress lines");
  CLI::App* keygen = app.add_subcommand("keygen", "make a content signing key pair");
  std::string keyDir;
  keygen->add_option("--out,-o", keyDir, "folder for the private key (mode 0600) and the public key")->required();
  // CLI11 stores into the variables above by reference, so they must be declared before this and
  // stay in scope. On --help or a bad command line the macro returns from main with CLI11's own
  // exit code.
  CLI11_PARSE(app, argc, argv);

  if (keygen->parsed()) return Keygen(keyDir);

  corvane::content::ContentProject project;
  std::string error;
  // Exit code 2 marks a project or key that could not be loaded; a failed build, a failed keygen
  // or an exception gives 1.
  if (!corvane::content::ContentProject::Load(projectFile, project, error)) {
    std::cerr << "corvane-content: " << error << "\n";
    return 2;
  }
  std::unique_ptr<corvane::content::ContentSigner> signer;
  // Runs after the project load because project.folder is one of the two folders handed to Load.
  // Without --signing-key the signer stays null and Build receives a null pointer.
  if (!signingKey.empty()) {
    signer = corvane::content::ContentSigner::Load(signingKey, {project.folder, outDir}, error);
    if (!signer) {
      std::cerr << "corvane-content: " << error << "\n";
      return 2;
    }
  }
  corvane::content::ContentBuilder::Result result;
  if (!corvane::content::ContentBuilder::Build(project, outDir, quiet ? nullptr : &std::cout, result, error,
                                               signer.get())) {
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
