/*
 * Command line front end for script packs: it packs a folder, or lists, extracts or verifies an
 * existing pair. Parsing fills plain variables, and one Run function then does the work and
 * returns the exit code. Packing goes from file names to folder scan to writer; the other three
 * open the pair through OpenPair first. Results go to stdout, failures to stderr with exit code 1.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>

#include "host/luahost/LuaPackCipher.h"
#include "tools/corvane-pack/PackExtractor.h"
#include "tools/corvane-pack/PackNames.h"
#include "tools/corvane-pack/PackPair.h"
#include "tools/corvane-pack/PackVerifier.h"
#include "tools/corvane-pack/PackWriter.h"
#include "tools/corvane-pack/ScriptFolder.h"

namespace {

using namespace corvane::pack;

// A progress line every this many scripts, for folders larger than that.
constexpr std::size_t kProgressStep = 500;

int Fail(const std::string& error) {
  std::cerr << "corvane-pack: " << error << "\n";
  return 1;
}

// Bound by reference to the options of the pack command; the initial values are what applies when
// an option is left out.
struct PackOptions {
  std::string folder;
  std::string outDir;
  // Not checked by the parser; PackNames::For refuses an unknown value.
  std::string variant = "full";
  bool android = false;
  std::string saveKey;
  bool encipher = false;
  // Has an effect only together with `encipher`; otherwise no cipher is made.
  std::uint64_t seed = Corvane::LuaPackCipher::BuildSeed();
  bool quiet = false;
};

int RunPack(const PackOptions& o) {
  PackNames names;
  std::string error;
  // Comes first so that a wrong variant or option fails before the folder is read or anything is
  // written.
  if (!PackNames::For(o.variant, o.android, o.saveKey, names, error)) return Fail(error);
  std::vector<ScriptFolder::Script> scripts;
  std::vector<std::string> skipped;
  if (!ScriptFolder::Scan(o.folder, scripts, skipped, error)) return Fail(error);
  // An empty folder would otherwise go on to the writer and produce a pair with no scripts.
  if (scripts.empty()) return Fail("no Lua scripts (*.lua) in " + o.folder);
  if (!o.quiet) {
    for (const std::string& path : skipped) std::cout << "corvane-pack: skipped " << path << "\n";
  }
  std::optional<Corvane::LuaPackCipher> cipher;
  if (o.encipher) cipher.emplace(o.seed);
  const PackWriter::Progress progress = [&](std::size_t done, std::size_t total) {
    // For 1200 scripts this prints at 500, 1000 and 1200. Exactly 500 scripts print nothing,
    // because the total must be larger than the step.
    if (!o.quiet && total > kProgressStep && (done % kProgressStep == 0 || done == total)) {
      std::cout << "corvane-pack: " << done << "/" << total << " scripts\n" << std::flush;
    }
  };
  PackWriter::Result result;
  if (!PackWriter::Write(scripts, o.outDir, names, cipher, progress, result, error)) return Fail(error);
  std::cout << "corvane-pack: packed " << result.scripts << " scripts (" << result.dataBytes << " bytes"
            << (o.encipher ? ", enciphered" : "") << ") into " << names.map << " and " << names.data << "\n";
  return 0;
}

// PackPair::Open also returns a pair the host would refuse, with its report but no entries. Unless
// the caller allows that, it becomes null here, so list and extract need a single null check, with
// `error` already set.
std::unique_ptr<PackPair> OpenPair(const std::string& map, const std::string& data, bool allowRefused,
                                   std::string& error) {
  std::unique_ptr<PackPair> pair = PackPair::Open(map, data, error);
  if (pair && !pair->report().ok && !allowRefused) pair.reset();
  return pair;
}

int RunList(const std::string& map, const std::string& data) {
  std::string error;
  const std::unique_ptr<PackPair> pair = OpenPair(map, data, false, error);
  if (!pair) return Fail(error);
  for (const Corvane::LuaPackMap::Entry& entry : pair->entries()) {
    // Looks at the stored bytes themselves, so each script is marked on its own and a pair may mix
    // enciphered and plain ones.
    const bool enciphered = Corvane::LuaPackCipher::IsFileEncrypt(pair->Bytes(entry));
    std::cout << entry.name << "\t" << entry.offset << "\t" << entry.length << (enciphered ? "\tenciphered" : "")
              << "\n";
  }
  return 0;
}

int RunExtract(const std::string& map, const std::string& data, const std::string& outDir, bool keepCipher,
               std::uint64_t seed) {
  std::string error;
  const std::unique_ptr<PackPair> pair = OpenPair(map, data, false, error);
  if (!pair) return Fail(error);
  const Corvane::LuaPackCipher cipher(seed);
  // The null pointer is what tells Extract to keep both the bytes and the ".bytes" names; the seed
  // then plays no part.
  const std::optional<std::size_t> written = PackExtractor::Extract(*pair, outDir, keepCipher ? nullptr : &cipher, error);
  if (!written) return Fail(error);
  std::cout << "corvane-pack: extracted " << *written << " scripts into " << outDir << "\n";
  return 0;
}

int RunVerify(const std::string& map, const std::string& data, std::uint64_t seed) {
  std::string error;
  // Refused pairs are allowed through so that their bad lines can be printed below; a null result
  // means that a half could not be read.
  const std::unique_ptr<PackPair> pair = OpenPair(map, data, true, error);
  if (!pair) return Fail(error);
  if (!pair->report().ok) {
    for (const Corvane::LuaPackLineProblem& problem : pair->report().badLines) {
      std::cerr << "corvane-pack: line " << problem.line << ": " << problem.text << "\n";
    }
    return Fail("the host would refuse this pack: " + error);
  }
  // Reached only for a pair the host accepts, since a refused one has no entries to check.
  const std::vector<std::string> findings = PackVerifier::Check(*pair, Corvane::LuaPackCipher(seed));
  for (const std::string& finding : findings) std::cerr << "corvane-pack: " << finding << "\n";
  // Any finding makes the command fail, so a build script can rely on the exit code alone.
  if (!findings.empty()) return Fail(std::to_string(findings.size()) + " problem(s) in " + map);
  std::cout << "corvane-pack: " << pair->entries().size() << " scripts, all well\n";
  return 0;
}

// Shared by pack, extract and verify so the option reads the same in each. `seed` is kept by
// reference and must outlive the parsing; its value at this call is the default shown in the help.
void AddSeed(CLI::App* command, std::uint64_t& seed) {
  command->add_option("--seed", seed, "seed of the cipher's key stream (default: the host build's)")
      ->capture_default_str();
}

}  // namespace

// corvane-pack pack|list|extract|verify ...: see docs/corvane-pack.md.
int main(int argc, char** argv) try {
  CLI::App app("corvane-pack: packs folders of Lua scripts into the host's script packs (map and data pairs)");
  // Exactly one subcommand must be given, which the dispatch at the end of main relies on.
  app.require_subcommand(1);

  PackOptions pack;
  CLI::App* packCommand = app.add_subcommand("pack", "pack a folder of *.lua files into a map/data pair");
  packCommand->add_option("folder", pack.folder, "the scripts' root folder")->required();
  packCommand->add_option("--out,-o", pack.outDir, "output folder")->required();
  packCommand->add_option("--variant", pack.variant, "full, min, minconf, mintalk, mingame, overlay or saved")
      ->capture_default_str();
  packCommand->add_flag("--android", pack.android, "name the full pack for 32-bit Android (\"android\" prefix)");
  packCommand->add_option("--save-key", pack.saveKey, "the saved overlay's \"updateSaveKey\" value (variant saved)");
  packCommand->add_flag("--encipher", pack.encipher, "encipher every script");
  AddSeed(packCommand, pack.seed);
  packCommand->add_flag("--quiet,-q", pack.quiet, "only the summary line");

  // Shared by list, extract and verify; only one of them can be parsed in a run, so they do not
  // overwrite each other's values.
  std::string map;
  std::string data;
  std::string outDir;
  bool keepCipher = false;
  // Separate from pack.seed, which belongs to the pack command alone; both start from the host
  // build's seed.
  std::uint64_t seed = Corvane::LuaPackCipher::BuildSeed();
  CLI::App* list = app.add_subcommand("list", "list the scripts of a pair (name, offset, length)");
  CLI::App* extract = app.add_subcommand("extract", "write the scripts of a pair back out as files");
  CLI::App* verify = app.add_subcommand("verify", "check a pair the way the host reads it, and that its scripts compile");
  for (CLI::App* command : {list, extract, verify}) {
    command->add_option("map", map, "the map file (luamap.bytes)")->required();
    command->add_option("data", data, "the data file (kadata.bytes)")->required();
  }
  extract->add_option("--out,-o", outDir, "output folder")->required();
  extract->add_flag("--keep-cipher", keepCipher, "write the bytes as stored, under the map names");
  AddSeed(extract, seed);
  AddSeed(verify, seed);
  CLI11_PARSE(app, argc, argv);

  if (*packCommand) return RunPack(pack);
  if (*list) return RunList(map, data);
  if (*extract) return RunExtract(map, data, outDir, keepCipher, seed);
  // No test needed: with one subcommand required and the other three ruled out, this is verify.
  return RunVerify(map, data, seed);
} catch (const std::exception& e) {
  // Nothing may end the process with an uncaught exception: report it.
  std::fprintf(stderr, "%s: %s\n", "corvane-pack", e.what());
  return 1;
} catch (...) {
  std::fprintf(stderr, "%s: unknown error\n", "corvane-pack");
  return 1;
}
