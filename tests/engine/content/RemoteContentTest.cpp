/*
 * Runs the content system against the fixture's HTTP server through a fresh install, restarts with
 * good and damaged catalog copies, and downloads that go wrong. A test builds, starts the server
 * and initialises, then checks for catalogs, downloads by label and loads by address. Faults are
 * made either by rewriting files in the build output that the server delivers or by setting the
 * fixture's server flags. A restart is played by Reset, after which both path variables must be
 * set again before initialising; the caches on disk carry over, and that is what the restart cases
 * examine.
 */
#include "tests/engine/content/ContentFixture.h"

#include "engine/content/Hash128.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/web/StagedDownload.h"
#include "engine/web/StreamHasher.h"
#include "engine/web/WebSystem.h"

namespace contenttest {
namespace {

using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::ContentSystem;

class RemoteContentTest : public ContentFixture {
 protected:
  // Locations of the label, as the update flow gathers them.
  std::vector<engine::ResourceLocationPtr> LabelLocations(const std::string& label) {
    // One vector is passed to each registered locator in turn, so the result covers the shipped
    // catalog and whatever else is registered.
    std::vector<engine::ResourceLocationPtr> out;
    for (const auto& locator : ContentSystem::instance().ResourceLocators()) locator->Locate(label, engine::kNoType, out);
    return out;
  }
  std::int64_t SizeOf(const std::string& label) {
    AsyncOperationHandle size = ContentSystem::instance().GetDownloadSizeAsync(label);
    size.WaitForCompletion();
    // The number is copied out while the handle is still held.
    const std::int64_t bytes = size.Size();
    size.Release();
    return bytes;
  }
  // Runs a download frame by frame; counts completions and keeps every status read.
  AsyncOperationHandle Download(const std::string& label, int& completions,
                                std::vector<engine::DownloadStatus>* statuses = nullptr) {
    // The handle goes back to the caller unreleased, so each caller has to release it after
    // reading status and error.
    AsyncOperationHandle download = ContentSystem::instance().DownloadDependenciesAsync(LabelLocations(label));
    // The counter is captured by reference and must outlive the operation, which is why it belongs
    // to the caller.
    download.Completed([&completions](AsyncOperationHandle) { ++completions; });
    engine::Runtime::RunUntil(
        [&] {
          // The status is sampled before the pump, so the first entry shows the download before
          // this loop has moved any data. The fresh install test uses that entry to check that the
          // total is known from the start.
          if (statuses != nullptr) statuses->push_back(download.GetDownloadStatus());
          engine::WebSystem::instance().Pump(2);
          return download.IsDone();
        },
        5000);
    engine::Runtime::RunFrames(2);  // a late second completion would show here
    return download;
  }
  engine::Hash128 ArtHash() const {
    // Bundle files are named group, underscore, hash. For art_0123.bundle the stem is art_0123,
    // the underscore is at index 3, and the text from index 4 on, 0123, is parsed. A group name
    // with its own underscore would be cut too early.
    const std::string name = ArtBundle().stem().string();
    return engine::Hash128::Parse(name.substr(name.find('_') + 1));
  }
  // Nothing but complete versions, and no staging leftovers outside version folders.
  void ExpectNoDamagedFiles() {
    const fs::path cache = ContentSystem::instance().bundleCache().root();
    // The folder may not exist when nothing was ever stored, and the directory iterator would
    // throw on it.
    if (!fs::exists(cache)) return;
    for (const auto& entry : fs::recursive_directory_iterator(cache)) {
      if (!entry.is_regular_file() || entry.path().filename() != engine::BundleCache::kDataFile) continue;
      const auto sha256 = engine::StreamHasher::HashFile(engine::HashAlgorithm::SHA256, entry.path());
      ASSERT_TRUE(sha256.has_value());
      // A version folder is named by the first 32 hex digits of the SHA-256 of its data file, that
      // is 128 of the 256 bits, so the stored bytes can be checked against their own location.
      EXPECT_EQ(sha256->substr(0, 32), entry.path().parent_path().filename()) << entry.path();
    }
  }
};

// Follows one player's first run from empty caches to a loaded scene, then starts again on the
// same caches to show that nothing is fetched twice.
TEST_F(RemoteContentTest, FreshInstallChecksSizesDownloadsAndLoadsByAddress) {
  Build(true);
  StartServer();
  ContentSystem& content = ContentSystem::instance();
  ASSERT_TRUE(Initialise());

  AsyncOperationHandle check = content.CheckForCatalogUpdates();
  ASSERT_TRUE(check.WaitForCompletion());
  ASSERT_EQ(check.Status(), AsyncOperationStatus::Succeeded) << check.OperationException();
  EXPECT_EQ(check.CatalogIds(), std::vector<std::string>{"demo"});  // no cached copy yet
  check.Release();
  EXPECT_TRUE(engine::File::Exists(content.catalogCache().JsonPath(hash_)));
  // The hash plays two parts: it names the cached files and it is the content of the hash file.
  EXPECT_EQ(engine::File::ReadAllText(content.catalogCache().HashPath(hash_)), hash_);

  const std::int64_t size = SizeOf("default");
  // The two remote bundles; the local text costs nothing.
  EXPECT_EQ(size, static_cast<std::int64_t>(fs::file_size(ArtBundle()) + fs::file_size(GroupBundle("extra"))));
  int completions = 0;
  std::vector<engine::DownloadStatus> statuses;
  AsyncOperationHandle download = Download("default", completions, &statuses);
  ASSERT_EQ(download.Status(), AsyncOperationStatus::Succeeded) << download.OperationException();
  EXPECT_EQ(completions, 1);
  // The total in the very first sample must equal what the size query promised before the
  // download.
  EXPECT_EQ(statuses.front().TotalBytes, size);
  const engine::DownloadStatus final = download.GetDownloadStatus();
  EXPECT_TRUE(final.IsDone);
  EXPECT_EQ(final.DownloadedBytes, size);
  EXPECT_FLOAT_EQ(final.Percent(), 1.0f);
  download.Release();
  EXPECT_TRUE(content.bundleCache().IsCached("art", ArtHash()));
  // The size query counts only bytes still to be fetched, so the same label now costs nothing.
  EXPECT_EQ(SizeOf("default"), 0);

  // Zero bytes: done before the call returns.
  AsyncOperationHandle nothing = content.DownloadDependenciesAsync(LabelLocations("default"));
  EXPECT_TRUE(nothing.IsDone());
  EXPECT_EQ(nothing.Status(), AsyncOperationStatus::Succeeded);
  nothing.Release();

  // Taken after the download and before the loads, so any request made by a load would show as a
  // difference.
  const int requestsBefore = requests_;
  AsyncOperationHandle hero = content.LoadAssetAsync<engine::Sprite>("hero");
  ASSERT_TRUE(hero.WaitForCompletion());
  EXPECT_EQ(hero.Status(), AsyncOperationStatus::Succeeded) << hero.OperationException();
  AsyncOperationHandle scene = content.LoadSceneAsync("level");
  // The scene is waited for by running frames, as a game would, not by blocking on the handle.
  ASSERT_TRUE(engine::Runtime::RunUntil([&] { return scene.IsDone(); }, 30));
  EXPECT_EQ(scene.Status(), AsyncOperationStatus::Succeeded) << scene.OperationException();
  EXPECT_NE(engine::GameObject::Find("Hero"), nullptr);
  EXPECT_EQ(requests_, requestsBefore);  // served from the bundle cache
  hero.Release();
  scene.Release();

  // Next start: the cached copy matches the server, nothing to update or fetch.
  content.Reset();
  content.SetVariable("ContentOut", out_.string());
  content.SetVariable("RemoteLoadPath", "http://127.0.0.1:" + std::to_string(port_));
  ASSERT_TRUE(Initialise());
  AsyncOperationHandle again = content.CheckForCatalogUpdates();
  again.WaitForCompletion();
  EXPECT_EQ(again.Status(), AsyncOperationStatus::Succeeded);
  // An empty list with a successful status means the server was asked and its hash equals the
  // stored one.
  EXPECT_TRUE(again.CatalogIds().empty());
  again.Release();
  EXPECT_EQ(SizeOf("art"), 0);
}

// Each round damages the cached copy, restarts, and expects the copy to be gone before the server
// is asked. The check that ends a round fetches a good copy again.
TEST_F(RemoteContentTest, CachedCopyThatNoLongerMatchesItsHashIsDroppedAndFetchedAgain) {
  Build(true);
  StartServer();
  ContentSystem& content = ContentSystem::instance();
  ASSERT_TRUE(Initialise());
  AsyncOperationHandle first = content.CheckForCatalogUpdates();
  first.WaitForCompletion();
  ASSERT_EQ(first.Status(), AsyncOperationStatus::Succeeded) << first.OperationException();
  first.Release();
  const std::string text = engine::File::ReadAllText(content.catalogCache().JsonPath(hash_));
  std::string renamed = text;
  const auto hero = renamed.find("\"hero\"");
  ASSERT_NE(hero, std::string::npos);
  // Both words are six characters with their quotes, so the text keeps its length and stays valid
  // JSON; only the hash can give the change away.
  renamed.replace(hero, 6, "\"zero\"");
  struct Case {
    const char* what;
    std::string json;
    std::string hash;
  };
  const Case cases[] = {
      {"text changed but still a catalog", renamed, hash_},
      {"text cut short", text.substr(0, text.size() / 2), hash_},
      {"hash file not a hash", text, "<html>oops</html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written in every round, so each case sets the whole pair and nothing is left
    // from the one before.
    WriteText(content.catalogCache().JsonPath(hash_), c.json);
    WriteText(content.catalogCache().HashPath(hash_), c.hash);
    // Next start: the shipped catalog, never the damaged copy.
    content.Reset();
    content.SetVariable("ContentOut", out_.string());
    content.SetVariable("RemoteLoadPath", "http://127.0.0.1:" + std::to_string(port_));
    ASSERT_TRUE(Initialise());
    std::vector<engine::ResourceLocationPtr> found;
    EXPECT_TRUE(content.Locate("hero", engine::kNoType, found));
    // Looked at before the check below, which proves that initialising itself dropped the copy.
    EXPECT_FALSE(content.catalogCache().StoredHash(hash_).has_value());
    AsyncOperationHandle check = content.CheckForCatalogUpdates();
    check.WaitForCompletion();
    EXPECT_EQ(check.Status(), AsyncOperationStatus::Succeeded) << check.OperationException();
    EXPECT_EQ(check.CatalogIds(), std::vector<std::string>{"demo"});  // fetched again
    check.Release();
    // The stored text must equal the original exactly, not merely parse.
    EXPECT_EQ(content.catalogCache().Load(hash_), text);
  }
}

// Three ways a bundle download can go wrong: a full-length answer with altered bytes, a transfer
// that is cut, and an HTTP error in place of the file.
enum class Fault { WrongHash, CutTransfer, ErrorStatus };

// Adds one Fault per run to the download helpers, so each fault starts from a fresh fixture.
class BundleFaultTest : public RemoteContentTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(BundleFaultTest, FailsOnceStoresNothingAndTheNextStartRecovers) {
  Build(true);
  StartServer();
  ASSERT_TRUE(Initialise());
  const fs::path bundle = ArtBundle();
  std::string good;
  {
    // Binary mode keeps the bytes exact, since the same content is written back later to mend the
    // server. The empty braces stand for the end-of-stream iterator.
    std::ifstream in(bundle, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  switch (GetParam()) {
    case Fault::WrongHash: {
      std::string bad = good;
      // An XOR with a nonzero value changes the byte whatever it was; 0x00, for example, becomes
      // 0x5a. The file name still carries the old hash.
      bad[bad.size() / 2] ^= 0x5a;  // same size, other bytes
      WriteText(bundle, bad);
      break;
    }
    case Fault::CutTransfer: cutBundles_ = true; break;
    case Fault::ErrorStatus: errorStatus_ = 404; break;
  }
  int completions = 0;
  AsyncOperationHandle download = Download("art", completions);
  EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
  EXPECT_FALSE(download.OperationException().empty());
  // A failure has to complete the operation exactly once, just as a success does.
  EXPECT_EQ(completions, 1);
  download.Release();
  ContentSystem& content = ContentSystem::instance();
  EXPECT_FALSE(content.bundleCache().IsCached("art", ArtHash()));
  // Wider than the line above: no version of art at all may be recorded, under the expected hash
  // or another.
  EXPECT_TRUE(content.bundleCache().GetCachedVersions("art").empty());
  ExpectNoDamagedFiles();
  // Kept (not released), as a loader that failed keeps its handle.
  AsyncOperationHandle failedHero = content.LoadAssetAsync<engine::Sprite>("hero");
  failedHero.WaitForCompletion();
  EXPECT_EQ(failedHero.Status(), AsyncOperationStatus::Failed);  // no damaged bundle to load from

  // The server is mended; the next attempt completes cleanly.
  WriteText(bundle, good);
  cutBundles_ = false;
  errorStatus_ = 0;
  // The retry counts into the same variable, so it has to start again from zero.
  completions = 0;
  AsyncOperationHandle retry = Download("art", completions);
  EXPECT_EQ(retry.Status(), AsyncOperationStatus::Succeeded) << retry.OperationException();
  EXPECT_EQ(completions, 1);
  retry.Release();
  EXPECT_TRUE(content.bundleCache().IsCached("art", ArtHash()));
  ExpectNoDamagedFiles();
  // The failed handle for the same address is still held here, so this load shows that an earlier
  // failure is not handed out again.
  AsyncOperationHandle hero = content.LoadAssetAsync<engine::Sprite>("hero");
  ASSERT_TRUE(hero.WaitForCompletion());
  EXPECT_EQ(hero.Status(), AsyncOperationStatus::Succeeded) << hero.OperationException();
  hero.Release();
  failedHero.Release();
}

INSTANTIATE_TEST_SUITE_P(Faults, BundleFaultTest,
                         ::testing::Values(Fault::WrongHash, Fault::CutTransfer, Fault::ErrorStatus));

// Spoils the served catalog or its hash in four ways and expects each check to fail once, store
// nothing and leave the locator in use alone.
TEST_F(RemoteContentTest, BadRemoteCatalogsFailTheCheckAndKeepTheCachedCopy) {
  Build(true);
  StartServer();
  ContentSystem& content = ContentSystem::instance();
  ASSERT_TRUE(Initialise());
  const fs::path catalogBundle = out_ / (hash_ + ".bundle");
  const fs::path hashFile = out_ / (hash_ + ".hash");
  const std::string goodCatalog = engine::File::ReadAllText(catalogBundle);
  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"catalog is not a zip", [&] { WriteText(catalogBundle, "garbage"); }},
      {"hash is an error page", [&] { WriteText(hashFile, "<html>oops</html>"); }},
      {"catalog does not match the hash",
       [&] { WriteText(hashFile, engine::Hash128::Compute(std::string_view("other")).ToString()); }},
      {"hash missing", [&] { fs::remove(hashFile); }},
  };
  for (const Case& c : cases) {
    // Both files are restored before each case, so a failure comes from that case's fault alone.
    WriteText(catalogBundle, goodCatalog);
    WriteText(hashFile, hash_);
    c.spoil();
    // Kept only to compare identity afterwards: the same address means the locator was not
    // replaced. It owns nothing.
    const engine::ResourceLocator* before = content.ResourceLocators()[0].get();
    AsyncOperationHandle check = content.CheckForCatalogUpdates();
    int completions = 0;
    check.Completed([&](AsyncOperationHandle) { ++completions; });
    check.WaitForCompletion();
    EXPECT_EQ(check.Status(), AsyncOperationStatus::Failed) << c.what;
    EXPECT_EQ(completions, 1) << c.what;
    // No check in this test ever succeeds, so there must be no cached copy at all.
    EXPECT_FALSE(content.catalogCache().StoredHash(hash_).has_value()) << c.what;
    EXPECT_EQ(content.ResourceLocators()[0].get(), before) << c.what;
    check.Release();
  }
}

}  // namespace
}  // namespace contenttest
