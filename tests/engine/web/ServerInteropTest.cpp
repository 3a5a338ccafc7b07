// engine/web against the real corvane-server: range resume, content changes
// between attempts, error statuses and HTTPS with test certificates.

#include <fstream>
#include <sstream>

#include "engine/io/File.h"
#include "engine/web/CertificateHandler.h"
#include "engine/web/StagedDownload.h"
#include "tests/engine/web/WebTest.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestCertificates.h"

namespace engine::webtest {
namespace {

using corvane::test::ServerOptions;
using corvane::test::ServerProcess;
using corvane::test::TestCertificates;

// Binary mode keeps the pattern bytes as they are on platforms that translate line ends in text
// mode. A file that can't be opened gives an empty string, so a missing download shows up as a
// failed comparison.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Sha256(const std::string& text) {
  StreamHasher hasher(HashAlgorithm::SHA256);
  hasher.Update({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  return hasher.FinishHex();
}

// The i / 509 term moves the sequence on, so blocks 256 bytes apart don't simply repeat and
// misplaced data shows. Shifted by 1000, for example, i * 17 moves by 17000, which is 104 modulo
// 256, and i / 509 adds 1 or 2, so no byte equals the one 1000 places away. The seed gives each
// test its own content.
std::string Pattern(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 17 + seed * 101 + i / 509) & 0xff);
  return bytes;
}

class ServerInteropTest : public WebTest {
 protected:
  // Both folders have to exist before a test writes its content. The server is started in each
  // test body, after that content is in place.
  void SetUp() override {
    WebTest::SetUp();
    content_ = temp_ / "content";
    cache_ = temp_ / "cache";
    std::filesystem::create_directories(content_);
    std::filesystem::create_directories(cache_);
  }

  // Size and hash are taken from `bytes`, so pass what the server is meant to hold at the time of
  // the attempt. After a content change, the new bytes have to be passed or the check would
  // compare against the old file.
  StagedDownloadOptions Options(const ServerProcess& server, const std::string& bytes) {
    StagedDownloadOptions options;
    options.url = server.Url("b.bundle");
    options.destination = cache_ / "b.bundle";
    options.expectedSize = bytes.size();
    options.hashAlgorithm = HashAlgorithm::SHA256;
    options.expectedHash = Sha256(bytes);
    options.timeout = 20;
    return options;
  }

  // A first attempt cut after 150000 bytes: answers the bytes it left to resume from.
  std::uint64_t CutOnce(ServerProcess& server, const StagedDownloadOptions& options,
                        std::vector<std::string> extraFaults = {}) {
    // Clearing first drops faults left by an earlier loop round, and "--fault-times 1" limits the
    // cut to one request, so the attempt that follows isn't cut again.
    std::vector<std::string> faults = {"--clear-faults", "--drop-after", "150000", "--fault-path", "*.bundle",
                                       "--fault-times", "1"};
    faults.insert(faults.end(), extraFaults.begin(), extraFaults.end());
    EXPECT_TRUE(server.Configure(faults));
    Ref<StagedDownload> cut = StagedDownload::Start(options);
    EXPECT_EQ(cut->WaitForCompletion(), WebRequestResult::ConnectionError);
    // With an error code, file_size doesn't throw but returns the largest value, which would pass
    // the > 0 check below. The check on `ec` is therefore the one that catches a missing part
    // file. These are EXPECT checks because the fatal ASSERT macros can't be used in a function
    // that returns a value.
    std::error_code ec;
    const auto kept = std::filesystem::file_size(StagedDownload::PartPath(cache_ / "b.bundle"), ec);
    EXPECT_FALSE(ec) << "the cut left nothing to resume";
    EXPECT_GT(kept, 0u);
    return ec ? 0 : kept;
  }

  std::filesystem::path content_, cache_;
};

// A 206 status alone doesn't prove that the body continues the part file. A positive shift would
// leave a gap in the joined file and a negative one would repeat bytes, so both directions are
// tried.
TEST_F(ServerInteropTest, RangeAnswerAtAnotherOffsetIsNeverAppended) {
  const std::string bytes = Pattern(400000, 4);
  ASSERT_TRUE(File::WriteAllText(content_ / "b.bundle", bytes));
  ServerProcess server({.contentDir = content_.string()});
  ASSERT_TRUE(server.running()) << server.Output();
  // Without a size or hash to check, only the offset guards the file.
  for (const char* shift : {"1000", "-1000"}) {
    // The round before ends with a finished file here, which would make the check for its absence
    // below fail.
    std::filesystem::remove(cache_ / "b.bundle");
    StagedDownloadOptions unchecked = Options(server, bytes);
    unchecked.expectedSize.reset();
    unchecked.hashAlgorithm = HashAlgorithm::None;
    unchecked.expectedHash.clear();
    CutOnce(server, unchecked);
    ASSERT_TRUE(server.Configure({"--clear-faults", "--range-shift", shift}));
    Ref<StagedDownload> resumed = StagedDownload::Start(unchecked);
    // The mismatch has to end the attempt as a processing error even though the status was a
    // proper 206, and the part goes with it, so the bad state isn't carried into the next attempt.
    EXPECT_EQ(resumed->WaitForCompletion(), WebRequestResult::DataProcessingError) << shift;
    EXPECT_EQ(resumed->responseCode(), 206) << shift;
    EXPECT_FALSE(std::filesystem::exists(cache_ / "b.bundle")) << shift;
    EXPECT_FALSE(std::filesystem::exists(StagedDownload::PartPath(cache_ / "b.bundle"))) << shift;

    // With the fault gone, the same unchecked options have to give the full content, which shows
    // that the refused answer left nothing behind that spoils a later download.
    ASSERT_TRUE(server.Configure({"--clear-faults"}));
    EXPECT_EQ(StagedDownload::Start(unchecked)->WaitForCompletion(), WebRequestResult::Success) << shift;
    EXPECT_EQ(ReadText(cache_ / "b.bundle"), bytes) << shift;
  }
}

TEST_F(ServerInteropTest, WeakTagIsNotTheResumeValidator) {
  const std::string bytes = Pattern(400000, 5);
  ASSERT_TRUE(File::WriteAllText(content_ / "b.bundle", bytes));
  // Old enough that its date is a strong validator.
  std::filesystem::last_write_time(content_ / "b.bundle",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  ServerProcess server({.contentDir = content_.string()});
  ASSERT_TRUE(server.running()) << server.Output();
  // The weak tag has to be on already during the cut attempt, because the validator used for
  // resuming comes from that first answer.
  const auto kept = CutOnce(server, Options(server, bytes), {"--weak-etag"});
  // A weak tag may stand for other bytes: the date guards the resume.
  ASSERT_TRUE(server.Configure({"--clear-faults", "--weak-etag"}));
  Ref<StagedDownload> resumed = StagedDownload::Start(Options(server, bytes));
  EXPECT_EQ(resumed->WaitForCompletion(), WebRequestResult::Success) << resumed->error();
  EXPECT_EQ(resumed->responseCode(), 206);
  // Success alone could also come from a full restart. Only the 206 together with an offset equal
  // to the kept size shows that the date was accepted as validator.
  EXPECT_EQ(resumed->resumedFrom(), kept);
  EXPECT_EQ(ReadText(cache_ / "b.bundle"), bytes);
}

TEST_F(ServerInteropTest, ErrorDuringResumeKeepsThePartOnlyForServerFaults) {
  const std::string bytes = Pattern(400000, 6);
  ASSERT_TRUE(File::WriteAllText(content_ / "b.bundle", bytes));
  ServerProcess server({.contentDir = content_.string()});
  ASSERT_TRUE(server.running()) << server.Output();
  // A 5xx answer says nothing about the content, so the part stays useful. After 404 or 416 the
  // part no longer has a resource or range to continue, so it is dropped and the next attempt
  // begins at 0.
  const struct {
    const char* status;
    bool keepsPart;
  } cases[] = {{"503", true}, {"500", true}, {"404", false}, {"416", false}};
  const auto part = StagedDownload::PartPath(cache_ / "b.bundle");
  for (const auto& c : cases) {
    std::filesystem::remove(cache_ / "b.bundle");
    // Each case makes a new part, since the round before ended in a completed download.
    const auto kept = CutOnce(server, Options(server, bytes));
    const std::string before = ReadText(part);
    // The error is served once only, so the third attempt of the round meets a healthy server
    // without another Configure call.
    ASSERT_TRUE(server.Configure({"--clear-faults", "--error-status", c.status, "--fault-times", "1"}));
    Ref<StagedDownload> failed = StagedDownload::Start(Options(server, bytes));
    EXPECT_EQ(failed->WaitForCompletion(), WebRequestResult::ProtocolError) << c.status;
    EXPECT_EQ(std::filesystem::exists(part), c.keepsPart) << c.status;
    if (c.keepsPart) {
      // Comparing the bytes, not just the existence, makes sure the error page wasn't appended to
      // the part.
      EXPECT_EQ(ReadText(part), before) << c.status;
    }

    Ref<StagedDownload> next = StagedDownload::Start(Options(server, bytes));
    EXPECT_EQ(next->WaitForCompletion(), WebRequestResult::Success) << c.status << ": " << next->error();
    EXPECT_EQ(next->resumedFrom(), c.keepsPart ? kept : 0u) << c.status;
    EXPECT_EQ(ReadText(cache_ / "b.bundle"), bytes) << c.status;
  }
}

TEST_F(ServerInteropTest, SilentAnswerEndsAtTheStallLimitNotTheWholeTransfer) {
  const std::string bytes = Pattern(300000, 7);
  ASSERT_TRUE(File::WriteAllText(content_ / "b.bundle", bytes));
  ServerProcess server({.contentDir = content_.string()});
  ASSERT_TRUE(server.running()) << server.Output();
  StagedDownloadOptions options = Options(server, bytes);
  // With the overall timeout at 0, the failure in the second half has to come from the stall
  // limit, which the error text confirms.
  options.timeout = 0;
  options.stallTimeout = 1;

  // A slow answer that keeps moving outlives the stall limit.
  ASSERT_TRUE(server.Configure({"--rate", "150000", "--fault-path", "*.bundle"}));
  const auto start = std::chrono::steady_clock::now();
  Ref<StagedDownload> slow = StagedDownload::Start(options);
  EXPECT_EQ(slow->WaitForCompletion(), WebRequestResult::Success) << slow->error();
  // 300000 bytes at a rate of 150000 per second take about 2 seconds, twice the stall limit of 1.
  // The lower bound of 1500 ms proves that the transfer was really slowed, as a fast one would
  // test nothing.
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(ReadText(cache_ / "b.bundle"), bytes);

  // The slow download left a finished file, which has to go before the stalled attempt is checked
  // for leaving none.
  std::filesystem::remove(cache_ / "b.bundle");
  ASSERT_TRUE(server.Configure({"--clear-faults", "--stall-after", "50000", "--stall-seconds", "30",
                                "--fault-path", "*.bundle"}));
  Ref<StagedDownload> stalled = StagedDownload::Start(options);
  EXPECT_EQ(stalled->WaitForCompletion(), WebRequestResult::ConnectionError);
  // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
  // message is free to vary.
  EXPECT_EQ(stalled->error().rfind("Transfer stalled", 0), 0u) << stalled->error();
  EXPECT_FALSE(std::filesystem::exists(cache_ / "b.bundle"));
  server.Stop();
}

// The same leftover part is treated in two ways: it is continued while the server's file is
// unchanged, and thrown away once the file differs.
TEST_F(ServerInteropTest, CutDownloadResumesThenRestartsWhenTheFileChanged) {
  const std::string first = Pattern(400000, 1);
  ASSERT_TRUE(File::WriteAllText(content_ / "b.bundle", first));
  ServerProcess server({.contentDir = content_.string()});
  ASSERT_TRUE(server.running()) << server.Output();
  ASSERT_TRUE(server.Configure({"--drop-after", "150000", "--fault-path", "*.bundle", "--fault-times", "1"}));

  Ref<StagedDownload> cut = StagedDownload::Start(Options(server, first));
  EXPECT_EQ(cut->WaitForCompletion(), WebRequestResult::ConnectionError);
  EXPECT_FALSE(std::filesystem::exists(cache_ / "b.bundle"));
  const auto part = StagedDownload::PartPath(cache_ / "b.bundle");
  ASSERT_TRUE(std::filesystem::exists(part));
  // The kept size is measured, not assumed to be 150000, because the cut counts what the server
  // sent and not what reached the disk.
  const auto kept = std::filesystem::file_size(part);

  Ref<StagedDownload> resumed = StagedDownload::Start(Options(server, first));
  EXPECT_EQ(resumed->WaitForCompletion(), WebRequestResult::Success) << resumed->error();
  EXPECT_EQ(resumed->resumedFrom(), kept);
  EXPECT_EQ(resumed->responseCode(), 206);
  EXPECT_EQ(ReadText(cache_ / "b.bundle"), first);

  // Cut again, then the server's file changes under the same name.
  std::filesystem::remove(cache_ / "b.bundle");
  // The single cut armed above was used up by the first attempt, so it has to be set again.
  ASSERT_TRUE(server.Configure({"--drop-after", "150000", "--fault-path", "*.bundle", "--fault-times", "1"}));
  EXPECT_EQ(StagedDownload::Start(Options(server, first))->WaitForCompletion(), WebRequestResult::ConnectionError);
  // The new file is still longer than the 150000 bytes after which the cut came, so the old part
  // isn't ruled out by its length. Mixing the two would also fail the hash of `second`.
  const std::string second = Pattern(350000, 2);
  ASSERT_TRUE(File::WriteAllText(content_ / "b.bundle", second));
  Ref<StagedDownload> fresh = StagedDownload::Start(Options(server, second));
  EXPECT_EQ(fresh->WaitForCompletion(), WebRequestResult::Success) << fresh->error();
  EXPECT_EQ(fresh->resumedFrom(), 0u);
  EXPECT_EQ(ReadText(cache_ / "b.bundle"), second);
  EXPECT_FALSE(std::filesystem::exists(part));
}

TEST_F(ServerInteropTest, ErrorStatusAndStallNeverStoreContent) {
  const std::string bytes = Pattern(200000, 3);
  ASSERT_TRUE(File::WriteAllText(content_ / "b.bundle", bytes));
  ServerProcess server({.contentDir = content_.string()});
  ASSERT_TRUE(server.running()) << server.Output();

  // Without "--fault-times" the error stays on until the next "--clear-faults".
  ASSERT_TRUE(server.Configure({"--error-status", "500", "--fault-path", "*.bundle"}));
  Ref<StagedDownload> failed = StagedDownload::Start(Options(server, bytes));
  EXPECT_EQ(failed->WaitForCompletion(), WebRequestResult::ProtocolError);
  EXPECT_EQ(failed->responseCode(), 500);

  ASSERT_TRUE(server.Configure({"--clear-faults", "--stall-after", "50000", "--stall-seconds", "30",
                                "--fault-path", "*.bundle"}));
  StagedDownloadOptions options = Options(server, bytes);
  // The overall timeout is much shorter than the 30 second stall, so the client gives up first.
  // The message prefix tells this limit apart from the stall limit, since both end as
  // ConnectionError.
  options.timeout = 1;
  Ref<StagedDownload> stalled = StagedDownload::Start(options);
  EXPECT_EQ(stalled->WaitForCompletion(), WebRequestResult::ConnectionError);
  EXPECT_EQ(stalled->error().rfind("Request timeout", 0), 0u) << stalled->error();
  EXPECT_FALSE(std::filesystem::exists(cache_ / "b.bundle"));

  ASSERT_TRUE(server.Configure({"--clear-faults"}));
  // The timed out attempt may have left a part. Whether this one resumes or starts over isn't
  // checked, only that the final bytes are right.
  Ref<StagedDownload> good = StagedDownload::Start(Options(server, bytes));
  EXPECT_EQ(good->WaitForCompletion(), WebRequestResult::Success) << good->error();
  EXPECT_EQ(ReadText(cache_ / "b.bundle"), bytes);
  server.Stop();
}

TEST_F(ServerInteropTest, HttpsServerIsTrustedOnlyThroughItsAuthority) {
  ASSERT_TRUE(File::WriteAllText(content_ / "hello.txt", "over tls"));
  const TestCertificates certs = TestCertificates::Create((temp_ / "").string());
  // An empty path means the certificates weren't made; stopping here keeps that from looking like
  // a TLS failure.
  ASSERT_FALSE(certs.caFile.empty());
  ServerProcess server({.contentDir = content_.string(), .certFile = certs.certFile, .keyFile = certs.keyFile});
  ASSERT_TRUE(server.running()) << server.Output();

  // This request goes first and has no handler, so it shows that the test authority isn't trusted
  // by default. The failure comes before any HTTP answer, hence a connection error and an empty
  // body.
  Ref<WebRequest> rejected = WebRequest::Get(server.Url("hello.txt"));
  EXPECT_EQ(rejected->WaitForCompletion(), WebRequestResult::ConnectionError);
  EXPECT_EQ(rejected->downloadHandler()->text(), "");

  auto trust = MakeRef<CertificateHandler>();
  ASSERT_TRUE(trust->AddTrustedCertificateFile(certs.caFile));
  Ref<WebRequest> accepted = WebRequest::Get(server.Url("hello.txt"));
  // The trust is attached to this one request, the only difference from the rejected one.
  accepted->setCertificateHandler(trust);
  EXPECT_EQ(accepted->WaitForCompletion(), WebRequestResult::Success) << accepted->error();
  EXPECT_EQ(accepted->downloadHandler()->text(), "over tls");
}

}  // namespace
}  // namespace engine::webtest
