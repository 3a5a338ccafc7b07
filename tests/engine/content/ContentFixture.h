/*
 * Builds a small content project on disk, serves the result over loopback HTTP and starts the
 * content system on it. A test builds first, because the settings path, the bundle lookup and the
 * request handler all depend on the output folder and catalog hash that a build stores. The
 * server, if wanted, comes next and publishes its address as a content variable, and
 * initialisation follows. The fault switches can be flipped while the server runs, since its
 * handler checks them on each request.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/content/ContentSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/io/File.h"
#include "engine/render/Texture2D.h"
#include "tests/support/TestFolder.h"
#include "tools/corvane-content/ContentBuilder.h"

namespace contenttest {

namespace fs = std::filesystem;

// Binary mode keeps line endings as given, and the temporary stream closes the file before the
// function returns.
inline void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A small content project built with the real builder: a local group with a
// text, a remote "art" group with a sprite, a template, a material and a
// scene. `artRemote` false makes every group local.
class ContentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = corvane::test::TestFolder("corvane-content");
    // Clears anything an interrupted run left behind, so old bundles cannot be picked up.
    fs::remove_all(root_);
    fs::create_directories(root_ / "persistent");
    engine::Application::setPersistentDataPath((root_ / "persistent").string());
    engine::ContentSystem::instance().Reset();
  }
  void TearDown() override {
    // The server goes first because its handler reads members of this fixture and files under
    // root_. The folder is removed last.
    StopServer();
    engine::ContentSystem::instance().Reset();
    engine::Runtime::Shutdown();
    fs::remove_all(root_);
  }

  std::string Build(bool artRemote) {
    const fs::path project = root_ / "project";
    WriteText(project / "text/hello.txt", "hello content");
    WriteText(project / "extra/extra.txt", std::string(3000, 'e'));
    engine::Texture2D texture(4, 2);
    const auto png = texture.EncodeToPNG();
    fs::create_directories(project / "art");
    engine::File::WriteAllBytes(project / "art/hero.png", png);
    WriteText(project / "art/bullet.prefab.json", R"({"name": "Bullet", "root": {"name": "Bullet"}})");
    WriteText(project / "art/red.mat.json", R"({"shader": "Sprites/Default", "colors": {"_Color": [1, 0, 0, 1]}})");
    WriteText(project / "art/level.scene.json", R"({"name": "level", "objects": [{"name": "Hero"}]})");
    // The "default" label spans all three groups and "art" covers only the sprite and the
    // template, so a lookup by label can cross from local to remote bundles. The {ContentOut}
    // placeholder is filled from the variable that BuildProject sets. Despite its name, artRemote
    // moves the "extra" group too.
    WriteText(project / "content.json", std::string(R"({
      "name": "demo", "localLoadPath": "{ContentOut}/local",
      "groups": [
        {"name": "base", "location": "local", "assets": [
          {"path": "text/hello.txt", "address": "greeting", "labels": ["default"]}]},
        {"name": "art", "location": ")") + (artRemote ? "remote" : "local") + R"(", "assets": [
          {"path": "art/hero.png", "address": "hero", "labels": ["default", "art"], "options": "ppu=64"},
          {"path": "art/bullet.prefab.json", "address": "bullet", "labels": ["art"]},
          {"path": "art/red.mat.json", "address": "red"},
          {"path": "art/level.scene.json", "address": "level"}]},
        {"name": "extra", "location": ")" + std::string(artRemote ? "remote" : "local") + R"(", "assets": [{"path": "extra/extra.txt", "address": "extra", "labels": ["default"]}]}
      ]})");
    return BuildProject(project / "content.json");
  }

  // Builds `contentJson` with the real builder into out_; answers the catalog hash.
  std::string BuildProject(const fs::path& contentJson) {
    corvane::content::ContentProject parsed;
    std::string error;
    // These checks do not stop the function: after a failed load or build it carries on and
    // returns whatever hash the result holds.
    EXPECT_TRUE(corvane::content::ContentProject::Load(contentJson.string(), parsed, error)) << error;
    corvane::content::ContentBuilder::Result result;
    // Every build goes to the same folder, so a second one adds to or replaces the first one's
    // files, while hash_ follows the latest.
    out_ = root_ / "out";
    EXPECT_TRUE(corvane::content::ContentBuilder::Build(parsed, out_.string(), nullptr, result, error, signer_))
        << error;
    hash_ = result.catalogHash;
    engine::ContentSystem::instance().SetVariable("ContentOut", out_.string());
    return hash_;
  }

  std::string SettingsPath() const { return (out_ / ("settings_" + hash_ + ".json")).string(); }
  // The file of a remote group's bundle in the output folder.
  fs::path GroupBundle(const std::string& group) const {
    for (const auto& entry : fs::directory_iterator(out_)) {
      // The underscore keeps "art" from matching a group whose name merely starts with it. The
      // first match in directory order wins, and that order is unspecified.
      if (entry.path().filename().string().starts_with(group + "_")) return entry.path();
    }
    // An empty path means that no bundle of the group was found.
    return {};
  }
  fs::path ArtBundle() const { return GroupBundle("art"); }

  bool Initialise() {
    engine::AsyncOperationHandle init = engine::ContentSystem::instance().InitializeAsync(SettingsPath());
    init.WaitForCompletion();
    // The status is read before the handle is released.
    const bool ok = init.Status() == engine::AsyncOperationStatus::Succeeded;
    init.Release();
    return ok;
  }

  // --- loopback server over the output folder, with fault switches ---
  void StartServer() {
    server_ = std::make_unique<httplib::Server>();
    server_->Get(R"(/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string name = request.matches[1];
      // Forced errors hit bundles only. Files whose names start with the catalog hash are still
      // served, so group bundles can fail on their own.
      if (errorStatus_ != 0 && name.ends_with(".bundle") && !name.starts_with(hash_)) {
        response.status = errorStatus_;
        response.set_content("<html>server error</html>", "text/html");
        return;
      }
      const auto file = out_ / name;
      if (name.find("..") != std::string::npos || !fs::is_regular_file(file)) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
      }
      // The provider below runs after this handler has returned, so it shares ownership of the
      // bytes instead of referring to a local.
      auto bytes = std::make_shared<std::string>();
      {
        std::ifstream in(file, std::ios::binary);
        bytes->assign(std::istreambuf_iterator<char>(in), {});
      }
      // The switch is sampled once per request, so flipping it does not change a transfer already
      // under way.
      const bool cut = cutBundles_ && name.ends_with(".bundle") && !name.starts_with(hash_);
      // Counts requests that reached a file, including those about to be cut. Forced errors and
      // 404 answers are not counted.
      ++requests_;
      // The full size is announced even for a cut transfer, so the client can tell that the body
      // ended early.
      response.set_content_provider(bytes->size(), "application/octet-stream",
                                    [bytes, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      if (cut && offset >= bytes->size() / 2) return false;  // drop the connection
                                      // For a cut file of 3000 bytes the half is 1500: at offset
                                      // 1000 at most 500 bytes go out, and the call at offset 1500
                                      // drops the connection. That earlier test also keeps this
                                      // subtraction from wrapping.
                                      const std::size_t n = cut ? std::min(length, bytes->size() / 2 - offset) : length;
                                      sink.write(bytes->data() + offset, n);
                                      return true;
                                    });
    });
    server_->set_keep_alive_timeout(1);  // so stopping does not wait on idle connections
    // Binding before the thread starts means the system-chosen port is known here and cannot clash
    // with another test's.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine::ContentSystem::instance().SetVariable("RemoteLoadPath", "http://127.0.0.1:" + std::to_string(port_));
  }
  void StopServer() {
    // Lets a test stop the server itself, or never start one, and still go through TearDown.
    if (!server_) return;
    server_->stop();
    // The thread is still inside the server's listen call until stop takes effect, so it is joined
    // before the server is destroyed.
    thread_.join();
    server_.reset();
  }

  fs::path root_;
  fs::path out_;
  // Not owned: the signer has to stay alive for as long as builds use it.
  const corvane::content::ContentSigner* signer_ = nullptr;  // set: builds are signed
  std::string hash_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  // Zero means no forced error. This and the two members below are atomic because the test thread
  // and the server's threads both use them.
  std::atomic<int> errorStatus_{0};
  std::atomic<bool> cutBundles_{false};
  std::atomic<int> requests_{0};
};

}  // namespace contenttest
