#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/luahost/LuaPackCipher.h"
#include "host/luahost/LuaPackReader.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;
using Corvane::LuaDictionary;
using Corvane::LuaPackCipher;
using Corvane::LuaPackReader;
using Bytes = std::vector<std::uint8_t>;

struct ToolRun {
  int status = -1;
  std::string output;
};

// The built corvane-pack with `args`, stdout and stderr together.
ToolRun Pack(const std::string& args) {
  const std::string command = std::string(CORVANE_BINARY_DIR) + "/tools/corvane-pack/corvane-pack " + args + " 2>&1";
  ToolRun run;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  return run;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }

class PackTool : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = corvane::test::TestFolder("corvane-pack");
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  std::string P(const std::string& relative) const { return "'" + (root_ / relative).string() + "'"; }
  // A small game: two folders, a top-level entry script, one precompiled-name file and things to skip.
  void WriteScripts() {
    Write("src/mainEx.lua", "require 'game.main'\n");
    Write("src/game/main.lua", "function Main(scene) return scene end\n");
    Write("src/game/ui/Panel.lua", "local t = {} -- " + std::string(100, 'x') + "\nreturn t\n");
    Write("src/config/items.lua.bytes", "return {1, 2, 3}\n");
    Write("src/README.txt", "not a script");
    Write("src/.git/hooks.lua", "hidden");
  }
  LuaDictionary ReadBack(const std::string& map = "out/luamap.bytes", const std::string& data = "out/kadata.bytes") {
    LuaDictionary scripts;
    const Corvane::LuaPackReport report = LuaPackReader::ReadFiles(root_ / map, root_ / data, scripts);
    EXPECT_TRUE(report.ok) << report.error;
    EXPECT_TRUE(report.badLines.empty());
    EXPECT_TRUE(report.duplicates.empty());
    return scripts;
  }

  fs::path root_;
};

TEST_F(PackTool, PlainPackReadsBackThroughTheHostsReaderAndExtractsToTheSameFiles) {
  WriteScripts();
  const ToolRun run = Pack("pack " + P("src") + " --out " + P("out"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("packed 4 scripts"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("skipped README.txt"), std::string::npos) << run.output;
  // The map names are the relative paths, in byte order, with CR LF line ends.
  const std::string map = Slurp(root_ / "out/luamap.bytes");
  EXPECT_EQ(map.substr(0, map.find("\r\n")), "config/items.lua.bytes|0|17");
  EXPECT_NE(map.find("\r\ngame/ui/Panel.lua.bytes|"), std::string::npos) << map;

  const LuaDictionary scripts = ReadBack();
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(S(scripts.at("mainex.lua.bytes")), Slurp(root_ / "src/mainEx.lua"));
  EXPECT_EQ(S(scripts.at("game.ui.panel.lua.bytes")), Slurp(root_ / "src/game/ui/Panel.lua"));
  EXPECT_EQ(S(scripts.at("config.items.lua.bytes")), "return {1, 2, 3}\n");
  for (const auto& [name, bytes] : scripts) EXPECT_FALSE(LuaPackCipher::IsFileEncrypt(bytes)) << name;

  const ToolRun verify = Pack("verify " + P("out/luamap.bytes") + " " + P("out/kadata.bytes"));
  EXPECT_EQ(verify.status, 0) << verify.output;
  const ToolRun list = Pack("list " + P("out/luamap.bytes") + " " + P("out/kadata.bytes"));
  ASSERT_EQ(list.status, 0) << list.output;
  EXPECT_NE(list.output.find("game/main.lua.bytes\t"), std::string::npos) << list.output;
  EXPECT_EQ(list.output.find("enciphered"), std::string::npos);

  const ToolRun extract = Pack("extract " + P("out/luamap.bytes") + " " + P("out/kadata.bytes") + " --out " + P("back"));
  ASSERT_EQ(extract.status, 0) << extract.output;
  EXPECT_EQ(Slurp(root_ / "back/game/ui/Panel.lua"), Slurp(root_ / "src/game/ui/Panel.lua"));
  EXPECT_EQ(Slurp(root_ / "back/config/items.lua"), "return {1, 2, 3}\n");
  // Packing the extracted folder gives the same pair.
  ASSERT_EQ(Pack("pack " + P("back") + " --out " + P("again") + " -q").status, 0);
  EXPECT_EQ(Slurp(root_ / "again/kadata.bytes"), Slurp(root_ / "out/kadata.bytes"));
  EXPECT_EQ(Slurp(root_ / "again/luamap.bytes"), map);
}

TEST_F(PackTool, EncipheredPackDeciphersWithTheSharedSeedOnly) {
  WriteScripts();
  ASSERT_EQ(Pack("pack " + P("src") + " --out " + P("out") + " --encipher -q").status, 0);
  const LuaDictionary scripts = ReadBack();
  ASSERT_EQ(scripts.size(), 4u);
  for (const auto& [name, bytes] : scripts) EXPECT_TRUE(LuaPackCipher::IsFileEncrypt(bytes)) << name;
  // The default seed is the host build's: the host's own cipher reads the tool's output.
  EXPECT_EQ(S(LuaPackCipher::Default().Decrypt(scripts.at("game.main.lua.bytes"))),
            Slurp(root_ / "src/game/main.lua"));

  const std::string pair = P("out/luamap.bytes") + " " + P("out/kadata.bytes");
  EXPECT_EQ(Pack("verify " + pair).status, 0);
  const ToolRun wrongSeed = Pack("verify " + pair + " --seed 99");
  EXPECT_EQ(wrongSeed.status, 1);
  EXPECT_NE(wrongSeed.output.find("is --seed the one it was packed with?"), std::string::npos) << wrongSeed.output;
  EXPECT_NE(Pack("list " + pair).output.find("\tenciphered"), std::string::npos);

  // Another seed on both sides works, and extract deciphers with it.
  ASSERT_EQ(Pack("pack " + P("src") + " --out " + P("seeded") + " --encipher --seed 99 -q").status, 0);
  const std::string seeded = P("seeded/luamap.bytes") + " " + P("seeded/kadata.bytes");
  EXPECT_EQ(Pack("verify " + seeded + " --seed 99").status, 0);
  ASSERT_EQ(Pack("extract " + seeded + " --seed 99 --out " + P("back")).status, 0);
  EXPECT_EQ(Slurp(root_ / "back/mainEx.lua"), Slurp(root_ / "src/mainEx.lua"));
  ASSERT_EQ(Pack("extract " + seeded + " --keep-cipher --out " + P("raw")).status, 0);
  const std::string stored = Slurp(root_ / "raw/mainEx.lua.bytes");
  EXPECT_TRUE(stored.starts_with("quibrel"));
  EXPECT_EQ(S(LuaPackCipher(99).Decrypt(Bytes(stored.begin(), stored.end()))), Slurp(root_ / "src/mainEx.lua"));
}

TEST_F(PackTool, NamesThatNormaliseAlikeAreRefusedWithBothPaths) {
  Write("src/Game/Main.lua", "return 1");
  Write("src/game/main.lua", "return 2");
  Write("src/a/b.lua", "return 3");
  Write("src/a.b.lua", "return 4");
  const ToolRun run = Pack("pack " + P("src") + " --out " + P("out"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("Game/Main.lua.bytes and game/main.lua.bytes both pack as game.main.lua.bytes"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("a.b.lua.bytes and a/b.lua.bytes both pack as a.b.lua.bytes"), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(root_ / "out/luamap.bytes"));
  EXPECT_FALSE(fs::exists(root_ / "out/kadata.bytes"));
}

TEST_F(PackTool, VariantsNameTheirPairsTheWayTheHostAsks) {
  Write("src/main.lua", "return 1");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "luamap.bytes|kadata.bytes"},
      {"--variant full --android", "androidluamap.bytes|androidkadata.bytes"},
      {"--variant min", "min_luamap.bytes|min_kadata.bytes"},
      {"--variant minconf", "minconf_luamap.bytes|minconf_kadata.bytes"},
      {"--variant mintalk", "mintalk_luamap.bytes|mintalk_kadata.bytes"},
      {"--variant mingame", "mingame_luamap.bytes|mingame_kadata.bytes"},
      {"--variant overlay", "update_luamap.bytes|update_kadata.bytes"},
      {"--variant saved --save-key 1.0.3", "1.0.3_luamap.bytes|1.0.3_kadata.bytes"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string out = "out" + std::to_string(i);
    const ToolRun run = Pack("pack " + P("src") + " --out " + P(out) + " -q " + cases[i].first);
    ASSERT_EQ(run.status, 0) << cases[i].first << ": " << run.output;
    const std::string& names = cases[i].second;
    const std::string map = names.substr(0, names.find('|'));
    const std::string data = names.substr(names.find('|') + 1);
    EXPECT_TRUE(fs::exists(root_ / out / map)) << cases[i].first;
    EXPECT_EQ(ReadBack(out + "/" + map, out + "/" + data).size(), 1u) << cases[i].first;
  }
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"--variant min --android", "--android applies to the full pack only"},
      {"--variant saved", "the saved overlay needs --save-key"},
      {"--variant saved --save-key ../up", "the saved overlay needs --save-key"},
      {"--save-key 3", "--save-key applies to the saved overlay only"},
      {"--variant huge", "unknown variant \"huge\""},
  };
  for (const auto& [args, error] : refused) {
    const ToolRun run = Pack("pack " + P("src") + " --out " + P("refused") + " " + args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_NE(run.output.find(error), std::string::npos) << args << ": " << run.output;
  }
  EXPECT_FALSE(fs::exists(root_ / "refused"));
}

TEST_F(PackTool, SymbolicLinksMayNotLeaveTheFolder) {
  Write("src/main.lua", "return 1");
  Write("outside/secret.lua", "return 'secret'");
  fs::create_directories(root_ / "src/lib");
  fs::create_symlink(root_ / "src/main.lua", root_ / "src/lib/alias.lua");
  const ToolRun inside = Pack("pack " + P("src") + " --out " + P("ok") + " -q");
  ASSERT_EQ(inside.status, 0) << inside.output;
  EXPECT_EQ(S(ReadBack("ok/luamap.bytes", "ok/kadata.bytes").at("lib.alias.lua.bytes")), "return 1");

  fs::create_symlink(root_ / "outside/secret.lua", root_ / "src/lib/secret.lua");
  fs::create_directory_symlink(root_ / "outside", root_ / "src/ext");
  const ToolRun run = Pack("pack " + P("src") + " --out " + P("out"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("symbolic link leads out of the folder: lib/secret.lua"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("symbolic link leads out of the folder: ext"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(root_ / "out/kadata.bytes"));
}

TEST_F(PackTool, LargeFoldersShowProgress) {
  for (int i = 0; i < 501; ++i) Write("src/s" + std::to_string(i) + ".lua", "return " + std::to_string(i));
  const ToolRun run = Pack("pack " + P("src") + " --out " + P("out"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("corvane-pack: 500/501 scripts\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("corvane-pack: 501/501 scripts\n"), std::string::npos) << run.output;
  EXPECT_EQ(ReadBack().size(), 501u);
  EXPECT_EQ(Pack("pack " + P("src") + " --out " + P("out2") + " -q").output.find("/501 scripts"), std::string::npos);
}

TEST_F(PackTool, BadPairsGetAClearErrorAndNothingLeavesTheOutputFolder) {
  Write("ok/luamap.bytes", "a.lua.bytes|0|8\r\nb.lua.bytes|8|8\r\n");
  Write("ok/kadata.bytes", "return 1return 2");
  Write("ok/cut.bytes", "return 1retu");
  Write("ok/badmap.bytes", "a.lua.bytes|0|8\r\nb.lua.bytes|x|8\r\nc.lua.bytes|99|1\r\nnot-lua|0|8\r\nb.lua.bytes|8|8\r\n");
  Write("ok/evil.bytes", "../../evil.lua.bytes|0|8\r\n");
  Write("ok/empty.bytes", "");
  Write("empty/.keep", "");
  const std::string map = P("ok/luamap.bytes");
  struct Case {
    std::string args;
    int status;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"verify " + map + " " + P("ok/cut.bytes"), 1, "the data is truncated"},
      {"list " + map + " " + P("ok/none.bytes"), 1, "the data is missing: "},
      {"list " + P("ok/none.bytes") + " " + P("ok/kadata.bytes"), 1, "the map is missing: "},
      {"verify " + P("ok/empty.bytes") + " " + P("ok/kadata.bytes"), 1, "the map is empty"},
      {"verify " + P("ok/badmap.bytes") + " " + P("ok/kadata.bytes"), 1, "line 2: offset is not a number: \"x\""},
      {"verify " + P("ok/badmap.bytes") + " " + P("ok/kadata.bytes"), 1,
       "line 3: entry ends at byte 100, past the end of the data (16 bytes)"},
      {"verify " + P("ok/badmap.bytes") + " " + P("ok/kadata.bytes"), 1, "line 4 (not-lua): no module path finds it"},
      {"verify " + P("ok/badmap.bytes") + " " + P("ok/kadata.bytes"), 1, "line 4 (not-lua): overlaps"},
      {"extract " + P("ok/evil.bytes") + " " + P("ok/kadata.bytes") + " --out " + P("x/y"), 1,
       "line 1: the name ../../evil.lua.bytes would leave the output folder"},
      {"pack " + P("empty") + " --out " + P("o"), 1, "no Lua scripts (*.lua) in "},
      {"pack " + P("nowhere") + " --out " + P("o"), 1, "not a folder: "},
      {"--help", 0, "pack"},
      {"pack --help", 0, "--encipher"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Pack(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.output;
    EXPECT_NE(run.output.find(c.text), std::string::npos) << c.args << ": " << run.output;
  }
  EXPECT_FALSE(fs::exists(root_ / "evil.lua"));
  EXPECT_FALSE(fs::exists(root_ / "x"));
  EXPECT_FALSE(fs::exists(root_ / "o"));
  // The good pair was left as it was.
  EXPECT_EQ(ReadBack("ok/luamap.bytes", "ok/kadata.bytes").size(), 2u);
}

}  // namespace
