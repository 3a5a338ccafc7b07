/*
 * Runs the content system against a real server process on loopback and checks what the device
 * keeps when transfers are cut, stalled, altered, refused or shared between processes. A typical
 * test builds the project, starts the server on the build output, initialises, switches on a fault
 * for some paths, downloads, clears the fault and downloads again. The hash in a bundle's file
 * name leads to its cache path, and the staging, record and lock files are found from that path. A
 * second fixture does the same for the catalog files, which it fetches with plain requests and
 * then initialises from.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/content/ContentFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestCertificates.h"
#include "tools/corvane-content/BundleWriter.h"

#include "engine/content/CatalogReader.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/Hash128.h"
#include "engine/content/RuntimeSettings.h"
#include "engine/render/Sprite.h"
#include "engine/web/CertificateHandler.h"
#include "engine/web/DownloadHandlerFile.h"
#include "engine/web/FileLock.h"
#include "engine/web/StagedDownload.h"
#include "engine/web/WebRequest.h"
#include "engine/web/StreamHasher.h"
#include "engine/web/WebSystem.h"

namespace contenttest {
namespace {

using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::ContentSystem;

// The flow against the real corvane-server on loopback.
class CorvaneServerTest : public ContentFixture {
 protected:
  // Serves the build output, so the project must be built first. The options are taken by value
  // because contentDir is overwritten here.
  void Start(corvane::test::ServerOptions options) {
    options.contentDir = out_.string();
    server_ = std::make_unique<corvane::test::ServerProcess>(options);
    ASSERT_TRUE(server_->running()) << server_->Output();
    std::string base = server_->BaseUrl();
    // Cuts the last character off unconditionally, so BaseUrl has to end in the slash that the
    // load path goes without.
    base.pop_back();
    ContentSystem::instance().SetVariable("RemoteLoadPath", base);
  }
  // Reconfigures the running server. A fault stays on until `--clear-faults`, unless
  // `--fault-times` limits it, and `--fault-path` confines it to matching files so that other
  // requests still succeed.
  void Faults(const std::vector<std::string>& args) {
    std::string error;
    ASSERT_TRUE(server_->Configure(args, &error)) << error;
  }
  AsyncOperationStatus Check() {
    AsyncOperationHandle check = ContentSystem::instance().CheckForCatalogUpdates();
    check.WaitForCompletion();
    // Read before Release, because a released handle is invalid and no longer reports how the
    // operation ended.
    const AsyncOperationStatus status = check.Status();
    check.Release();
    return status;
  }
  // One download of the label's locations: its status after exactly one completion.
  AsyncOperationStatus Download(const std::string& label) {
    std::vector<engine::ResourceLocationPtr> locations;
    ContentSystem::instance().Locate(label, engine::kNoType, locations);
    AsyncOperationHandle download = ContentSystem::instance().DownloadDependenciesAsync(locations);
    int completions = 0;
    // Registered before the wait, so that the completion can't be missed.
    download.Completed([&](AsyncOperationHandle) { ++completions; });
    download.WaitForCompletion();
    // Two more frames give a wrongly repeated completion the chance to show up in the count.
    engine::Runtime::RunFrames(2);
    EXPECT_EQ(completions, 1);
    const AsyncOperationStatus status = download.Status();
    download.Release();
    return status;
  }
  // Takes what follows the first underscore: the stem "art_<hash>" has it at index 3, so the hash
  // starts at 4. A group name that contains an underscore itself would be split too early.
  engine::Hash128 HashOf(const std::string& group) {
    const std::string stem = GroupBundle(group).stem().string();
    return engine::Hash128::Parse(stem.substr(stem.find('_') + 1));
  }
  // Asks for the exact version in the current build output; another cached version of the same
  // group doesn't count.
  bool Cached(const std::string& group) { return ContentSystem::instance().bundleCache().IsCached(group, HashOf(group)); }
  // Rebuilds the project with `"webRequestTimeout": seconds` in its content.json.
  void RebuildWithTimeout(int seconds) {
    // Inserts the setting right after the first brace, so `{"a": 1}` becomes
    // `{"webRequestTimeout": 2, "a": 1}`. The comma relies on the object having at least one
    // member already. Needs an earlier Build, which supplies the project file.
    const fs::path project = root_ / "project" / "content.json";
    std::string text = engine::File::ReadAllText(project);
    text.insert(text.find('{') + 1, "\"webRequestTimeout\": " + std::to_string(seconds) + ", ");
    WriteText(project, text);
    BuildProject(project);
  }
  // Another player in its own process on the same data folder: initialises,
  // downloads the label and exits 0 when that succeeded.
  pid_t StartPlayer(const std::string& label) {
    // The child gets a copy of the parent's memory, including the load path set by Start, so call
    // Start first. It leaves through _exit, which runs no destructors, so the fixture and its
    // server process stay in the parent's hands.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    int code = 1;
    if (Initialise()) {
      std::vector<engine::ResourceLocationPtr> locations;
      ContentSystem::instance().Locate(label, engine::kNoType, locations);
      AsyncOperationHandle download = ContentSystem::instance().DownloadDependenciesAsync(locations);
      download.WaitForCompletion();
      if (download.Status() == AsyncOperationStatus::Succeeded) code = 0;
      else std::fprintf(stderr, "player %d: %s\n", ::getpid(), download.OperationException().c_str());
    }
    ::_exit(code);
  }
  // A process that holds the version's writer lock for `seconds` and writes nothing.
  static pid_t HoldLock(const fs::path& data, double seconds) {
    // The pipe makes the parent wait until the child reports the lock as taken, so a caller that
    // gets a pid knows the lock is held. The child sleeps and then exits, which is what frees the
    // lock.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      engine::FileLock lock;
      const char taken = lock.TryLock(engine::StagedDownload::LockPath(data)) == engine::FileLock::Outcome::Taken;
      if (::write(ready[1], &taken, 1) != 1 || !taken) ::_exit(1);
      ::usleep(static_cast<useconds_t>(seconds * 1e6));
      ::_exit(0);
    }
    char taken = 0;
    const bool ok = ::read(ready[0], &taken, 1) == 1 && taken;
    ::close(ready[0]);
    ::close(ready[1]);
    // A result of -1 means that the lock isn't held; callers have to check for it before they go
    // on.
    return ok ? pid : -1;
  }
  // Blocks until the child has ended and also reaps it. A child ended by a signal has no exit code
  // and gives -1.
  static int ExitCodeOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // Empty until Start has run; Faults and the tests that ask for URLs or request lines dereference
  // it.
  std::unique_ptr<corvane::test::ServerProcess> server_;
};

TEST_F(CorvaneServerTest, DropMidBundleFailsOnceThenTheNextAttemptCompletes) {
  Build(true);
  Start({});
  ASSERT_TRUE(Initialise());
  // Shows that the server is reachable before the fault goes on, so the failure that follows comes
  // from the bundle transfer.
  ASSERT_EQ(Check(), AsyncOperationStatus::Succeeded);
  Faults({"--drop-after", "40", "--fault-path", "*art_*"});
  EXPECT_EQ(Download("art"), AsyncOperationStatus::Failed);
  // Looks for any version at all, so a cut file stored under some other hash would be noticed too.
  EXPECT_TRUE(ContentSystem::instance().bundleCache().GetCachedVersions("art").empty());
  Faults({"--clear-faults"});
  EXPECT_EQ(Download("art"), AsyncOperationStatus::Succeeded);
  EXPECT_TRUE(Cached("art"));
  // Loading the sprite shows that the cached bundle can be opened and read, which its mere
  // presence would not.
  AsyncOperationHandle hero = ContentSystem::instance().LoadAssetAsync<engine::Sprite>("hero");
  ASSERT_TRUE(hero.WaitForCompletion());
  EXPECT_EQ(hero.Status(), AsyncOperationStatus::Succeeded) << hero.OperationException();
  hero.Release();
}

TEST_F(CorvaneServerTest, CutThenChangedOnTheServerNeverMixesTwoVersions) {
  Build(true);
  Start({});
  ASSERT_TRUE(Initialise());
  ASSERT_EQ(Check(), AsyncOperationStatus::Succeeded);
  const fs::path bundle = ArtBundle();
  const std::string good = engine::File::ReadAllText(bundle);
  Faults({"--drop-after", "200", "--fault-path", "*art_*"});
  EXPECT_EQ(Download("art"), AsyncOperationStatus::Failed);
  // The file changes under the same name: the partial copy must not be continued with it.
  std::string changed = good;
  // The XOR with a non-zero value is certain to change the byte but keeps the length, so the file
  // size can't give the change away and the hash has to.
  changed[changed.size() - 10] ^= 0x33;
  WriteText(bundle, changed);
  Faults({"--clear-faults"});
  EXPECT_EQ(Download("art"), AsyncOperationStatus::Failed);  // whole new body, wrong hash
  EXPECT_TRUE(ContentSystem::instance().bundleCache().GetCachedVersions("art").empty());
  WriteText(bundle, good);
  EXPECT_EQ(Download("art"), AsyncOperationStatus::Succeeded);
  // The path is derived from the file name, which stayed the same through both rewrites, so it
  // names the version with the good content.
  const auto data = *ContentSystem::instance().bundleCache().PathFor("art", HashOf("art"));
  EXPECT_EQ(engine::File::ReadAllText(data), good);
}

TEST_F(CorvaneServerTest, LastBundleFailingKeepsTheOthersAndARetryFetchesOnlyIt) {
  Build(true);
  Start({});
  ASSERT_TRUE(Initialise());
  ASSERT_EQ(Check(), AsyncOperationStatus::Succeeded);
  // Fails just the "extra" bundle, while the others under the same label download normally.
  Faults({"--error-status", "500", "--fault-path", "*extra_*"});
  EXPECT_EQ(Download("default"), AsyncOperationStatus::Failed);
  EXPECT_TRUE(Cached("art"));
  EXPECT_FALSE(Cached("extra"));
  EXPECT_TRUE(ContentSystem::instance().bundleCache().GetCachedVersions("extra").empty());  // no error body stored
  Faults({"--clear-faults"});
  AsyncOperationHandle size = ContentSystem::instance().GetDownloadSizeAsync("default");
  size.WaitForCompletion();
  // The bundles cached by the failed attempt are left out of the size. With 5000 bytes for art and
  // 3000 for extra, the answer would be 3000, not 8000.
  EXPECT_EQ(size.Size(), static_cast<std::int64_t>(fs::file_size(GroupBundle("extra"))));
  size.Release();
  EXPECT_EQ(Download("default"), AsyncOperationStatus::Succeeded);
  EXPECT_TRUE(Cached("extra"));
}

TEST_F(CorvaneServerTest, StalledTransferEndsAtTheProjectsTimeoutWithNothingCached) {
  Build(true);
  // Has to come before Start and Initialise, so that both work with the rebuilt output.
  RebuildWithTimeout(2);
  Start({});
  ASSERT_TRUE(Initialise());
  ASSERT_EQ(Check(), AsyncOperationStatus::Succeeded);
  // The server stalls for 30 seconds against a project timeout of 2, so it is the client's limit
  // that ends the transfer.
  Faults({"--stall-after", "40", "--stall-seconds", "30", "--fault-path", "*art_*"});
  // Spelled out instead of calling Download, because that helper releases the handle and the error
  // text is needed here.
  std::vector<engine::ResourceLocationPtr> locations;
  ContentSystem::instance().Locate("art", engine::kNoType, locations);
  AsyncOperationHandle download = ContentSystem::instance().DownloadDependenciesAsync(locations);
  download.WaitForCompletion();
  EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
  EXPECT_NE(download.OperationException().find("Transfer stalled"), std::string::npos) << download.OperationException();
  download.Release();
  EXPECT_FALSE(Cached("art"));
  Faults({"--clear-faults"});
  EXPECT_EQ(Download("art"), AsyncOperationStatus::Succeeded);
  EXPECT_TRUE(Cached("art"));
}

TEST_F(CorvaneServerTest, TwoPlayersOnOneDataFolderEndWithOneGoodCopy) {
  Build(true);
  Start({});
  // Slow enough (about two seconds) that the second player starts while the first is writing.
  const auto size = fs::file_size(ArtBundle());
  // The rate is in bytes per second: a bundle of 4000 bytes is sent at 2000, which takes two
  // seconds. The lower bound of 1 keeps a tiny file from giving a rate of 0.
  Faults({"--rate", std::to_string(std::max<std::uintmax_t>(size / 2, 1)), "--fault-path", "*art_*"});
  const fs::path data = *ContentSystem::instance().bundleCache().PathFor("art", HashOf("art"));
  // The parent doesn't initialise the content system in this test; each forked player does that
  // for itself, as separate programs would.
  const pid_t first = StartPlayer("art");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The staging file is the sign that the first player is writing. The deadline keeps the loop
  // from running forever if that player fails early.
  while (!fs::exists(engine::StagedDownload::PartPath(data)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // EXPECT instead of ASSERT, so that the test goes on and both child processes are still waited
  // for.
  EXPECT_TRUE(fs::exists(engine::StagedDownload::PartPath(data))) << "the first player never started writing";
  const pid_t second = StartPlayer("art");
  EXPECT_EQ(ExitCodeOf(first), 0);
  EXPECT_EQ(ExitCodeOf(second), 0);

  EXPECT_EQ(engine::File::ReadAllText(data), engine::File::ReadAllText(ArtBundle()));
  EXPECT_FALSE(fs::exists(engine::StagedDownload::PartPath(data)));
  EXPECT_FALSE(fs::exists(engine::StagedDownload::MetaPath(data)));
  // The second player waited for the first one's copy instead of fetching its own.
  const std::string art = "GET /" + ArtBundle().filename().string() + " ";
  // Counts request lines that begin with this exact file name; the space at the end of the prefix
  // keeps longer names from matching.
  int transfers = 0;
  for (const std::string& line : server_->RequestLines()) transfers += line.starts_with(art) ? 1 : 0;
  EXPECT_EQ(transfers, 1) << server_->Output();
}

TEST_F(CorvaneServerTest, AVersionLockedByAnotherProcessIsWaitedForWithinTheStallLimit) {
  Build(true);
  RebuildWithTimeout(2);
  Start({});
  ASSERT_TRUE(Initialise());
  const fs::path data = *ContentSystem::instance().bundleCache().PathFor("art", HashOf("art"));
  // No download has run yet, so the version's folder is created here before the holder places its
  // lock.
  fs::create_directories(data.parent_path());
  // The order matters: the failing case leaves nothing cached, so the second one still has to
  // download. The other way round, the bundle would already be there and nothing would wait for
  // the lock.
  const struct {
    const char* name;
    double holdSeconds;
    AsyncOperationStatus status;
  } cases[] = {
      // Holds on without writing a byte: given up after the 2 s stall limit, long before it lets go.
      {"holder stalls", 30.0, AsyncOperationStatus::Failed},
      // Lets go without a file (its transfer failed): this process fetches the bundle itself.
      {"holder gives up", 0.5, AsyncOperationStatus::Succeeded},
  };
  for (const auto& c : cases) {
    const pid_t holder = HoldLock(data, c.holdSeconds);
    ASSERT_GT(holder, 0) << c.name;
    const auto start = std::chrono::steady_clock::now();
    std::vector<engine::ResourceLocationPtr> locations;
    ContentSystem::instance().Locate("art", engine::kNoType, locations);
    AsyncOperationHandle download = ContentSystem::instance().DownloadDependenciesAsync(locations);
    download.WaitForCompletion();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(download.Status(), c.status) << c.name << ": " << download.OperationException();
    if (c.status == AsyncOperationStatus::Failed) {
      EXPECT_NE(download.OperationException().find("another process"), std::string::npos)
          << download.OperationException();
      // Ten seconds lies well above the 2-second limit and well below the 30 seconds of the
      // holder, so passing means that the limit ended the wait.
      EXPECT_LT(waited, std::chrono::seconds(10)) << c.name;
      ::kill(holder, SIGKILL);
    } else {
      // The holder starts its half second before the clock here is read, so the measured wait can
      // be a little shorter than 500 ms; 400 allows for that.
      EXPECT_GE(waited, std::chrono::milliseconds(400)) << c.name;
    }
    download.Release();
    // Called to reap the holder in both cases, its code being of no interest. It also makes sure
    // that the process and its lock are gone before the next round.
    ExitCodeOf(holder);
    EXPECT_EQ(Cached("art"), c.status == AsyncOperationStatus::Succeeded) << c.name;
  }
}

TEST_F(CorvaneServerTest, StagingLeftByAKilledProcessIsNeverUsedAsTheBundle) {
  Build(true);
  Start({});
  ASSERT_TRUE(Initialise());
  ASSERT_EQ(Check(), AsyncOperationStatus::Succeeded);
  // What a process killed before the rename leaves: a staging file (here a
  // damaged one) and no "__data".
  const auto data = *ContentSystem::instance().bundleCache().PathFor("art", HashOf("art"));
  // Puts 100 junk bytes where a staging file belongs, without a record beside it.
  WriteText(engine::StagedDownload::PartPath(data), std::string(100, 'x'));
  EXPECT_FALSE(Cached("art"));
  AsyncOperationHandle size = ContentSystem::instance().GetDownloadSizeAsync("art");
  size.WaitForCompletion();
  // The size is that of the whole bundle: the 100 staged bytes are not subtracted as if they had
  // been downloaded.
  EXPECT_EQ(size.Size(), static_cast<std::int64_t>(fs::file_size(ArtBundle())));
  size.Release();
  EXPECT_EQ(Download("art"), AsyncOperationStatus::Succeeded);
  // The hash in the bundle name is the first half of the file's SHA-256: 32 of 64 hex digits, or
  // 128 of 256 bits.
  EXPECT_EQ(engine::StreamHasher::HashFile(engine::HashAlgorithm::SHA256, data)->substr(0, 32), HashOf("art").ToString());
  EXPECT_FALSE(fs::exists(engine::StagedDownload::PartPath(data)));
}

// Staging files whose record names another download of the same file: the
// server's validator still matches, so only the record tells the bytes
// apart, and they must not be continued.
TEST_F(CorvaneServerTest, StagingRecordedForAnotherDownloadIsNotContinued) {
  Build(true);
  Start({});
  const std::string good = engine::File::ReadAllText(ArtBundle());
  // Uses the staged download directly, without catalog or cache, so the test can choose the
  // address, the destination and the expected hash itself.
  engine::StagedDownloadOptions options;
  options.url = server_->Url(ArtBundle().filename().string());
  options.destination = root_ / "staged" / "art.bundle";
  options.hashAlgorithm = engine::HashAlgorithm::SHA256;
  options.expectedHash = *engine::StreamHasher::HashFile(engine::HashAlgorithm::SHA256, ArtBundle());
  fs::create_directories(options.destination.parent_path());
  // A cut transfer leaves the record with the server's current validator.
  Faults({"--drop-after", "100", "--fault-path", "*art_*", "--fault-times", "1"});
  // `--fault-times 1` uses up the fault on this request, so the downloads in the loop below run
  // undisturbed without clearing it.
  ASSERT_NE(engine::StagedDownload::Start(options)->WaitForCompletion(), engine::WebRequestResult::Success);
  const std::string record = engine::File::ReadAllText(engine::StagedDownload::MetaPath(options.destination));
  // Without a validator in the record the cases below would prove nothing, since they depend on
  // everything but the changed line still matching.
  ASSERT_NE(record.find("validator="), std::string::npos) << record;
  struct Case {
    const char* what;
    std::string line;  // the record's line that differs
    std::string other;
  };
  const Case cases[] = {
      {"another expected hash", "hash=" + options.expectedHash, "hash=" + std::string(64, '0')},
      {"another address", "url=" + options.url, "url=" + options.url + "?v=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string changed = record;
    const auto at = changed.find(c.line);
    // Must hold before the replace, which throws when given a position that was not found.
    ASSERT_NE(at, std::string::npos) << record;
    changed.replace(at, c.line.size(), c.other);
    WriteText(engine::StagedDownload::MetaPath(options.destination), changed);
    // If these bytes were continued, the finished file would begin with 100 times 'x', and both
    // the offset and the content checks below would fail.
    WriteText(engine::StagedDownload::PartPath(options.destination), std::string(100, 'x'));
    engine::Ref<engine::StagedDownload> download = engine::StagedDownload::Start(options);
    EXPECT_EQ(download->WaitForCompletion(), engine::WebRequestResult::Success) << download->error();
    EXPECT_EQ(download->resumedFrom(), 0u);
    EXPECT_EQ(engine::File::ReadAllText(options.destination), good);
    // Clears the result, so the next case has to download again instead of finding a finished
    // file.
    fs::remove(options.destination);
  }
}

// The game's own catalog files in "aa/", fetched the way its update client
// does (plain requests straight into the folder, a file on the device is not
// fetched again) and then used to initialise: one run.
class CatalogFolderTest : public CorvaneServerTest {
 protected:
  fs::path Folder() const { return root_ / "persistent" / "aa"; }
  // The order is relied on: index 0 is the settings file that initialisation starts from, index 1
  // the catalog bundle. hash_ is known once the project has been built.
  std::vector<std::string> Names() const { return {"settings_" + hash_ + ".json", hash_ + ".bundle"}; }
  bool Run() {
    // Forgets the state of the previous run, so that calling Run again behaves like a fresh start
    // on the same folder.
    ContentSystem::instance().Reset();
    fs::create_directories(Folder());
    for (const std::string& name : Names()) {
      // A file on the device is taken as it is, whatever it holds. Recovery therefore depends on a
      // failed run having removed the bad file; if it stayed, later runs would fail on it again.
      if (fs::exists(Folder() / name)) continue;
      engine::Ref<engine::WebRequest> request = engine::WebRequest::Get(server_->Url(name));
      request->setDownloadHandler(engine::Ref<engine::DownloadHandler>(new engine::DownloadHandlerFile(Folder() / name)));
      request->SendWebRequest();
      while (!request->isDone()) engine::Runtime::RunFrames(1);
      // Catches failed transfers. An error page sent with status 200 passes here and is rejected
      // by the initialisation below.
      if (request->result() != engine::WebRequestResult::Success) return false;
    }
    AsyncOperationHandle init = ContentSystem::instance().InitializeAsync((Folder() / Names()[0]).string());
    init.WaitForCompletion();
    const bool ok = init.Status() == AsyncOperationStatus::Succeeded;
    init.Release();
    return ok;
  }
};

TEST_F(CatalogFolderTest, AnErrorPageOrACutAnswerIsDroppedAndTheNextRunRecovers) {
  Build(true);
  Start({});
  struct Case {
    const char* what;
    std::vector<std::string> faults;
  };
  // Covers both ways to fail: a status of 200 makes the request itself succeed with the wrong
  // content, while a dropped connection ends the answer early.
  const Case cases[] = {
      {"error page with 200 as the settings", {"--error-status", "200", "--fault-path", "/settings_*"}},
      {"error page with 200 as the catalog", {"--error-status", "200", "--fault-path", "/" + hash_ + ".bundle"}},
      {"catalog answer cut short", {"--drop-after", "100", "--fault-path", "/" + hash_ + ".bundle"}},
      {"settings answer cut short", {"--drop-after", "10", "--fault-path", "/settings_*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the case with an empty folder, so that both files have to be fetched while the fault
    // is on.
    fs::remove_all(Folder());
    Faults(c.faults);
    EXPECT_FALSE(Run());
    EXPECT_FALSE(Run()) << "the fault is still on";
    Faults({"--clear-faults"});
    EXPECT_TRUE(Run()) << "a good answer must be fetched again";
    // Both files are on the device by now, so this run fetches nothing and shows that the stored
    // copies work.
    EXPECT_TRUE(Run());
  }
}

TEST_F(CatalogFolderTest, DamagedFilesOnTheDeviceAreDroppedNotTrusted) {
  Build(true);
  Start({});
  const std::string settings = engine::File::ReadAllText(SettingsPath());
  const std::string bundle = engine::File::ReadAllText(out_ / (hash_ + ".bundle"));
  // A catalog bundle that opens and parses, but holds another catalog text
  // than the one its name (the hash the server named) stands for.
  corvane::content::BundleWriter writer;
  std::string catalogText;
  std::string error;
  ASSERT_TRUE(engine::CatalogReader::ReadFile(out_ / (hash_ + ".bundle"), catalogText, error)) << error;
  // One leading space leaves the catalog readable but changes the hash of its text.
  catalogText.insert(catalogText.begin(), ' ');
  // Stored under the entry name the reader expects, so the bundle fails on its content and not on
  // a missing entry.
  writer.Add(engine::ContentCatalog::kEntryName, std::vector<std::uint8_t>(catalogText.begin(), catalogText.end()));
  std::vector<std::uint8_t> other;
  ASSERT_TRUE(writer.Finish(other, error)) << error;
  struct Case {
    const char* what;
    std::string name;
    std::string text;
  };
  const Case cases[] = {
      {"settings cut short", Names()[0], settings.substr(0, settings.size() / 2)},
      {"catalog bundle cut short", Names()[1], bundle.substr(0, bundle.size() / 2)},
      {"catalog bundle of another catalog text", Names()[1], std::string(other.begin(), other.end())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    // Puts good copies of both files in place first; the case then damages one of them.
    ASSERT_TRUE(Run());
    WriteText(Folder() / c.name, c.text);
    // The damaged file exists, so it is not fetched again, and the initialisation has to reject
    // it. The check after this run expects it deleted, which is what lets the final run download a
    // good copy.
    EXPECT_FALSE(Run());
    EXPECT_FALSE(fs::exists(Folder() / c.name));
    EXPECT_TRUE(Run());
  }
}

TEST_F(CorvaneServerTest, SelfSignedServerIsRefusedUntilItsCertificateIsTrusted) {
  Build(true);
  fs::create_directories(root_ / "tls");
  const auto certificates = corvane::test::TestCertificates::CreateSelfSigned((root_ / "tls").string());
  ASSERT_FALSE(certificates.certFile.empty());
  Start({.certFile = certificates.certFile, .keyFile = certificates.keyFile});
  // Succeeds although the server isn't trusted yet, so the refusal shows up in the catalog check
  // that follows.
  ASSERT_TRUE(Initialise());
  EXPECT_EQ(Check(), AsyncOperationStatus::Failed);
  // A refused connection must leave no hash file for the catalog in the cache.
  EXPECT_FALSE(engine::File::Exists(ContentSystem::instance().catalogCache().HashPath(hash_)));
  ASSERT_TRUE(engine::CertificateHandler::AddGlobalTrustedCertificateFile(certificates.caFile));
  EXPECT_EQ(Check(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(Download("art"), AsyncOperationStatus::Succeeded);
  // The list of trusted certificates is shared by the whole process, so it is emptied here to keep
  // it from affecting later tests.
  engine::CertificateHandler::ClearGlobalTrustedCertificates();
}

}  // namespace
}  // namespace contenttest
