/*
 * Checks wildcard matching on plain strings, then folder creation, listing and deletion on a real
 * temporary folder. The second test builds one small tree and uses it step by step, so each check
 * depends on the ones before it.
 */
#include "engine/io/Directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "tests/engine/io/TempFolder.h"

namespace engine {
namespace {

TEST(DirectoryTest, MatchesWildcardPatterns) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // A star matches any run of characters, even none, and a question mark exactly one. For "abcbc"
  // against "a*bc" the star has to take "bc" as well, since stopping at the first "bc" would leave
  // characters over.
  const Case cases[] = {
      {"main.lua", "*.lua", true},
      {"main.lua.bytes", "*.lua", false},
      {".lua", "*.lua", true},
      {"level_01.json", "level_??.json", true},
      {"level_1.json", "level_??.json", false},
      {"abcbc", "a*bc", true},
      {"abcbd", "a*bc", false},
      {"", "*", true},
      {"x", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Directory::MatchesPattern(c.name, c.pattern), c.matches)
        << c.name << " ~ " << c.pattern;
  }
}

TEST(DirectoryTest, CreatesListsAndDeletesTrees) {
  testing::TempFolder folder;
  // Results are compared as whole strings, so the root needs the same normalized form as the
  // listed paths.
  const std::string root = Path::Normalize(folder.path().string());
  // Missing parent folders are created along the way.
  ASSERT_TRUE(Directory::Create(root + "/scripts/ui/deep"));
  ASSERT_TRUE(Directory::Create(root + "/scripts/ui")) << "existing folder is fine";
  for (const char* name : {"scripts/main.lua", "scripts/conf.json", "scripts/ui/panel.lua",
                           "scripts/ui/deep/x.lua"}) {
    ASSERT_TRUE(File::WriteAllText(root + "/" + name, "--"));
  }

  EXPECT_EQ(Directory::GetFiles(root + "/scripts", "*.lua"),
            (std::vector<std::string>{root + "/scripts/main.lua"}));
  // Results come sorted by path, so "ui/deep/x.lua" precedes "ui/panel.lua".
  EXPECT_EQ(Directory::GetFiles(root + "/scripts", "*.lua", /*recursive=*/true),
            (std::vector<std::string>{root + "/scripts/main.lua", root + "/scripts/ui/deep/x.lua",
                                      root + "/scripts/ui/panel.lua"}));
  EXPECT_EQ(Directory::GetDirectories(root + "/scripts", "*", true),
            (std::vector<std::string>{root + "/scripts/ui", root + "/scripts/ui/deep"}));
  // A missing folder gives an empty list.
  EXPECT_TRUE(Directory::GetFiles(root + "/nowhere").empty());

  EXPECT_FALSE(Directory::Create(root + "/scripts/main.lua")) << "a file is in the way";
  // Delete removes the folder although it still has files and subfolders.
  EXPECT_TRUE(Directory::Delete(root + "/scripts"));
  EXPECT_FALSE(Directory::Exists(root + "/scripts"));
}

}  // namespace
}  // namespace engine
