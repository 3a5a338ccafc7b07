/*
 * Runs `corvane lua` on small scripts written on the spot and checks exit status, stdout and
 * stderr separately. A test writes a script into its own folder and passes the returned path to
 * Run, which starts the binary through the shell and collects both streams from files. Many checks
 * sit in the scripts themselves: a failed Lua assert ends the script with an error, so the status
 * and the missing final print give it away, and stderr holds the reason.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

// A status of -1 stands for a process that did not exit normally, a value no real exit status can
// take.
struct LuaRun {
  int status = -1;
  std::string out;
  std::string err;
};

class CorvaneLua : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("corvane-lua-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writing a name again replaces the file. The temporary stream is closed before the path is
  // returned, so the script is complete when it runs.
  std::string Write(const std::string& name, const std::string& code) const {
    const fs::path path = dir_ / name;
    std::ofstream(path) << code;
    return path.string();
  }

  // A file that cannot be opened gives an empty string, not an error.
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Runs `corvane lua <args>` with stdout and stderr kept apart.
  LuaRun Run(const std::string& args, const std::string& env = "") const {
    const fs::path out = dir_ / "stdout.txt";
    const fs::path err = dir_ / "stderr.txt";
    // env goes in front as a shell assignment, such as CORVANE_DATA_DIR=/x, and so holds for this
    // one command. Both output files are overwritten by each run, which is why their text is
    // copied into the result.
    const std::string command = env + " " + Binary() + " lua " + args + " >" + out.string() + " 2>" + err.string();
    const int raw = std::system(command.c_str());
    LuaRun run;
    // system returns a wait status, not the exit code: on Linux os.exit(7) arrives as 1792 (7 x
    // 256) and is unpacked to 7 here.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }

  static std::string Binary() { return std::string(CORVANE_BINARY_DIR) + "/tools/corvane/corvane"; }

  fs::path dir_;
};

TEST_F(CorvaneLua, ArgIsSetAsTheStandaloneInterpreterSetsIt) {
  // The length operator counts from index 1, so the script at 0 and the program at -1 are left out
  // and two arguments give 2. The same two must also arrive through the script's varargs.
  const std::string script = Write("args.lua", R"(
    local a, b = ...
    io.write(arg[0], "|", arg[1], "|", arg[2], "|", #arg, "|", a, "|", b, "|", arg[-1], "\n")
  )");
  const LuaRun run = Run(script + " one --two");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, script + "|one|--two|2|one|--two|" + Binary() + "\n") << "options after FILE belong to the script";
}

TEST_F(CorvaneLua, EveryBindingAndModuleIsOpen) {
  // Lies beside the script, not in the test's working directory, so require finds it only by
  // looking in the script's folder.
  Write("helper.lua", "return {answer = 42}");
  const std::string script = Write("all.lua", R"(
    assert(require("helper").answer == 42, "modules next to the script are found")
    assert(Engine.Vector3.New(1, 2, 3).y == 2)
    assert(Engine.Input.GetKey(Engine.KeyCode.A) == false)
    Engine.PlayerPrefs.SetInt("runs", 1)
    assert(Engine.PlayerPrefs.GetInt("runs") == 1)
    assert(type(Routine.Start) == "function" and type(FrameEvents.Update) == "table")
    assert(type(Corvane.Util) == "table", "host types are bound")
    assert(pb and lpeg and bit and require("cjson") and require("lz4"))
    print("all open")
  )");
  const LuaRun run = Run(script);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "all open\n") << run.err;
}

TEST_F(CorvaneLua, ARaisedErrorExitsWithOneAndATraceback) {
  const std::string script = Write("fails.lua", R"(
    local function inner() error("boom") end
    inner()
  )");
  const LuaRun run = Run(script);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("fails.lua:2: boom"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("stack traceback:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("in function 'inner'"), std::string::npos) << run.err;
}

TEST_F(CorvaneLua, ExitStatusCases) {
  struct Case {
    const char* code;
    int status;
    // An empty part is found at position 0 of any text, so those cases check the status alone.
    const char* errPart;
  };
  // The pcall case shows that os.exit is not an error a script can catch: if it were, the script
  // would go on to print and end with 0 instead of 4.
  const Case cases[] = {
      {"print('done')", 0, ""},
      {"io.stdout:write('bye') os.exit(7)", 7, ""},
      {"os.exit(0)", 0, ""},
      {"os.exit(false)", 1, ""},
      {"pcall(os.exit, 4) print('not reached')", 4, ""},
      {"local x = = 1", 1, "corvane lua: "},  // syntax error
  };
  for (const Case& c : cases) {
    const LuaRun run = Run(Write("case.lua", c.code));
    EXPECT_EQ(run.status, c.status) << c.code << "\n" << run.err;
    EXPECT_NE(run.err.find(c.errPart), std::string::npos) << c.code << "\n" << run.err;
  }
  const LuaRun missing = Run((dir_ / "absent.lua").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
  // Status 2 keeps a wrong command line apart from a script that fails or cannot be opened, which
  // gives 1.
  EXPECT_EQ(Run("").status, 2) << "no script is a usage error";
}

// Folders are not scripts: neither as FILE nor for the script's own loads,
// where they are ordinary Lua errors (the process must not abort).
TEST_F(CorvaneLua, FoldersGiveErrorsNotAborts) {
  // The folder carries the .lua ending so that require("folder") meets an existing entry of the
  // right name that is not a file.
  fs::create_directories(dir_ / "folder.lua");
  const LuaRun folder = Run(dir_.string());
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("corvane lua: cannot open " + dir_.string()), std::string::npos) << folder.err;

  // The parentheses around the varargs cut them to one value, the folder path. The arguments 1,
  // true make find search for plain text, so dots in the message are not read as patterns.
  const std::string script = Write("loads.lua", R"(
    local ok, err = pcall(dofile, (...))
    assert(not ok and err:find("cannot open", 1, true), err)
    ok, err = pcall(require, "folder")
    assert(not ok and err:find("no script 'folder.lua'", 1, true), err)
    print("survived")
  )");
  const LuaRun run = Run(script + " " + (dir_ / "folder.lua").string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "survived\n") << run.err;
}

TEST_F(CorvaneLua, NativeModulesAreRequiredByName) {
  // Comparing tables with == tests identity, so require has to return the very table held by the
  // global, not a second copy.
  const LuaRun run = Run(Write("req.lua", R"(
    for _, name in ipairs({"pb", "lpeg", "bit", "pack", "lfs"}) do
      assert(require(name) == _G[name] and type(_G[name]) == "table", name)
    end
    print("required")
  )"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "required\n") << run.err;
}

TEST_F(CorvaneLua, PreferencesPersistInTheConfiguredDataFolder) {
  const fs::path data = dir_ / "data";
  const std::string env = "CORVANE_DATA_DIR=" + data.string();
  ASSERT_EQ(Run(Write("set.lua", "Engine.PlayerPrefs.SetString('k', 'v') assert(Engine.PlayerPrefs.Save())"), env).status, 0);
  const LuaRun read = Run(Write("get.lua", "io.write(Engine.PlayerPrefs.GetString('k', 'none'))"), env);
  EXPECT_EQ(read.out, "v") << read.err;
  ASSERT_EQ(Run(Write("exit.lua", "Engine.PlayerPrefs.SetInt('n', 9) os.exit(3)"), env).status, 3);
  EXPECT_EQ(Run(Write("getn.lua", "io.write(Engine.PlayerPrefs.GetInt('n'))"), env).out, "9")
      << "os.exit saves the store like a normal end";
  // Runs without the env prefix, so the 'v' saved earlier must not show up and the script gets its
  // default.
  const LuaRun fresh = Run(Write("get2.lua", "io.write(Engine.PlayerPrefs.GetString('k', 'none'))"));
  EXPECT_EQ(fresh.out, "none") << "without a data folder the store is temporary";
}

}  // namespace
