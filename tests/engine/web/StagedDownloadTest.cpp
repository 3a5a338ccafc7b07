
/*
 * Runs staged downloads against an in-process HTTP server and checks what each outcome leaves on
 * disk. A test picks the content, ETag and cut point with SetBlob, then starts a download; the
 * route copies that blob for each request and serves it, so a change applies to later requests
 * only. Bytes gather in a part file with a meta file beside it, and the target appears only after
 * the size and hash checks pass. The tests then compare the result, the target, the staging files
 * and the headers the server recorded.
 */
#include "engine/io/File.h"
#include "engine/web/StagedDownload.h"
#include "tests/engine/web/WebTest.h"

namespace engine::webtest {
namespace {

std::string Md5(const std::string& text) {
  StreamHasher hasher(HashAlgorithm::MD5);
  hasher.Update({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  return hasher.FinishHex();
}

// The i / 251 term keeps 256-byte blocks from repeating: with seed 1, index 0 gives 7 and index
// 256 gives 8. Seeds 1 and 2 differ by 7 at each index, so old and new content share no byte at
// the same place.
std::string Pattern(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed * 7 + i / 251) & 0xff);
  return bytes;
}

class StagedDownloadTest : public WebTest {
 protected:
  // Routes have to be registered before Start(). The handlers run on the server's threads while
  // the test thread may call SetBlob, which is why the blob is guarded by a lock.
  void SetUp() override {
    WebTest::SetUp();
    blob_ = Blob{Pattern(200000, 1), "\"rev-1\"", -1};
    server_.server().Get("/content/a.bundle", [this](const httplib::Request& req, httplib::Response& res) {
      Blob blob;
      {
        // Only the copy is made under the lock. Serving can take long with a chunk delay, and
        // holding the lock for it would block SetBlob until the answer ended.
        std::lock_guard<std::mutex> guard(blobLock_);
        blob = blob_;
      }
      ServeBlob(req, res, blob);
    });
    server_.server().Get("/content/missing.bundle", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    server_.server().Get("/content/empty.bundle", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("", "application/octet-stream");
    });
    ASSERT_TRUE(server_.Start());
  }

  void SetBlob(Blob blob) {
    std::lock_guard<std::mutex> guard(blobLock_);
    blob_ = std::move(blob);
  }

  // By default the expectations fit `content`; tests that want a mismatch change the returned
  // options or pass content the route doesn't serve.
  StagedDownloadOptions Options(const std::string& content, const std::string& path = "/content/a.bundle") {
    StagedDownloadOptions options;
    options.url = server_.Url(path);
    options.destination = target_;
    options.expectedSize = content.size();
    options.hashAlgorithm = HashAlgorithm::MD5;
    options.expectedHash = Md5(content);
    return options;
  }

  // Answers how often the completion event fired, which should be 1. The two extra frames after
  // the wait give a wrongly repeated event the chance to show up as 2.
  static int Completions(StagedDownload& download) {
    int* count = new int(0);
    download.completed().Add([count](AsyncOperation*) { ++*count; });
    download.WaitForCompletion();
    Runtime::RunFrames(2);
    const int result = *count;
    delete count;
    return result;
  }

  // Either file alone counts as left over, so false means that both are gone.
  bool StagingLeft() const {
    return std::filesystem::exists(StagedDownload::PartPath(target_)) ||
           std::filesystem::exists(StagedDownload::MetaPath(target_));
  }

  LoopbackServer server_;
  std::mutex blobLock_;
  Blob blob_;
  // temp_ belongs to the base class and so is already constructed when this initializer runs.
  std::filesystem::path target_ = temp_ / "a.bundle";
};

TEST_F(StagedDownloadTest, VerifiedDownloadIsRenamedIntoPlace) {
  Ref<StagedDownload> download = MakeRef<StagedDownload>(Options(blob_.bytes));
  download->Send();
  EXPECT_EQ(Completions(*download), 1);
  EXPECT_EQ(download->result(), WebRequestResult::Success) << download->error();
  EXPECT_EQ(File::ReadAllText(target_), blob_.bytes);
  EXPECT_FALSE(StagingLeft());
  EXPECT_EQ(download->downloadedBytes(), blob_.bytes.size());
  EXPECT_EQ(download->totalBytes(), blob_.bytes.size());
  EXPECT_FLOAT_EQ(download->downloadProgress(), 1.0f);
}

TEST_F(StagedDownloadTest, MismatchesLeaveNoFileAndNoStaging) {
  // `error` is the expected start of the message; an empty one marks a case that should succeed.
  struct Case {
    const char* name;
    std::function<void(StagedDownloadOptions&)> change;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"announced size differs", [](auto& o) { *o.expectedSize -= 1; }, "Server announced"},
      {"hash differs", [](auto& o) { o.expectedHash = Md5("other"); }, "Hash mismatch"},
      {"hash in upper case still matches", [&](auto& o) {
         // Only the hex letters a to f change, so the case shows that hashes are compared without
         // regard to case.
         for (auto& c : o.expectedHash) c = static_cast<char>(std::toupper(c));
       }, ""},
  };
  for (const Case& c : cases) {
    // A case that succeeds leaves the target behind, so it is removed to keep the cases
    // independent of their order.
    std::filesystem::remove(target_);
    StagedDownloadOptions options = Options(blob_.bytes);
    c.change(options);
    Ref<StagedDownload> download = StagedDownload::Start(options);
    EXPECT_EQ(Completions(*download), 1) << c.name;
    EXPECT_FALSE(StagingLeft()) << c.name;
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(download->succeeded()) << c.name << ": " << download->error();
      continue;
    }
    EXPECT_EQ(download->result(), WebRequestResult::DataProcessingError) << c.name;
    // A failed check of the content counts as a network error too, although the transfer itself
    // may have worked.
    EXPECT_TRUE(download->isNetworkError());
    EXPECT_EQ(download->error().rfind(c.error, 0), 0u) << download->error();
    EXPECT_FALSE(std::filesystem::exists(target_)) << c.name;
  }
}

TEST_F(StagedDownloadTest, CutTransferResumesWhenTheValidatorMatches) {
  SetBlob(Blob{blob_.bytes, "\"rev-1\"", 70000});
  Ref<StagedDownload> first = StagedDownload::Start(Options(blob_.bytes));
  EXPECT_EQ(Completions(*first), 1);
  EXPECT_EQ(first->result(), WebRequestResult::ConnectionError);
  EXPECT_FALSE(std::filesystem::exists(target_));
  ASSERT_TRUE(std::filesystem::exists(StagedDownload::PartPath(target_)));
  // Less than the 70000 bytes served may have reached the disk, so the later checks use the
  // measured size.
  const auto kept = std::filesystem::file_size(StagedDownload::PartPath(target_));
  EXPECT_GT(kept, 0u);

  SetBlob(Blob{blob_.bytes, "\"rev-1\"", -1});
  Ref<StagedDownload> second = StagedDownload::Start(Options(blob_.bytes));
  EXPECT_EQ(Completions(*second), 1);
  EXPECT_TRUE(second->succeeded()) << second->error();
  EXPECT_EQ(second->resumedFrom(), kept);
  EXPECT_EQ(second->responseCode(), 206);
  // If 70000 bytes were kept, the header is "bytes=70000-", which asks for the remaining 130000.
  // The ETag goes back with its quotes, as they are part of its value.
  EXPECT_EQ(server_.seen().back().range, "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(server_.seen().back().ifRange, "\"rev-1\"");
  EXPECT_EQ(File::ReadAllText(target_), blob_.bytes);
  EXPECT_FALSE(StagingLeft());
}

TEST_F(StagedDownloadTest, ChangedContentRestartsInsteadOfMixing) {
  const std::string oldBytes = blob_.bytes;
  SetBlob(Blob{oldBytes, "\"rev-1\"", 70000});
  Ref<StagedDownload> first = StagedDownload::Start(Options(oldBytes));
  first->WaitForCompletion();
  ASSERT_TRUE(std::filesystem::exists(StagedDownload::PartPath(target_)));

  // Same URL, new content: the old validator no longer matches.
  const std::string newBytes = Pattern(150000, 2);
  // The second attempt still sends If-Range with "rev-1", which no longer matches, so the server
  // answers 200 with the whole body instead of a 206. The client has to drop its part and start at
  // 0 within the same attempt.
  SetBlob(Blob{newBytes, "\"rev-2\"", -1});
  Ref<StagedDownload> second = StagedDownload::Start(Options(newBytes));
  second->WaitForCompletion();
  EXPECT_TRUE(second->succeeded()) << second->error();
  EXPECT_EQ(second->resumedFrom(), 0u);
  EXPECT_EQ(second->responseCode(), 200);
  EXPECT_EQ(File::ReadAllText(target_), newBytes);
  EXPECT_FALSE(StagingLeft());
}

TEST_F(StagedDownloadTest, NoValidatorMeansNoResume) {
  SetBlob(Blob{blob_.bytes, "", 70000});
  Ref<StagedDownload> first = StagedDownload::Start(Options(blob_.bytes));
  first->WaitForCompletion();
  EXPECT_EQ(first->result(), WebRequestResult::ConnectionError);
  // Without an ETag nothing could later prove that the part belongs to the same content, so it is
  // deleted at the cut instead of kept.
  EXPECT_FALSE(StagingLeft());

  SetBlob(Blob{blob_.bytes, "", -1});
  Ref<StagedDownload> second = StagedDownload::Start(Options(blob_.bytes));
  second->WaitForCompletion();
  EXPECT_TRUE(second->succeeded()) << second->error();
  // An empty range here means that the second request asked for the whole body.
  EXPECT_EQ(server_.seen().back().range, "");
}

TEST_F(StagedDownloadTest, ACompletePartFromAnInterruptedRenameNeedsNoTransfer) {
  // As if the process died between the last byte and the rename.
  SetBlob(Blob{blob_.bytes, "\"rev-1\"", 199999});
  // The cut one byte before the end leaves a real meta file. The next line completes the part by
  // hand, which gives the state of a finished transfer that was never renamed.
  StagedDownload::Start(Options(blob_.bytes))->WaitForCompletion();
  ASSERT_TRUE(File::WriteAllText(StagedDownload::PartPath(target_), blob_.bytes));
  const int requests = server_.requestCount();

  Ref<StagedDownload> again = StagedDownload::Start(Options(blob_.bytes));
  // Even with nothing to transfer, the download isn't done right after Start, so a caller can
  // still attach its completion handler, as Completions does.
  EXPECT_FALSE(again->isDone());
  EXPECT_EQ(Completions(*again), 1);
  EXPECT_TRUE(again->succeeded()) << again->error();
  // An unchanged request count proves that the file was finished from the part alone.
  EXPECT_EQ(server_.requestCount(), requests);
  EXPECT_EQ(File::ReadAllText(target_), blob_.bytes);
  EXPECT_FALSE(StagingLeft());
}

TEST_F(StagedDownloadTest, ADamagedPartIsReplacedNotTrusted) {
  SetBlob(Blob{blob_.bytes, "\"rev-1\"", 70000});
  StagedDownload::Start(Options(blob_.bytes))->WaitForCompletion();
  // Flip the kept bytes: the resumed file cannot hash right.
  std::string damaged = File::ReadAllText(StagedDownload::PartPath(target_));
  // Inverting the bits changes each byte but not the length, so the part still looks resumable and
  // only the final hash can expose it.
  for (auto& c : damaged) c = static_cast<char>(~c);
  ASSERT_TRUE(File::WriteAllText(StagedDownload::PartPath(target_), damaged));

  SetBlob(Blob{blob_.bytes, "\"rev-1\"", -1});
  Ref<StagedDownload> second = StagedDownload::Start(Options(blob_.bytes));
  second->WaitForCompletion();
  EXPECT_EQ(second->result(), WebRequestResult::DataProcessingError);
  EXPECT_FALSE(std::filesystem::exists(target_));
  // The staging files have to go after a hash failure. Otherwise each further attempt would resume
  // from the same damaged bytes and fail again.
  EXPECT_FALSE(StagingLeft());
  // And the next attempt starts clean.
  Ref<StagedDownload> third = StagedDownload::Start(Options(blob_.bytes));
  third->WaitForCompletion();
  EXPECT_TRUE(third->succeeded()) << third->error();
  EXPECT_EQ(third->resumedFrom(), 0u);
}

TEST_F(StagedDownloadTest, ErrorStatusStoresNothing) {
  // An earlier copy at the target has to survive a failed download, which shows that the target
  // isn't touched before success.
  ASSERT_TRUE(File::WriteAllText(target_, "cached copy"));
  Ref<StagedDownload> download = StagedDownload::Start(Options("whatever", "/content/missing.bundle"));
  EXPECT_EQ(Completions(*download), 1);
  // The 404 page wouldn't match the expected hash either, but the status decides, so the result is
  // ProtocolError and not DataProcessingError.
  EXPECT_EQ(download->result(), WebRequestResult::ProtocolError);
  EXPECT_EQ(download->responseCode(), 404);
  EXPECT_EQ(File::ReadAllText(target_), "cached copy");
  EXPECT_FALSE(StagingLeft());
}

// With an empty body there are no bytes to write, yet the target still has to be created, with
// length 0.
TEST_F(StagedDownloadTest, ZeroBytesCompletes) {
  Ref<StagedDownload> download = StagedDownload::Start(Options("", "/content/empty.bundle"));
  EXPECT_EQ(Completions(*download), 1);
  EXPECT_TRUE(download->succeeded()) << download->error();
  EXPECT_TRUE(std::filesystem::exists(target_));
  EXPECT_EQ(std::filesystem::file_size(target_), 0u);
}

TEST_F(StagedDownloadTest, AbortKeepsAResumablePartOnly) {
  // 2 << 20 is 2097152 bytes, or 32 chunks of 64 KiB. At 20 ms each the answer takes at least 640
  // ms, which leaves time to abort in the middle.
  const std::string bytes = Pattern(2 << 20, 3);
  SetBlob(Blob{bytes, "\"rev-3\"", -1, 20});
  Ref<StagedDownload> download = StagedDownload::Start(Options(bytes));
  // Waiting for the first bytes makes sure there is something to keep. The isDone() part ends the
  // wait early if the download fails.
  ASSERT_TRUE(RunFramesUntil([&] { return download->downloadedBytes() > 0 || download->isDone(); }));
  download->Abort();
  // The result is read with no frame run in between, so Abort has to settle it before returning.
  EXPECT_EQ(download->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(download->error(), "Request aborted");
  EXPECT_FALSE(std::filesystem::exists(target_));
  const auto kept = std::filesystem::file_size(StagedDownload::PartPath(target_));
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, bytes.size());

  SetBlob(Blob{bytes, "\"rev-3\"", -1, 0});
  Ref<StagedDownload> again = StagedDownload::Start(Options(bytes));
  again->WaitForCompletion();
  EXPECT_TRUE(again->succeeded()) << again->error();
  EXPECT_EQ(again->resumedFrom(), kept);
  EXPECT_EQ(File::ReadAllText(target_), bytes);
}

TEST_F(StagedDownloadTest, OneDownloadPerDestinationAtATime) {
  // 16 chunks of 64 KiB with a 5 ms pause keep the first download busy for about 80 ms, so the
  // second one starts while the destination is still taken.
  const std::string bytes = Pattern(1 << 20, 4);
  SetBlob(Blob{bytes, "\"rev-4\"", -1, 5});
  Ref<StagedDownload> first = StagedDownload::Start(Options(bytes));
  Ref<StagedDownload> second = StagedDownload::Start(Options(bytes));
  EXPECT_EQ(second->WaitForCompletion(), WebRequestResult::DataProcessingError);
  EXPECT_EQ(second->error().rfind("Another download is writing", 0), 0u);
  // The refused second download mustn't disturb the first, whose part file it would otherwise
  // share.
  EXPECT_EQ(first->WaitForCompletion(), WebRequestResult::Success) << first->error();
  EXPECT_EQ(File::ReadAllText(target_), bytes);
  // Free again once the first is done.
  std::filesystem::remove(target_);
  EXPECT_EQ(StagedDownload::Start(Options(bytes))->WaitForCompletion(), WebRequestResult::Success);
}

}  // namespace
}  // namespace engine::webtest
