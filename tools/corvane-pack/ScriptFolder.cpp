/*
 * Walks a folder tree and sorts what it finds into scripts, skipped paths and problems. Problems
 * do not stop the walk; they are gathered in `error`, one per line, and any of them makes the scan
 * fail at the end. `error` must therefore be empty on entry. The sorted result sets the order in
 * which PackWriter stores the scripts.
 */
#include "tools/corvane-pack/ScriptFolder.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "host/luahost/LuaScriptName.h"

namespace corvane::pack {
namespace {

namespace fs = std::filesystem;

// Compares whole path components, so /a/bc is not inside /a/b although the text starts alike. Both
// paths must already be resolved; the root itself counts as inside.
bool Inside(const fs::path& root, const fs::path& target) {
  const auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return r == root.end();
}

// The map name of a script file, or "" when the file is no script.
std::string MapNameOf(const std::string& relative) {
  if (relative.ends_with(".lua.bytes")) return relative;
  if (relative.ends_with(".lua")) return relative + ".bytes";
  return "";
}

void AddProblem(std::string& error, const std::string& problem) {
  if (!error.empty()) error += "\n";
  error += problem;
}

}  // namespace

bool ScriptFolder::Scan(const fs::path& root, std::vector<Script>& scripts, std::vector<std::string>& skipped,
                        std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    error = "not a folder: " + root.string();
    return false;
  }
  // Link targets are resolved before they are compared, so the root has to be resolved too or a
  // root reached through a link would never match.
  const fs::path realRoot = fs::canonical(root, ec);
  std::vector<Script> found;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    // Kept apart from `ec`, which only the walk itself sets.
    std::error_code query;
    // Lexical: fs::relative would follow links and name the target instead.
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    // Comes before the link check, so a hidden link is skipped wherever it leads. A hidden folder
    // is listed once and its contents are not visited.
    if (entry.path().filename().string().starts_with(".")) {
      if (entry.is_directory(query) && !entry.is_symlink(query)) it.disable_recursion_pending();
      skipped.push_back(relative);
      continue;
    }
    if (entry.is_symlink(query)) {
      const fs::path target = fs::weakly_canonical(entry.path(), query);
      if (query || !Inside(realRoot, target)) {
        AddProblem(error, "symbolic link leads out of the folder: " + relative + " -> " + target.string());
        continue;
      }
      // Links to folders inside are not followed: their files are packed under their own paths.
      if (fs::is_directory(target, query)) continue;
    } else if (entry.is_directory(query)) {
      continue;
    }
    const std::string mapName = MapNameOf(relative);
    // is_regular_file follows links, so a link to a script inside the root is packed under the
    // link's own name, while a dangling one is skipped.
    if (mapName.empty() || !fs::is_regular_file(entry.path(), query)) {
      skipped.push_back(relative);
      continue;
    }
    // "|" separates the fields of a map line and a line break ends it, so either would garble the
    // entry.
    if (relative.find_first_of("|\\\r\n") != std::string::npos) {
      AddProblem(error, "a pack map cannot hold the name " + relative + " (\"|\", \"\\\" or a line break)");
      continue;
    }
    found.push_back({entry.path(), mapName});
  }
  if (ec) AddProblem(error, "cannot list " + root.string() + ": " + ec.message());

  // Directory order is unspecified; sorting gives the same folder the same pack order each time.
  std::sort(found.begin(), found.end(), [](const Script& a, const Script& b) { return a.mapName < b.mapName; });
  std::map<std::string, std::string> owners;
  for (const Script& script : found) {
    // Maps each normalised name to the first script that claimed it. "a.lua" and "a.lua.bytes" in
    // one folder clash, as both get the map name "a.lua.bytes".
    const auto [at, added] = owners.emplace(Corvane::LuaScriptName::Normalise(script.mapName), script.mapName);
    if (!added) {
      AddProblem(error, "name clash: " + at->second + " and " + script.mapName + " both pack as " + at->first);
    }
  }
  if (!error.empty()) return false;
  scripts = std::move(found);
  std::sort(skipped.begin(), skipped.end());
  return true;
}

}  // namespace corvane::pack
