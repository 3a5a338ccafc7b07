#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Path strings. Both "\" and "/" count as separators on input; results use
// "/" only. Purely lexical: nothing here touches the file system.
class Path {
 public:
  Path() = delete;

  // "\" becomes "/", runs of "/" collapse, "." segments go, a trailing "/"
  // goes (except for the root itself). ".." is kept: resolving it lexically
  // would be wrong across symbolic links.
  static std::string Normalize(std::string_view path);

  // Joins with "/"; a later absolute part replaces what came before.
  static std::string Combine(std::string_view first, std::string_view second);
  static std::string Combine(std::initializer_list<std::string_view> parts);

  // "a/b.txt" -> "b.txt"; "a/b/" -> "".
  static std::string GetFileName(std::string_view path);
  // "a/b.tar.gz" -> "b.tar".
  static std::string GetFileNameWithoutExtension(std::string_view path);
  // ".gz" for "b.tar.gz"; "" without one. A leading dot does not start an
  // extension (".profile" has none).
  static std::string GetExtension(std::string_view path);
  // "a/b/c.txt" -> "a/b"; "/c.txt" -> "/"; "c.txt" -> "".
  static std::string GetDirectoryName(std::string_view path);
  // extension with or without its dot; "" removes the extension.
  static std::string ChangeExtension(std::string_view path, std::string_view extension);

  static bool IsAbsolute(std::string_view path);

  // root + "/" + relative for a relative name that comes from outside, or
  // nothing when the name could leave root: empty, absolute (also "C:..."),
  // containing NUL, or any ".." segment (even one that would stay inside).
  static std::optional<std::string> SafeJoin(std::string_view root, std::string_view relative);
};

}  // namespace engine
