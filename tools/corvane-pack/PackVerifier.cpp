/*
 * Collects findings about an accepted pair as lines of text, where an empty list means nothing was
 * found. Problems the reader already reported come first, then name, coverage and compile checks
 * on the entries the pair kept. No check stops the others, so one run shows all findings.
 */
#include "tools/corvane-pack/PackVerifier.h"

#include <algorithm>
#include <memory>

#include "engine/lua/LuaApi.h"
#include "host/luahost/LuaScriptName.h"

namespace corvane::pack {
namespace {

using Corvane::LuaPackMap;

std::string At(const LuaPackMap::Entry& entry) {
  return "line " + std::to_string(entry.line) + " (" + std::string(entry.name) + ")";
}

// Walks the entries by offset while `covered` holds the end of the bytes claimed so far. In 30
// bytes of data, scripts at 0 to 10 and 15 to 25 give two gaps: 10 to 15 and 25 to 30.
void CheckCoverage(const PackPair& pair, std::vector<std::string>& findings) {
  std::vector<LuaPackMap::Entry> byOffset = pair.entries();
  std::stable_sort(byOffset.begin(), byOffset.end(),
                   [](const LuaPackMap::Entry& a, const LuaPackMap::Entry& b) { return a.offset < b.offset; });
  std::uint64_t covered = 0;
  for (const LuaPackMap::Entry& entry : byOffset) {
    if (entry.offset > covered) {
      findings.push_back("bytes " + std::to_string(covered) + " to " + std::to_string(entry.offset) +
                         " belong to no script");
    } else if (entry.offset < covered) {
      findings.push_back(At(entry) + ": overlaps the script before it");
    }
    // The maximum matters when a script lies inside an earlier one: after 0 to 10, a script at 4
    // to 7 must not pull the end back to 7 and cause a false gap.
    covered = std::max(covered, entry.end());
  }
  if (covered < pair.data().size()) {
    findings.push_back("bytes " + std::to_string(covered) + " to " + std::to_string(pair.data().size()) +
                       " belong to no script");
  }
}

void CheckCompiles(const PackPair& pair, const Corvane::LuaPackCipher& cipher, std::vector<std::string>& findings) {
  const std::unique_ptr<lua_State, void (*)(lua_State*)> L(luaL_newstate(), &lua_close);
  for (const LuaPackMap::Entry& entry : pair.entries()) {
    std::vector<std::uint8_t> bytes = pair.Bytes(entry);
    const bool enciphered = Corvane::LuaPackCipher::IsFileEncrypt(bytes);
    if (enciphered) bytes = cipher.Decrypt(bytes);
    // Looked at after deciphering, so a precompiled chunk that was stored enciphered is passed
    // over as well.
    if (!bytes.empty() && bytes[0] == 0x1b) continue;
    // The leading "=" makes Lua show the rest as the chunk name unchanged in its messages.
    const std::string chunk = "=" + std::string(entry.name);
    // Only compiles: the chunk is left on the stack and never called, so no script code runs.
    if (luaL_loadbuffer(L.get(), reinterpret_cast<const char*>(bytes.data()), bytes.size(), chunk.c_str()) != 0) {
      findings.push_back(At(entry) + ": does not compile" +
                         (enciphered ? " once deciphered (is --seed the one it was packed with?)" : "") + ": " +
                         lua_tostring(L.get(), -1));
    }
    // Drops the compiled chunk or the error message, so the stack does not grow with each script.
    // The message has to be read before this.
    lua_settop(L.get(), 0);
  }
}

}  // namespace

std::vector<std::string> PackVerifier::Check(const PackPair& pair, const Corvane::LuaPackCipher& cipher) {
  std::vector<std::string> findings;
  for (const Corvane::LuaPackLineProblem& problem : pair.report().badLines) {
    findings.push_back("line " + std::to_string(problem.line) + ": " + problem.text);
  }
  for (const std::string& name : pair.report().duplicates) {
    findings.push_back("duplicate name " + name + " (the host keeps the first entry)");
  }
  for (const LuaPackMap::Entry& entry : pair.entries()) {
    const std::string normalised = Corvane::LuaScriptName::Normalise(entry.name);
    if (!normalised.ends_with(".lua.bytes") || normalised.starts_with(".") ||
        normalised.find("..") != std::string::npos) {
      findings.push_back(At(entry) + ": no module path finds it (names are dotted paths ending in .lua.bytes)");
    }
  }
  CheckCoverage(pair, findings);
  CheckCompiles(pair, cipher, findings);
  return findings;
}

}  // namespace corvane::pack
