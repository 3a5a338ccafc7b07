/*
 * Pins down how path strings are split, joined and normalized, using tables of inputs and expected
 * results. The checks compare strings and create no files. Results use forward slashes even where
 * the input has backslashes. SafeJoin differs from Combine: it returns an optional that is empty
 * when a name is refused.
 */
#include "engine/io/Path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace engine {
namespace {

TEST(PathTest, SplitsNamesAndExtensions) {
  // Only the last dot starts an extension, and a dot at the start or end of the name does not:
  // "c.tar.gz" gives ".gz", while ".profile" and "name." give none.
  struct Case {
    const char* path;
    const char* fileName;
    const char* stem;
    const char* extension;
    const char* directory;
  };
  const Case cases[] = {
      {"a/b/c.txt", "c.txt", "c", ".txt", "a/b"},
      {"a\\b\\c.tar.gz", "c.tar.gz", "c.tar", ".gz", "a/b"},
      {"/c.lua", "c.lua", "c", ".lua", "/"},
      {"c", "c", "c", "", ""},
      {"dir/.profile", ".profile", ".profile", "", "dir"},
      {"dir/name.", "name.", "name.", "", "dir"},
      {"a/b/", "", "", "", "a/b"},
      {"a//b///c.png", "c.png", "c", ".png", "a/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Path::GetFileName(c.path), c.fileName);
    EXPECT_EQ(Path::GetFileNameWithoutExtension(c.path), c.stem);
    EXPECT_EQ(Path::GetExtension(c.path), c.extension);
    EXPECT_EQ(Path::GetDirectoryName(c.path), c.directory);
  }
}

TEST(PathTest, CombineNormalizeAndChangeExtension) {
  EXPECT_EQ(Path::Combine("a\\b", "c/d.lua"), "a/b/c/d.lua");
  EXPECT_EQ(Path::Combine("a/", "/abs/x"), "/abs/x");
  EXPECT_EQ(Path::Combine("", "x"), "x");
  EXPECT_EQ(Path::Combine({"root", "sub", "f.txt"}), "root/sub/f.txt");
  EXPECT_EQ(Path::Normalize("./a//./b/"), "a/b");
  // Repeated separators shrink to one, but ".." stays, since Normalize does not resolve it.
  EXPECT_EQ(Path::Normalize("\\\\a\\..\\b"), "/a/../b");
  EXPECT_EQ(Path::Normalize("/"), "/");
  EXPECT_EQ(Path::Normalize("./"), ".");

  EXPECT_EQ(Path::ChangeExtension("a/b.txt", ".png"), "a/b.png");
  EXPECT_EQ(Path::ChangeExtension("a/b.txt", "png"), "a/b.png");
  EXPECT_EQ(Path::ChangeExtension("a/b", ".png"), "a/b.png");
  // The dot in the folder name must not be taken for the start of an extension.
  EXPECT_EQ(Path::ChangeExtension("a.d/b", ".png"), "a.d/b.png");
  EXPECT_EQ(Path::ChangeExtension("a/b.tar.gz", ""), "a/b.tar");
}

TEST(PathTest, SafeJoinRefusesNamesThatLeaveTheirFolder) {
  // Names that resolve to the root itself, such as "a/..", are refused too. The NUL case passes
  // its length, because a plain literal would stop at "a".
  const std::string refused[] = {
      "",
      "..",
      "../x",
      "a/../../x",
      "a/..",
      "a\\..\\..\\x",
      "/etc/passwd",
      "\\\\server\\share",
      "C:\\Windows",
      "c:relative",
      std::string("a\0b", 3),
      ".",
      "./",
  };
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Path::SafeJoin("/data/root", name), std::nullopt);
  }

  // Two dots count as a parent step only when they are the whole segment, so "..hidden" is an
  // ordinary name.
  const std::pair<const char*, const char*> accepted[] = {
      {"a.txt", "/data/root/a.txt"},
      {"sub/b.lua", "/data/root/sub/b.lua"},
      {"sub\\c.lua", "/data/root/sub/c.lua"},
      {"..hidden", "/data/root/..hidden"},
      {"a/./b", "/data/root/a/b"},
  };
  for (const auto& [name, joined] : accepted) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Path::SafeJoin("/data/root", name), std::optional<std::string>(joined));
  }
}

}  // namespace
}  // namespace engine
