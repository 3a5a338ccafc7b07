/*
 * Drives ResourceWebRequester against a local server process, covering pool bookkeeping, plain and
 * failed answers, bundles and TLS checks. A typical test takes a requester from the shared pool,
 * gives it a url and a handler, starts it, then alternates engine ticks with Update until IsDone.
 * Results are read before Dispose, which drops the request and hands the object back to the pool.
 * The pool, its sequence counter, the error list and the trusted certificates are static, and the
 * tests expect to begin with them in their initial state.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "engine/content/DownloadHandlerContentBundle.h"
#include "engine/web/CertificateHandler.h"
#include "engine/web/DownloadHandlerBuffer.h"
#include "tests/host/assets/LoaderFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestCertificates.h"

namespace assetstest {
namespace {

using engine::Ref;
using VeViruzirudo::ResourceWebRequester;

class ResourceWebRequesterTest : public LoaderFixture {
 protected:
  void SetUp() override {
    LoaderFixture::SetUp();
    contentDir_ = root_ / "served";
    contenttest::WriteText(contentDir_ / "hello.txt", "hello from the server");
  }
  void TearDown() override {
    // Trusted roots are global: without this, an authority added by one certificate case would
    // stay trusted in later tests.
    engine::CertificateHandler::ClearGlobalTrustedCertificates();
    LoaderFixture::TearDown();
  }

  // Leaves the requester set up but not started. The url is passed twice, so assetbundleName reads
  // back as the url too.
  static Ref<ResourceWebRequester> Requester(const std::string& url,
                                             Ref<engine::DownloadHandler> handler = engine::MakeRef<engine::DownloadHandlerBuffer>()) {
    Ref<ResourceWebRequester> requester = ResourceWebRequester::Get();
    requester->Init(url, url, std::move(handler), true);
    return requester;
  }

  // Frames a millisecond apart, advancing the requester, until it is done.
  static bool UpdateUntilDone(ResourceWebRequester& requester) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!requester.IsDone()) {
      // Checked only after IsDone has failed, so a request that completes during the last allowed
      // frame still counts as done.
      if (std::chrono::steady_clock::now() > end) return false;
      engine::Runtime::Tick(1.0f / 60.0f);
      requester.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Matches a substring, so a logged line may hold more than the text asked for.
  static bool ErrorListed(const std::string& text) {
    for (const std::string& line : kaLogger::m_errorList) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The folder the server serves. Tests that need more than hello.txt add their files before
  // starting the server.
  fs::path contentDir_;
};

TEST_F(ResourceWebRequesterTest, ARequesterNeverStartedStaysNotDone) {
  Ref<ResourceWebRequester> requester = Requester("http://127.0.0.1:9/never");
  // Ticks and updates alone must not begin the request; only Start does, so nothing contacts this
  // url.
  for (int frame = 0; frame < 5; ++frame) {
    engine::Runtime::Tick(1.0f / 60.0f);
    requester->Update();
    EXPECT_FALSE(requester->IsDone());
    EXPECT_TRUE(requester->MoveNext());
  }
  EXPECT_EQ(requester->Progress(), 0.0f);
  // With no request object the error is this fixed text, leading space included. The same text
  // comes back after Dispose.
  EXPECT_EQ(requester->error(), " error");
  EXPECT_EQ(requester->www(), nullptr);
  EXPECT_TRUE(requester->noCache());
  EXPECT_EQ(requester->assetbundleName(), "http://127.0.0.1:9/never");
}

TEST_F(ResourceWebRequesterTest, PoolNumbersRequestersAndTakesEachBackOnce) {
  Ref<ResourceWebRequester> first = ResourceWebRequester::Get();
  Ref<ResourceWebRequester> second = ResourceWebRequester::Get();
  EXPECT_EQ(first->Sequence(), 1);
  EXPECT_EQ(second->Sequence(), 2);
  first->Dispose();
  // The repeated Dispose must not pool the object twice, or two later Get calls would share one
  // requester.
  first->Dispose();
  EXPECT_EQ(ResourceWebRequester::pool().size(), 1u);
  EXPECT_EQ(ResourceWebRequester::Get(), first);
  // The pool is empty again here, so a new requester is made. Numbers count requesters made, not
  // Get calls: four calls, but the sequence ends at 3.
  EXPECT_EQ(ResourceWebRequester::Get()->Sequence(), 3);
  EXPECT_EQ(ResourceWebRequester::sequence(), 3);
}

// One server answer to check. `path` is relative to the served folder, and `name` becomes the
// test's suffix.
struct AnswerCase {
  const char* name;
  const char* path;
  const char* text;   // body the handler holds at the end (error pages are kept)
  const char* error;  // request error, or nullptr
};

class RequesterAnswers : public ResourceWebRequesterTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(RequesterAnswers, FinishWithTheServersAnswer) {
  const AnswerCase& c = GetParam();
  corvane::test::ServerProcess server(corvane::test::ServerOptions{.contentDir = contentDir_.string()});
  ASSERT_TRUE(server.running()) << server.Output();
  const std::string url = server.Url(c.path);
  Ref<ResourceWebRequester> requester = Requester(url);
  requester->Start();
  // Start makes the request object at once, so its settings can be read before any frame has run.
  ASSERT_NE(requester->www(), nullptr);
  EXPECT_EQ(requester->www()->method(), "GET");
  EXPECT_TRUE(requester->www()->useHttpContinue());
  EXPECT_EQ(requester->www()->timeout(), 300);
  EXPECT_EQ(requester->www()->certificateHandler(), requester->cerHandler());
  EXPECT_EQ(requester->www()->downloadHandler(), requester->downloadHandler());
  EXPECT_FALSE(requester->IsDone());

  ASSERT_TRUE(UpdateUntilDone(*requester));
  // A 404 also ends with full progress and a body, so error() is what tells it from a good answer.
  EXPECT_EQ(requester->Progress(), 1.0f);
  EXPECT_EQ(requester->text(), c.text);
  // The length leaves out the terminator: 21 bytes for the greeting, 14 for the 404 page with its
  // newline.
  EXPECT_EQ(requester->bytes().size(), std::string(c.text).size());
  if (c.error == nullptr) {
    EXPECT_EQ(requester->error(), std::nullopt);
    EXPECT_TRUE(kaLogger::m_errorList.empty());
  } else {
    EXPECT_EQ(requester->error(), c.error);
    EXPECT_TRUE(ErrorListed(url + ":" + c.error)) << "url and error through kaLogger";
  }
  EXPECT_EQ(requester->assetbundle(), nullptr) << "a buffer handler holds no bundle";

  // The held Ref stays valid after Dispose, which makes the reset state readable while the object
  // already sits in the pool.
  requester->Dispose();
  EXPECT_EQ(requester->www(), nullptr);
  EXPECT_EQ(requester->error(), " error");
  EXPECT_EQ(ResourceWebRequester::pool().size(), 1u);
}

// GoogleTest accepts only letters, digits and underscores in generated names, so `name` must not
// contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Answers, RequesterAnswers,
    ::testing::Values(AnswerCase{"Good", "hello.txt", "hello from the server", nullptr},
                      AnswerCase{"Missing", "absent.txt", "404 Not Found\n", "HTTP/1.1 404 Not Found"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// An empty url makes Start fail on the spot. The requester must then count as done without a
// single frame, or a caller polling IsDone would wait forever.
TEST_F(ResourceWebRequesterTest, ARequestThatCannotBeMadeIsLoggedAndDone) {
  Ref<ResourceWebRequester> requester = Requester("");
  requester->Start();
  EXPECT_TRUE(requester->IsDone());
  EXPECT_EQ(requester->www(), nullptr);
  EXPECT_TRUE(ErrorListed("New www failed!!!"));
}

TEST_F(ResourceWebRequesterTest, ABundleHandlerOpensTheDownloadedBundle) {
  BuildContent();
  fs::path bundle;
  for (const auto& entry : fs::recursive_directory_iterator(out_)) {
    // The built file name continues after "base_", so it is found by prefix; if several match, the
    // last one visited is used.
    if (entry.path().filename().string().starts_with("base_")) bundle = entry.path();
  }
  ASSERT_FALSE(bundle.empty());
  fs::copy_file(bundle, contentDir_ / "base.bundle");
  corvane::test::ServerProcess server(corvane::test::ServerOptions{.contentDir = contentDir_.string()});
  ASSERT_TRUE(server.running()) << server.Output();
  // The handler decides what can be read at the end: this one yields a bundle, where the default
  // buffer handler yields none.
  Ref<ResourceWebRequester> requester =
      Requester(server.Url("base.bundle"), engine::MakeRef<engine::DownloadHandlerContentBundle>("base"));
  requester->Start();
  ASSERT_TRUE(UpdateUntilDone(*requester));
  ASSERT_NE(requester->assetbundle(), nullptr);
  EXPECT_TRUE(requester->assetbundle()->Contains("text/hello.txt"));
  requester->Dispose();
}

// The standard checks decide: a chain to a trusted root and the host name.
struct CertificateCase {
  const char* name;
  // Whether the test authority is added to the global trusted roots before the request.
  bool trustAuthority;
  // The alternative names put into the server certificate, which the host name in the url has to
  // match.
  const char* altNames;
  bool accepted;
};

class RequesterCertificates : public ResourceWebRequesterTest,
                              public ::testing::WithParamInterface<CertificateCase> {};

TEST_P(RequesterCertificates, AcceptWhatTheStandardValidationAccepts) {
  const CertificateCase& c = GetParam();
  const fs::path dir = root_ / "tls";
  fs::create_directories(dir);
  const auto certificates = corvane::test::TestCertificates::Create(dir.string(), c.altNames);
  ASSERT_FALSE(certificates.certFile.empty());
  if (c.trustAuthority) {
    ASSERT_TRUE(engine::CertificateHandler::AddGlobalTrustedCertificateFile(certificates.caFile));
  }
  // The certificate and key make the server answer over TLS; the client is given only the
  // authority's file.
  corvane::test::ServerProcess server(corvane::test::ServerOptions{
      .contentDir = contentDir_.string(), .certFile = certificates.certFile, .keyFile = certificates.keyFile});
  ASSERT_TRUE(server.running()) << server.Output();

  Ref<ResourceWebRequester> requester = Requester(server.Url("hello.txt"));
  requester->Start();
  ASSERT_TRUE(UpdateUntilDone(*requester));
  if (c.accepted) {
    EXPECT_EQ(requester->error(), std::nullopt);
    EXPECT_EQ(requester->text(), "hello from the server");
  } else {
    // Stops the test here if there is no error, since the next line dereferences the optional.
    ASSERT_TRUE(requester->error().has_value());
    EXPECT_THAT(*requester->error(), ::testing::StartsWith("Unable to complete SSL connection"));
    // The connection fails before any HTTP answer arrives, so there is no body.
    EXPECT_EQ(requester->text(), "");
  }
  requester->Dispose();
}

// Each rejected case breaks one condition only: Untrusted has the right names but no trusted root,
// WrongHostName has the root but names another host.
INSTANTIATE_TEST_SUITE_P(
    Certificates, RequesterCertificates,
    ::testing::Values(CertificateCase{"Trusted", true, corvane::test::TestCertificates::kLoopbackNames, true},
                      CertificateCase{"Untrusted", false, corvane::test::TestCertificates::kLoopbackNames, false},
                      CertificateCase{"WrongHostName", true, "DNS:updates.example.test", false}),
    [](const ::testing::TestParamInfo<CertificateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace assetstest
