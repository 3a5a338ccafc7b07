/*
 * Splits, joins and cleans path strings without asking the file system. Segments and LastSeparator
 * treat both kinds of slash alike, and the public functions build on them. Combine passes its
 * result through Normalize, while ChangeExtension keeps the separators as they came. SafeJoin
 * checks a relative name first and only then hands it to Combine.
 */
#include "engine/io/Path.h"

#include <vector>

namespace engine {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The loop runs one step past the end so the last segment is closed too. Empty segments are
// dropped: "a//b/" gives "a" and "b". The views point into path, which must outlive them.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) segments.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return segments;
}

bool HasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::size_t LastSeparator(std::string_view path) {
  // Counting i from size down to 1 and reading i - 1 keeps the unsigned index from wrapping below
  // zero.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

// Position of the extension's dot inside a file name, or npos.
std::size_t ExtensionDot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A name that ends in a dot, such as "a.", has no extension either.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
    return std::string_view::npos;
  }
  return dot;
}

}  // namespace

std::string Path::Normalize(std::string_view path) {
  std::string result;
  // Segments drops the leading separator, so the root is recorded here. "/a/./b\c/" starts as "/",
  // grows to "/a", skips ".", and ends as "/a/b/c".
  if (!path.empty() && IsSeparator(path.front())) result.push_back('/');
  for (std::string_view segment : Segments(path)) {
    if (segment == ".") continue;
    if (!result.empty() && result.back() != '/') result += '/';
    result += segment;
  }
  if (result.empty() && !path.empty()) return ".";  // only "." segments
  return result;
}

bool Path::IsAbsolute(std::string_view path) {
  return (!path.empty() && IsSeparator(path.front())) || HasDrivePrefix(path);
}

std::string Path::Combine(std::string_view first, std::string_view second) {
  if (second.empty()) return Normalize(first);
  // An empty first part must not reach the join below, where "" and "b" would become the absolute
  // "/b".
  if (first.empty() || IsAbsolute(second)) return Normalize(second);
  std::string joined(first);
  joined += '/';
  joined += second;
  return Normalize(joined);
}

std::string Path::Combine(std::initializer_list<std::string_view> parts) {
  std::string result;
  // The empty start makes the first part stand alone: "a", "/b", "c" gives "a", then "/b", then
  // "/b/c".
  for (std::string_view part : parts) result = Combine(result, part);
  return result;
}

std::string Path::GetFileName(std::string_view path) {
  const std::size_t slash = LastSeparator(path);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Path::GetFileNameWithoutExtension(std::string_view path) {
  std::string name = GetFileName(path);
  const std::size_t dot = ExtensionDot(name);
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string Path::GetExtension(std::string_view path) {
  const std::string name = GetFileName(path);
  const std::size_t dot = ExtensionDot(name);
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string Path::GetDirectoryName(std::string_view path) {
  const std::size_t slash = LastSeparator(path);
  if (slash == std::string_view::npos) return {};
  // Cutting at position 0 would give "", the answer for a path with no folder.
  if (slash == 0) return "/";
  return Normalize(path.substr(0, slash));
}

std::string Path::ChangeExtension(std::string_view path, std::string_view extension) {
  const std::size_t slash = LastSeparator(path);
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  // Only the file name is searched, so dots in folder names do not count. For "a.b/c.txt" and
  // "md", nameStart is 4 and dot is 1, which keeps "a.b/c" and gives "a.b/c.md".
  const std::size_t dot = ExtensionDot(path.substr(nameStart));
  std::string result(dot == std::string_view::npos ? path : path.substr(0, nameStart + dot));
  if (!extension.empty()) {
    if (extension.front() != '.') result += '.';
    result += extension;
  }
  return result;
}

std::optional<std::string> Path::SafeJoin(std::string_view root, std::string_view relative) {
  // Combine would let an absolute name replace root altogether, so it has to be refused here.
  if (relative.empty() || IsAbsolute(relative)) return std::nullopt;
  // C file functions stop at a NUL and would open a different name from the one checked.
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;
  bool namesSomething = false;
  for (std::string_view segment : Segments(relative)) {
    if (segment == "..") return std::nullopt;
    if (segment != ".") namesSomething = true;
  }
  if (!namesSomething) return std::nullopt;  // "." or "/" alone would be root itself
  return Combine(root, relative);
}

}  // namespace engine
