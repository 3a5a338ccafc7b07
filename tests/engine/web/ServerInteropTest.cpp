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

// Gives the same bytes for the same size and seed. Seeds 1 and 2 differ at every position, by 101
// modulo 256, so data from two versions of a file can't pass for one another. The division breaks
// up the 256-byte repeat, so a piece written at the wrong place shows.
std::string Pattern(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 17 + seed * 101 + i / 509) & 0xff);
  return bytes;
}

class ServerInteropTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    content_ = temp_ / "content";
    cache_ = temp_ / "cache";
    std::filesystem::create_directories(content_);
    std::filesystem::create_directories(cache_);
  }

  // The URL and destination are the same for every download, so a later attempt finds the partial
  // file an earlier one left. The size and hash come from the bytes the caller expects, which is
  // how a test says which version of the file it wants.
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

  std::filesystem::path content_, cache_;
};

TEST_F(ServerInteropTest, CutDownloadResumesThenRestartsWhenTheFileChanged) {
  const std::string first = Pattern(400000, 1);
  ASSERT_TRUE(File::WriteAllText(content_ / "b.bundle", first));
  ServerProcess server({.contentDir = content_.string()});
  ASSERT_TRUE(server.running()) << server.Output();
  // The fault fires once: the first download is cut and the next one runs to the end without
  // another Configure.
  ASSERT_TRUE(server.Configure({"--drop-after", "150000", "--fault-path", "*.bundle", "--fault-times", "1"}));

  Ref<StagedDownload> cut = StagedDownload::Start(Options(server, first));
  EXPECT_EQ(cut->WaitForCompletion(), WebRequestResult::ConnectionError);
  EXPECT_FALSE(std::filesystem::exists(cache_ / "b.bundle"));
  const auto part = StagedDownload::PartPath(cache_ / "b.bundle");
  ASSERT_TRUE(std::filesystem::exists(part));
  // Measured before the resume uses up the partial file. How much arrived before the cut can vary,
  // so the test compares with this value and not with 150000.
  const auto kept = std::filesystem::file_size(part);

  Ref<StagedDownload> resumed = StagedDownload::Start(Options(server, first));
  EXPECT_EQ(resumed->WaitForCompletion(), WebRequestResult::Success) << resumed->error();
  EXPECT_EQ(resumed->resumedFrom(), kept);
  // Status 206 shows that the server sent the missing part and not the whole file again.
  EXPECT_EQ(resumed->responseCode(), 206);
  EXPECT_EQ(ReadText(cache_ / "b.bundle"), first);

  // Cut again, then the server's file changes under the same name.
  std::filesystem::remove(cache_ / "b.bundle");
  // The single fault has been used up, so it is set again for a second cut.
  ASSERT_TRUE(server.Configure({"--drop-after", "150000", "--fault-path", "*.bundle", "--fault-times", "1"}));
  EXPECT_EQ(StagedDownload::Start(Options(server, first))->WaitForCompletion(), WebRequestResult::ConnectionError);
  // Other bytes and another length under the same name. The partial file on disk now belongs to
  // content the server no longer has, and joining the two would give neither version.
  const std::string second = Pattern(350000, 2);
  ASSERT_TRUE(File::WriteAllText(content_ / "b.bundle", second));
  Ref<StagedDownload> fresh = StagedDownload::Start(Options(server, second));
  EXPECT_EQ(fresh->WaitForCompletion(), WebRequestResult::Success) << fresh->error();
  // Starting from 0 shows that the old partial data was given up and not continued.
  EXPECT_EQ(fresh->resumedFrom(), 0u);
  EXPECT_EQ(ReadText(cache_ / "b.bundle"), second);
  EXPECT_FALSE(std::filesystem::exists(part));
}

TEST_F(ServerInteropTest, ErrorStatusAndStallNeverStoreContent) {
  const std::string bytes = Pattern(200000, 3);
  ASSERT_TRUE(File::WriteAllText(content_ / "b.bundle", bytes));
  ServerProcess server({.contentDir = content_.string()});
  ASSERT_TRUE(server.running()) << server.Output();

  // No count is given, so this fault lasts until it is cleared.
  ASSERT_TRUE(server.Configure({"--error-status", "500", "--fault-path", "*.bundle"}));
  Ref<StagedDownload> failed = StagedDownload::Start(Options(server, bytes));
  EXPECT_EQ(failed->WaitForCompletion(), WebRequestResult::ProtocolError);
  EXPECT_EQ(failed->responseCode(), 500);

  // Clears the lasting error status in the same call that sets the stall, so the next download
  // meets the stall alone.
  ASSERT_TRUE(server.Configure({"--clear-faults", "--stall-after", "50000", "--stall-seconds", "30",
                                "--fault-path", "*.bundle"}));
  StagedDownloadOptions options = Options(server, bytes);
  // Far shorter than the 30 second stall, so the request's own timeout has to end the transfer.
  options.timeout = 1;
  Ref<StagedDownload> stalled = StagedDownload::Start(options);
  EXPECT_EQ(stalled->WaitForCompletion(), WebRequestResult::ConnectionError);
  // A timeout has the same result code as a dropped connection, so the start of the message is
  // what tells them apart.
  EXPECT_EQ(stalled->error().rfind("Request timeout", 0), 0u) << stalled->error();
  EXPECT_FALSE(std::filesystem::exists(cache_ / "b.bundle"));

  ASSERT_TRUE(server.Configure({"--clear-faults"}));
  // Uses the same destination as the two failures, so whatever they left behind must not spoil a
  // good download.
  Ref<StagedDownload> good = StagedDownload::Start(Options(server, bytes));
  EXPECT_EQ(good->WaitForCompletion(), WebRequestResult::Success) << good->error();
  EXPECT_EQ(ReadText(cache_ / "b.bundle"), bytes);
  server.Stop();
}

TEST_F(ServerInteropTest, HttpsServerIsTrustedOnlyThroughItsAuthority) {
  ASSERT_TRUE(File::WriteAllText(content_ / "hello.txt", "over tls"));
  // Appending an empty name puts a separator at the end of the path, so Create receives the folder
  // with its trailing slash.
  const TestCertificates certs = TestCertificates::Create((temp_ / "").string());
  // An empty path here means the certificates were not made, and the server could not be started
  // with them.
  ASSERT_FALSE(certs.caFile.empty());
  ServerProcess server({.contentDir = content_.string(), .certFile = certs.certFile, .keyFile = certs.keyFile});
  ASSERT_TRUE(server.running()) << server.Output();

  // This request and the one below use the same server and URL. The handler with the added root is
  // the only difference, so it alone explains the change from refusal to success.
  Ref<WebRequest> rejected = WebRequest::Get(server.Url("hello.txt"));
  EXPECT_EQ(rejected->WaitForCompletion(), WebRequestResult::ConnectionError);
  EXPECT_EQ(rejected->downloadHandler()->text(), "");

  auto trust = MakeRef<CertificateHandler>();
  ASSERT_TRUE(trust->AddTrustedCertificateFile(certs.caFile));
  Ref<WebRequest> accepted = WebRequest::Get(server.Url("hello.txt"));
  accepted->setCertificateHandler(trust);
  EXPECT_EQ(accepted->WaitForCompletion(), WebRequestResult::Success) << accepted->error();
  EXPECT_EQ(accepted->downloadHandler()->text(), "over tls");
}

}  // namespace
}  // namespace engine::webtest
