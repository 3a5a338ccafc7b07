/*
 * Tests signed content from key pair to loaded asset: the public key vouches for the catalog text,
 * and the catalog's SHA-256 values vouch for the bundles. Tests build and sign into one folder,
 * serve a copy of it, set the key, initialise, and then check for catalogs, download and load.
 * Cases tamper with the served copy, the cached copy or the build itself and look at the error
 * text and at which files remain. Serve has to come before any NewRun, which takes the address
 * from the running server. The last test exercises the signature verifier alone, without server or
 * fixture.
 */
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <functional>

#include "tests/engine/content/ContentFixture.h"
#include "tests/support/ServerProcess.h"
#include "tools/corvane-content/BundleWriter.h"
#include "tools/corvane-content/ContentSigner.h"

#include "engine/content/CatalogReader.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSignatureVerifier.h"
#include "engine/content/Hash128.h"
#include "engine/content/TextAsset.h"
#include "engine/render/Sprite.h"

namespace contenttest {
namespace {

using corvane::content::ContentSigner;
using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::ContentSignatureVerifier;
using engine::ContentSystem;

// Signed builds against the real corvane-server on loopback. The server
// gets a copy of the build, so its files can be tampered with while the
// catalog shipped beside the settings stays good.
class SignedContentTest : public ContentFixture {
 protected:
  // The base goes first because the keys are written under the root folder it provides. signer_ is
  // a plain pointer to what ours_ owns and decides whether Build signs.
  void SetUp() override {
    ContentFixture::SetUp();
    ours_ = MakeSigner("ours");
    other_ = MakeSigner("other");
    signer_ = ours_.get();
  }

  // Writes a key pair into a folder of its own and loads the private half from there; the public
  // half stays on disk for PublicKey. The checks are EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  std::unique_ptr<ContentSigner> MakeSigner(const std::string& name) {
    std::string error;
    EXPECT_TRUE(ContentSigner::GenerateKeyPair((root_ / "keys" / name).string(), error)) << error;
    auto signer = ContentSigner::Load((root_ / "keys" / name / ContentSigner::kPrivateKeyName).string(), {}, error);
    EXPECT_TRUE(signer) << error;
    return signer;
  }
  std::string PublicKey(const std::string& name) const {
    return engine::File::ReadAllText(root_ / "keys" / name / ContentSigner::kPublicKeyName);
  }
  // The ASSERT only leaves this helper; after a rejected key the test is marked as failed but runs
  // on.
  void Trust(const std::string& name) {
    std::string error;
    ASSERT_TRUE(ContentSystem::instance().SetContentPublicKey(PublicKey(name), error)) << error;
  }

  fs::path Served() const { return root_ / "served"; }
  // The order matters: the folder is filled before the server starts on it, and the address can be
  // read only once the server exists.
  void Serve() {
    ServeFreshCopy();
    server_ = std::make_unique<corvane::test::ServerProcess>(corvane::test::ServerOptions{.contentDir = Served()});
    ASSERT_TRUE(server_->running()) << server_->Output();
    SetRemoteLoadPath();
  }
  void ServeFreshCopy() {
    // The old copy goes first because the copy below does not overwrite and would fail on files
    // already there. It also clears away anything an earlier case had changed or removed. The
    // server keeps running on the same path.
    fs::remove_all(Served());
    fs::copy(out_, Served(), fs::copy_options::recursive);
  }
  void SetRemoteLoadPath() {
    std::string base = server_->BaseUrl();
    // RemoteLoadPath is set without a closing slash, so the last character of the base address is
    // cut off.
    base.pop_back();
    ContentSystem::instance().SetVariable("RemoteLoadPath", base);
  }
  // A new run of the game on the same data folder; `key` empty: a package without one.
  void NewRun(const std::string& key) {
    // Reset comes first, then the variables and the key, all before the caller initialises, since
    // the catalog is already verified during initialisation.
    ContentSystem::instance().Reset();
    ContentSystem::instance().SetVariable("ContentOut", out_.string());
    SetRemoteLoadPath();
    if (!key.empty()) Trust(key);
  }

  // Runs the catalog check; answers its error text ("" when it succeeded).
  std::string CheckError() {
    AsyncOperationHandle check = ContentSystem::instance().CheckForCatalogUpdates();
    check.WaitForCompletion();
    std::string error = check.Status() == AsyncOperationStatus::Succeeded ? "" : check.OperationException();
    // An empty string means success to the callers, so a failure that gives no text must not come
    // out empty.
    if (error.empty() && check.Status() != AsyncOperationStatus::Succeeded) error = "failed without a reason";
    check.Release();
    return error;
  }
  // The same convention as CheckError. The settings path is a parameter so that a test can start
  // from a downloaded copy instead of the build's own settings.
  std::string InitialiseError(const std::string& settings) {
    AsyncOperationHandle init = ContentSystem::instance().InitializeAsync(settings);
    init.WaitForCompletion();
    std::string error = init.Status() == AsyncOperationStatus::Succeeded ? "" : init.OperationException();
    if (error.empty() && init.Status() != AsyncOperationStatus::Succeeded) error = "failed without a reason";
    init.Release();
    return error;
  }
  template <class T>
  bool Loads(const std::string& address) {
    AsyncOperationHandle load = ContentSystem::instance().LoadAssetAsync<T>(address);
    load.WaitForCompletion();
    // A success without an object counts as a failure. The handle is released either way, so no
    // asset stays held between checks.
    const bool ok = load.Status() == AsyncOperationStatus::Succeeded && load.Result() != nullptr;
    load.Release();
    return ok;
  }
  AsyncOperationStatus Download(const std::string& label) {
    std::vector<engine::ResourceLocationPtr> locations;
    ContentSystem::instance().Locate(label, engine::kNoType, locations);
    AsyncOperationHandle download = ContentSystem::instance().DownloadDependenciesAsync(locations);
    download.WaitForCompletion();
    // The status is copied before the release, so callers have no handle to look after.
    const AsyncOperationStatus status = download.Status();
    download.Release();
    return status;
  }

  // The catalog copy files the content system keeps, by name.
  std::vector<std::string> CachedCatalogFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code argument a missing folder gives an empty range instead of an exception,
    // so no cache folder and an empty one both read as an empty list.
    for (const auto& entry : fs::directory_iterator(ContentSystem::instance().CatalogCachePath(), ec)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Unpacks the catalog from its bundle, because signature and hash cover the text itself and not
  // the zip around it.
  std::string CatalogText() const {
    std::string text;
    std::string error;
    EXPECT_TRUE(engine::CatalogReader::ReadFile(out_ / (hash_ + ".bundle"), text, error)) << error;
    return text;
  }
  // The catalog bundle and hash file of `text` under the build's names in `folder`.
  void WriteCatalog(const fs::path& folder, const std::string& text) const {
    corvane::content::BundleWriter writer;
    writer.Add(engine::ContentCatalog::kEntryName, std::vector<std::uint8_t>(text.begin(), text.end()));
    std::vector<std::uint8_t> zip;
    std::string error;
    ASSERT_TRUE(writer.Finish(zip, error)) << error;
    engine::File::WriteAllBytes(folder / (hash_ + ".bundle"), zip);
    WriteText(folder / (hash_ + ".hash"), engine::Hash128::Compute(text).ToString());
  }
  std::string SignatureName() const { return hash_ + ContentSignatureVerifier::kExtension; }

  std::unique_ptr<ContentSigner> ours_;
  std::unique_ptr<ContentSigner> other_;
  // Null until Serve runs. SetRemoteLoadPath, and NewRun through it, use it without a check.
  std::unique_ptr<corvane::test::ServerProcess> server_;
};

// The plain good path, run twice on the same data folder: first with a fetched catalog, then with
// the cached one.
TEST_F(SignedContentTest, SignedBuildVerifiesLoadsAndIsCachedWithItsSignature) {
  Build(true);
  ASSERT_TRUE(fs::exists(out_ / SignatureName()));
  Serve();
  Trust("ours");
  ASSERT_EQ(InitialiseError(SettingsPath()), "");
  ASSERT_EQ(CheckError(), "");
  // Sorted by name, the extensions come as .hash, .json and .sig, which is the order given here.
  EXPECT_EQ(CachedCatalogFiles(), (std::vector<std::string>{hash_ + ".hash", hash_ + ".json", SignatureName()}));
  EXPECT_EQ(engine::File::ReadAllText(ContentSystem::instance().catalogCache().SignaturePath(hash_)),
            engine::File::ReadAllText(out_ / SignatureName()));
  EXPECT_EQ(Download("default"), AsyncOperationStatus::Succeeded);
  EXPECT_TRUE(Loads<engine::Sprite>("hero"));
  EXPECT_TRUE(Loads<engine::TextAsset>("greeting")) << "a local bundle that matches its SHA-256";

  NewRun("ours");
  ASSERT_EQ(InitialiseError(SettingsPath()), "") << "the cached copy verifies on a later run";
  // Still three files after initialising, so the copy was accepted and not dropped.
  EXPECT_EQ(CachedCatalogFiles().size(), 3u);
  EXPECT_EQ(CheckError(), "");
  EXPECT_TRUE(Loads<engine::Sprite>("hero"));
}

// Each round is two runs: the first fetches a good copy, the damage is done in between, and the
// second has to notice it while initialising.
TEST_F(SignedContentTest, CachedCopyThatNoLongerVerifiesIsDroppedOnALaterRun) {
  Build(true);
  Serve();
  Trust("ours");
  ASSERT_EQ(InitialiseError(SettingsPath()), "");
  ASSERT_EQ(CheckError(), "");
  // Held by value, so the damage steps can still build their paths after the content system has
  // been reset.
  const engine::CatalogCache cache = ContentSystem::instance().catalogCache();
  const std::string text = CatalogText();
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* expected;
  };
  const Case cases[] = {
      {"copy changed on the device, hash written to match",
       [&] {
         // A leading space leaves the JSON meaning the same but changes the signed bytes. With the
         // hash file rewritten to match, only the signature check can fail.
         const std::string changed = " " + text;
         WriteText(cache.JsonPath(hash_), changed);
         WriteText(cache.HashPath(hash_), engine::Hash128::Compute(changed).ToString());
       },
       "signature does not verify"},
      {"copy without its signature", [&] { fs::remove(cache.SignaturePath(hash_)); }, "signature is missing"},
      {"copy signed by another key", [&] { WriteText(cache.SignaturePath(hash_), other_->Sign(text)); },
       "signature does not verify"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun("ours");
    ASSERT_EQ(InitialiseError(SettingsPath()), "");
    ASSERT_EQ(CheckError(), "") << "no copy yet: a good one is fetched";
    ASSERT_EQ(CachedCatalogFiles().size(), 3u);
    c.damage();
    NewRun("ours");
    std::vector<std::string> warnings;
    // Listens only while initialising. The handler refers to a local vector, so it is removed
    // before that vector goes out of scope.
    const auto token = engine::Application::logMessageReceivedThreaded().Add(
        [&](const std::string& line, const std::string&, engine::LogType type) {
          if (type == engine::LogType::Warning) warnings.push_back(line);
        });
    EXPECT_EQ(InitialiseError(SettingsPath()), "") << "the shipped catalog takes the copy's place";
    engine::Application::logMessageReceivedThreaded().Remove(token);
    EXPECT_TRUE(CachedCatalogFiles().empty());
    // Exactly one warning is expected, and the ASSERT also protects the index in the next lines.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cached catalog " + hash_ + " dropped: catalog "), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.expected), std::string::npos) << warnings[0];
    // The shipped catalog is good and the server untouched, so content still loads after the copy
    // was dropped.
    EXPECT_TRUE(Loads<engine::Sprite>("hero"));
    // Leaves no copy behind, so the first run of the next round really fetches one.
    fs::remove_all(ContentSystem::instance().CatalogCachePath());
  }
}

// Tampers only with the served copy, so initialising from the build succeeds and the fault shows
// in the remote check.
TEST_F(SignedContentTest, RemoteCatalogWithoutAGoodSignatureIsRefusedAndNothingCached) {
  Build(true);
  Serve();
  const std::string text = CatalogText();
  const std::string changed = " " + text;
  struct Case {
    const char* what;
    std::function<void()> tamper;
    std::string expected;
  };
  // A signature is 128 hex digits. The row of z has the right length but no hex digit, and the cut
  // one has only 100. Both give the same message as a wrong key. The last case leaves the
  // signature good and must fail on the hash instead.
  const Case cases[] = {
      {"signature missing", [&] { fs::remove(Served() / SignatureName()); }, "signature is missing"},
      {"signed by another key", [&] { WriteText(Served() / SignatureName(), other_->Sign(text)); },
       "signature does not verify"},
      {"signature not hex", [&] { WriteText(Served() / SignatureName(), std::string(128, 'z')); },
       "signature does not verify"},
      {"signature cut short", [&] { WriteText(Served() / SignatureName(), ours_->Sign(text).substr(0, 100)); },
       "signature does not verify"},
      {"catalog changed, its hash file rewritten to match", [&] { WriteCatalog(Served(), changed); },
       "signature does not verify"},
      {"hash file changed alone",
       [&] { WriteText(Served() / (hash_ + ".hash"), engine::Hash128::Compute("x").ToString()); },
       "does not match its hash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy left from an earlier case could match the server's hash, so the cache is cleared
    // before the files are served afresh and tampered with.
    fs::remove_all(ContentSystem::instance().CatalogCachePath());
    ServeFreshCopy();
    c.tamper();
    NewRun("ours");
    ASSERT_EQ(InitialiseError(SettingsPath()), "");
    // Compared by address at the end of the round, to show that a refused catalog never replaces
    // the one in use.
    const engine::ResourceLocator* before = ContentSystem::instance().ResourceLocators()[0].get();
    const std::string error = CheckError();
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("catalog_error: "), std::string::npos) << error;
    EXPECT_TRUE(CachedCatalogFiles().empty());
    EXPECT_EQ(ContentSystem::instance().ResourceLocators()[0].get(), before) << "the locator stays as it was";
  }
}

// Here the catalog file read at initialisation is itself bad, so there is nothing to fall back on
// and no locator may be registered.
TEST_F(SignedContentTest, CatalogFileWithoutAGoodSignatureIsNotInstalled) {
  Build(true);
  Serve();
  const std::string text = CatalogText();
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder)> tamper;
    std::string expected;
  };
  const Case cases[] = {
      {"signature missing", [&](const fs::path& folder) { fs::remove(folder / SignatureName()); },
       "signature is missing"},
      {"signed by another key",
       [&](const fs::path& folder) { WriteText(folder / SignatureName(), other_->Sign(text)); },
       "signature does not verify"},
  };
  const fs::path downloaded = root_ / "persistent" / "aa";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Shipped beside the settings: refused, and never deleted.
    ServeFreshCopy();
    // The tampering below hits the build output itself, so the good signature is set aside first.
    fs::copy(out_ / SignatureName(), root_ / "good.sig", fs::copy_options::overwrite_existing);
    c.tamper(out_);
    NewRun("ours");
    std::string error = InitialiseError(SettingsPath());
    // The message must name the refused file by its full path, followed by the reason.
    EXPECT_NE(error.find("catalog " + (out_ / (hash_ + ".bundle")).string() + " " + c.expected), std::string::npos)
        << error;
    EXPECT_TRUE(ContentSystem::instance().ResourceLocators().empty());
    EXPECT_TRUE(fs::exists(out_ / (hash_ + ".bundle")));
    // Puts the build right again, because the second half copies from it and so does the next
    // case.
    fs::copy(root_ / "good.sig", out_ / SignatureName(), fs::copy_options::overwrite_existing);

    // Downloaded into the game's catalog folder: refused and deleted, so the next run fetches it again.
    fs::remove_all(downloaded);
    fs::create_directories(downloaded);
    // A downloaded catalog consists of three files: settings, catalog bundle and signature.
    for (const std::string& name : {"settings_" + hash_ + ".json", hash_ + ".bundle", SignatureName()}) {
      fs::copy(out_ / name, downloaded / name);
    }
    c.tamper(downloaded);
    NewRun("ours");
    error = InitialiseError((downloaded / ("settings_" + hash_ + ".json")).string());
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_TRUE(ContentSystem::instance().ResourceLocators().empty());
    // The catalog goes along with its signature, unlike in the shipped case above, where the
    // bundle had to stay.
    EXPECT_FALSE(fs::exists(downloaded / (hash_ + ".bundle")));
    EXPECT_FALSE(fs::exists(downloaded / SignatureName()));
  }
}

// The catalog is good throughout; the bundles are changed behind it, first on the server and then
// in the local folder.
TEST_F(SignedContentTest, BundlesThatDifferFromTheSignedCatalogAreNeverUsed) {
  Build(true);
  Serve();
  Trust("ours");
  ASSERT_EQ(InitialiseError(SettingsPath()), "");
  ASSERT_EQ(CheckError(), "");
  // Same size, other bytes: only the SHA-256 the signed catalog names tells them apart.
  const auto swap = [](const fs::path& file) {
    std::string bytes = engine::File::ReadAllText(file);
    // One flipped pattern in the middle byte keeps the size. Applying it a second time would
    // restore the file, so each file may be swapped only once.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
    WriteText(file, bytes);
  };
  swap(Served() / GroupBundle("art").filename());
  EXPECT_EQ(Download("art"), AsyncOperationStatus::Failed);
  // The stem is art_ followed by the hash, so skipping four characters leaves the hash the bundle
  // would have been cached under.
  EXPECT_FALSE(ContentSystem::instance().bundleCache().IsCached(
      "art", engine::Hash128::Parse(GroupBundle("art").stem().string().substr(4))));
  EXPECT_FALSE(Loads<engine::Sprite>("hero"));

  // The content system is already initialised at this point, so the change has to be caught when
  // the bundle is loaded.
  for (const auto& entry : fs::directory_iterator(out_ / "local")) swap(entry.path());
  EXPECT_FALSE(Loads<engine::TextAsset>("greeting")) << "a local bundle is checked too once content is signed";
}

TEST_F(SignedContentTest, PackageWithoutAKeyLoadsUnsignedContentAsBefore) {
  // Must happen before Build, which then writes no signature file.
  signer_ = nullptr;
  Build(true);
  EXPECT_FALSE(fs::exists(out_ / SignatureName()));
  Serve();
  ASSERT_EQ(InitialiseError(SettingsPath()), "");
  ASSERT_EQ(CheckError(), "");
  EXPECT_EQ(CachedCatalogFiles(), (std::vector<std::string>{hash_ + ".hash", hash_ + ".json"}));
  EXPECT_EQ(Download("default"), AsyncOperationStatus::Succeeded);
  EXPECT_TRUE(Loads<engine::Sprite>("hero"));
  // An empty key leaves the public key unset, so the unsigned catalog is accepted again on a later
  // run.
  NewRun("");
  ASSERT_EQ(InitialiseError(SettingsPath()), "");
  EXPECT_TRUE(Loads<engine::TextAsset>("greeting"));

  // Only the key differs from the run before, and the same files are now refused.
  NewRun("ours");
  EXPECT_NE(InitialiseError(SettingsPath()).find("signature is missing"), std::string::npos)
      << "the same unsigned build, once the package has a key";
}

TEST(ContentSignatureVerifierTest, KeysSignaturesAndFileNames) {
  std::string error;
  EXPECT_FALSE(ContentSignatureVerifier::FromPem("not a key", error));
  EXPECT_EQ(error, "not a PEM public key");
  // An X25519 key is a PEM public key, but not one that signs.
  EVP_PKEY* x25519 = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
  ASSERT_NE(x25519, nullptr);
  // Writes the key to PEM in memory, so the test needs no key file.
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, x25519);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The data pointer looks into the BIO's own buffer, so the text is copied before the BIO is
  // freed.
  const std::string pem(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  EVP_PKEY_free(x25519);
  EXPECT_FALSE(ContentSignatureVerifier::FromPem(pem, error));
  EXPECT_EQ(error, "not an Ed25519 public key");

  ContentSignatureVerifier::Signature signature;
  // White space around the digits is ignored and capital letters count as hex.
  EXPECT_TRUE(ContentSignatureVerifier::ParseSignature(" " + std::string(128, 'A') + "\n", signature));
  // 128 digits make 64 bytes, so index 63 is the last one and comes from the final pair AA.
  EXPECT_EQ(signature[63], 0xAA);
  // An odd count, one digit short. The next line has 130 digits, which would be 65 bytes, one too
  // many.
  EXPECT_FALSE(ContentSignatureVerifier::ParseSignature(std::string(127, 'a'), signature));
  EXPECT_FALSE(ContentSignatureVerifier::ParseSignature(std::string(130, 'a'), signature));
  // 64, 1 and 63 add up to the right 128 characters, but the space in the middle is not a digit.
  EXPECT_FALSE(ContentSignatureVerifier::ParseSignature(std::string(64, 'a') + " " + std::string(63, 'a'), signature));

  // The extension is replaced only within the last path part: the dot in v1.2 belongs to a folder,
  // and a name that starts with its only dot has no extension, so both get .sig appended.
  const std::pair<const char*, const char*> names[] = {
      {"http://h/cat/0123.hash", "http://h/cat/0123.sig"},
      {"/data/aa/0123.bundle", "/data/aa/0123.sig"},
      {"aa/catalog.json", "aa/catalog.sig"},
      {"http://h/v1.2/catalog", "http://h/v1.2/catalog.sig"},
      {"aa/.hidden", "aa/.hidden.sig"},
  };
  for (const auto& [id, expected] : names) EXPECT_EQ(ContentSignatureVerifier::SignatureIdFor(id), expected) << id;
}

}  // namespace
}  // namespace contenttest
