#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/content/CatalogReader.h"
#include "engine/content/ContentSignatureVerifier.h"
#include "tools/corvane-content/ContentSigner.h"

namespace {

namespace fs = std::filesystem;
using corvane::content::ContentSigner;
using engine::ContentSignatureVerifier;

// corvane-content keygen and build --signing-key, run as the tool itself.
class ContentSigningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("corvane-content-signing-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    Write("project/a.txt", "alpha");
    Write("project/content.json",
          R"({"name": "demo", "groups": [{"name": "art", "assets": [{"path": "a.txt", "address": "a"}]}]})");
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // Runs the tool; answers its exit status, output in output_.
  int Tool(const std::string& args) {
    const std::string tool = std::string(CORVANE_BINARY_DIR) + "/tools/corvane-content/corvane-content";
    const std::string command = tool + " " + args + " > " + (root_ / "tool.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    output_ = Slurp(root_ / "tool.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int BuildWith(const fs::path& key) {
    return Tool("build " + (root_ / "project/content.json").string() + " --out " + (root_ / "out").string() +
                " --quiet --signing-key " + key.string());
  }
  std::string LastLine() const {
    std::string text = output_;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.find_last_of('\n') + 1);
  }

  fs::path root_;
  std::string output_;
};

TEST_F(ContentSigningTest, KeygenThenSignedBuildVerifiesWithThePublicKey) {
  const fs::path keys = root_ / "keys";
  ASSERT_EQ(Tool("keygen --out " + keys.string()), 0) << output_;
  const fs::path privateKey = keys / ContentSigner::kPrivateKeyName;
  struct stat info {};
  ASSERT_EQ(::stat(privateKey.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(Tool("keygen --out " + keys.string()), 1) << "an existing key is never replaced";
  EXPECT_NE(output_.find("already exists"), std::string::npos) << output_;

  ASSERT_EQ(BuildWith(privateKey), 0) << output_;
  const std::string h = LastLine();
  std::string error;
  const auto verifier = ContentSignatureVerifier::FromPem(Slurp(keys / ContentSigner::kPublicKeyName), error);
  ASSERT_TRUE(verifier) << error;
  std::string text;
  ASSERT_TRUE(engine::CatalogReader::ReadFile(root_ / "out" / (h + ".bundle"), text, error)) << error;
  const std::string signature = Slurp(root_ / "out" / (h + ".sig"));
  EXPECT_TRUE(verifier->Verifies(text, signature));
  EXPECT_FALSE(verifier->Verifies(text + " ", signature));
  fs::remove_all(root_ / "out");
  ASSERT_EQ(BuildWith(privateKey), 0) << output_;
  EXPECT_EQ(Slurp(root_ / "out" / (h + ".sig")), signature) << "a signed build is repeatable too";

  // Nothing of the private key reaches the output.
  const std::string pem = Slurp(privateKey);
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "out")) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = Slurp(entry.path());
    EXPECT_EQ(bytes.find("PRIVATE KEY"), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find(pem.substr(28, 40)), std::string::npos) << entry.path();
  }
}

TEST_F(ContentSigningTest, RefusesKeysInsideTheProjectOrOutputAndFilesThatAreNoSigningKey) {
  ASSERT_EQ(Tool("keygen --out " + (root_ / "keys").string()), 0) << output_;
  const fs::path good = root_ / "keys" / ContentSigner::kPrivateKeyName;
  fs::create_directories(root_ / "project/secret");
  fs::copy(good, root_ / "project/secret/key.pem");
  fs::create_directories(root_ / "out");
  fs::copy(good, root_ / "out/key.pem");
  fs::create_symlink(root_ / "project/secret/key.pem", root_ / "linked.pem");
  Write("garbage.pem", "-----BEGIN PRIVATE KEY-----\nnot base64\n-----END PRIVATE KEY-----\n");
  struct Case {
    const char* what;
    fs::path key;
    const char* expected;
  };
  const Case cases[] = {
      {"inside the project", root_ / "project/secret/key.pem", "keep the private key out of the project"},
      {"inside the output", root_ / "out/key.pem", "keep the private key out of the project"},
      {"a link into the project", root_ / "linked.pem", "keep the private key out of the project"},
      {"malformed PEM", root_ / "garbage.pem", "not a PEM Ed25519 private key"},
      {"the public key", root_ / "keys" / ContentSigner::kPublicKeyName, "not a PEM Ed25519 private key"},
      {"no such file", root_ / "missing.pem", "cannot read it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "out" / "local");
    EXPECT_EQ(BuildWith(c.key), 2);
    EXPECT_NE(output_.find("corvane-content: signing key " + c.key.string() + ": "), std::string::npos) << output_;
    EXPECT_NE(output_.find(c.expected), std::string::npos) << output_;
    EXPECT_FALSE(fs::exists(root_ / "out" / "local")) << "nothing is built";
  }
}

}  // namespace
