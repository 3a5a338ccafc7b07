/*
 * Tests the preference store through its static calls: typed values, deletion, persistence, a
 * killed process and damaged files. The fixture opens a store in a temporary folder before each
 * test and closes it afterwards. Tests that check persistence close the store and open it again by
 * file path, so the values must come from disk. The damage tests overwrite the closed file and
 * expect the next open to report it, set it aside and start an empty store.
 */
#include "engine/io/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "tests/engine/io/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// SetUp passes the folder, while tests reopen with file(); both must lead to the same store.
// TearDown closes whichever store the test left open.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Prefs::Open(folder_.path())); }
  void TearDown() override { Prefs::Close(); }

  fs::path file() const { return folder_ / std::string(Prefs::kDefaultFileName); }

  // Files named "<prefs.db>.corrupt-*" next to the store.
  std::vector<std::string> SetAsideFiles() const {
    return Directory::GetFiles(folder_.path(), std::string(Prefs::kDefaultFileName) + ".corrupt-*");
  }

  // Destroyed after TearDown has run, so the store is closed before its folder object goes away.
  testing::TempFolder folder_;
};

TEST_F(PrefsTest, ValuesAreTypedAndWrongTypesReadAsDefaults) {
  Prefs::SetInt("int", 42);
  Prefs::SetFloat("float", 2.5f);
  Prefs::SetString("string", "hello");

  // Each key is read as all three types. Only the read that matches the stored type gives the
  // value; the other two fall back to the caller's default.
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // Defaults used for the reads: -1, -1.5f, "default".
  const Case cases[] = {
      {"int", 42, -1.5f, "default"},
      {"float", -1, 2.5f, "default"},
      {"string", -1, -1.5f, "hello"},
      {"missing", -1, -1.5f, "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Prefs::GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(Prefs::GetFloat(c.key, -1.5f), c.asFloat);
    EXPECT_EQ(Prefs::GetString(c.key, "default"), c.asString);
  }
  EXPECT_EQ(Prefs::GetInt("missing"), 0);
  EXPECT_EQ(Prefs::GetFloat("missing"), 0.0f);
  EXPECT_EQ(Prefs::GetString("missing"), "");

  // A new value of another type replaces the old one and its type.
  Prefs::SetString("int", "now text");
  EXPECT_EQ(Prefs::GetInt("int", -1), -1);
  EXPECT_EQ(Prefs::GetString("int"), "now text");
}

TEST_F(PrefsTest, HasKeyDeleteKeyAndDeleteAll) {
  Prefs::SetInt("a", 1);
  Prefs::SetString("b", "");
  EXPECT_TRUE(Prefs::HasKey("a"));
  EXPECT_TRUE(Prefs::HasKey("b")) << "an empty string is still a value";
  EXPECT_FALSE(Prefs::HasKey("c"));

  Prefs::DeleteKey("a");
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_TRUE(Prefs::HasKey("b"));

  Prefs::SetFloat("c", 1.0f);
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("b"));
  EXPECT_FALSE(Prefs::HasKey("c"));
}

TEST_F(PrefsTest, ValuesPersistAcrossReopen) {
  Prefs::SetInt("coins", 120);
  Prefs::SetFloat("volume", 0.25f);
  Prefs::SetString("name", "玩家");
  ASSERT_TRUE(Prefs::Save());
  Prefs::SetInt("afterSave", 7);  // Close saves this one
  Prefs::Close();

  ASSERT_TRUE(Prefs::Open(file()));
  EXPECT_EQ(Prefs::GetInt("coins"), 120);
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("name"), "玩家");
  EXPECT_EQ(Prefs::GetInt("afterSave"), 7);
}

TEST_F(PrefsTest, SavedValuesSurviveAKilledProcess) {
  // Closed before the fork so that the child opens the file for itself instead of inheriting an
  // open store.
  Prefs::Close();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves through _exit with a different code per step, and the parent prints that
    // code if the expected kill did not happen.
    if (!Prefs::Open(file())) ::_exit(1);
    Prefs::SetInt("level", 17);
    Prefs::SetString("updateSaveKey", "v1.2.3");
    Prefs::SetFloat("progress", 0.75f);
    if (!Prefs::Save()) ::_exit(2);
    ::kill(::getpid(), SIGKILL);  // no destructors, no close: a crash
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A normal exit means the child never reached its crash, and the reads below would then prove
  // nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  Debug::Capture log;
  ASSERT_TRUE(Prefs::Open(file()));
  EXPECT_EQ(Prefs::GetInt("level"), 17);
  EXPECT_EQ(Prefs::GetString("updateSaveKey"), "v1.2.3");
  EXPECT_EQ(Prefs::GetFloat("progress"), 0.75f);
  // An unclean end must not be mistaken for damage: no error is logged and no file is set aside.
  EXPECT_EQ(log.Count(LogType::Error), 0);
  EXPECT_TRUE(SetAsideFiles().empty());
}

TEST_F(PrefsTest, SqlInKeysAndValuesIsStoredVerbatim) {
  const std::string key = "'; DROP TABLE prefs; --";
  const std::string value = "x'); DELETE FROM prefs; --\"\\";
  // The explicit length keeps the NUL and the "b" after it; without it the string would be just
  // "a".
  const std::string withNul("a\0b", 3);
  Prefs::SetInt("other", 5);
  Prefs::SetString(key, value);
  Prefs::SetString(withNul, withNul);
  Prefs::Close();

  ASSERT_TRUE(Prefs::Open(file()));
  EXPECT_EQ(Prefs::GetString(key), value);
  EXPECT_EQ(Prefs::GetString(withNul), withNul);
  EXPECT_FALSE(Prefs::HasKey("a")) << "the key must not be cut at the NUL";
  EXPECT_EQ(Prefs::GetInt("other"), 5);
}

// Ways a database file gets damaged; each gets the bytes of a good store.
enum class Damage { Garbage, Truncated, NotADatabase };

// Inherits the open and close steps of PrefsTest and adds the kind of damage as the parameter.
class PrefsDamageTest : public PrefsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(PrefsDamageTest, DamagedFileIsReportedSetAsideAndReplaced) {
  for (int i = 0; i < 400; ++i) {
    // 400 values of 200 characters make 80000 bytes of text, which puts the file well above the
    // 40000 checked below. The fill letter repeats after 26 keys, so key0 and key26 both hold "a".
    Prefs::SetString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
  }
  Prefs::Close();
  std::vector<std::uint8_t> bytes = File::ReadAllBytes(file());
  ASSERT_GT(bytes.size(), 40000u);
  switch (GetParam()) {
    case Damage::Garbage:
      // The cast keeps the low 8 bits: index 0 gives 17, index 1 gives 148, and index 2 gives 279,
      // stored as 23.
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 17);
      break;
    case Damage::Truncated:
      // Keeps the beginning of the file, so its header is still there but most of the content is
      // gone.
      bytes.resize(bytes.size() / 3);
      break;
    case Damage::NotADatabase: {
      const std::string text = "this is a text file, not a store\n";
      bytes.assign(text.begin(), text.end());
      break;
    }
  }
  ASSERT_TRUE(File::WriteAllBytes(file(), bytes));

  // Must exist before the open, which is the call expected to log.
  Debug::Capture log;
  ASSERT_TRUE(Prefs::Open(file()));
  EXPECT_TRUE(log.Contains(file().string(), LogType::Error));

  const auto aside = SetAsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(File::ReadAllBytes(aside[0]), bytes) << "the damaged file is kept as it was";

  // The replacement starts empty; nothing is carried over from the damaged file.
  EXPECT_FALSE(Prefs::HasKey("key1"));
  Prefs::SetInt("fresh", 3);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Close();
  // A second open shows that the new store really was written to disk and is not taken for
  // damaged.
  ASSERT_TRUE(Prefs::Open(file()));
  EXPECT_EQ(Prefs::GetInt("fresh"), 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrefsDamageTest,
                         ::testing::Values(Damage::Garbage, Damage::Truncated, Damage::NotADatabase));

}  // namespace
}  // namespace engine
