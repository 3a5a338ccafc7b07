/*
 * Tests which server certificates an HTTPS request accepts, using a real loopback server and
 * generated test certificates. Serve starts the server, Fetch sends one request and waits for it,
 * and ExpectRejected checks that a refusal gives a connection error and no body. Extra roots come
 * either from the handler of a single request or from a process-wide list. That list outlives a
 * test, so TearDown empties it.
 */
#include "engine/io/File.h"
#include "engine/web/CertificateHandler.h"
#include "tests/engine/web/TestTls.h"
#include "tests/engine/web/WebTest.h"

namespace engine::webtest {
namespace {

class CertificateTest : public WebTest {
 protected:
  void TearDown() override {
    CertificateHandler::ClearGlobalTrustedCertificates();
    WebTest::TearDown();
  }

  // An HTTPS server presenting `tls` that answers "/" with "secure".
  std::unique_ptr<LoopbackServer> Serve(const TestTls& tls) {
    auto server = std::make_unique<LoopbackServer>(tls.certFile, tls.keyFile);
    server->server().Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secure", "text/plain");
    });
    EXPECT_TRUE(server->Start());
    return server;
  }

  // With no handler the request keeps its default checks, which is how the tests show that an
  // unknown certificate is refused.
  static Ref<WebRequest> Fetch(const LoopbackServer& server, Ref<CertificateHandler> handler = nullptr) {
    Ref<WebRequest> request = WebRequest::Get(server.Url("/"));
    if (handler) request->setCertificateHandler(handler);
    request->WaitForCompletion();
    return request;
  }

  static void ExpectRejected(const WebRequest& request) {
    EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // and the rest of the message may vary.
    EXPECT_EQ(request.error().rfind("Unable to complete SSL connection", 0), 0u) << request.error();
    EXPECT_EQ(request.downloadHandler()->text(), "");
  }
};

TEST_F(CertificateTest, SelfSignedIsRejectedUntilTrustedAndTrustDoesNotLeak) {
  const TestTls tls = TestTls::SelfSigned(temp_.path(), "IP:127.0.0.1,DNS:localhost");
  ASSERT_TRUE(tls.ok);
  auto server = Serve(tls);
  ExpectRejected(*Fetch(*server));

  auto trusting = MakeRef<CertificateHandler>();
  ASSERT_TRUE(trusting->AddTrustedCertificateFile(tls.caFile));
  Ref<WebRequest> trusted = Fetch(*server, trusting);
  EXPECT_EQ(trusted->result(), WebRequestResult::Success) << trusted->error();
  EXPECT_EQ(trusted->downloadHandler()->text(), "secure");

  // A request without the extra root must not ride on that connection or session.
  ExpectRejected(*Fetch(*server));
}

TEST_F(CertificateTest, GlobalSettingTrustsADevelopmentAuthority) {
  const TestTls tls = TestTls::SignedByCa(temp_.path(), "IP:127.0.0.1,DNS:localhost");
  ASSERT_TRUE(tls.ok);
  auto server = Serve(tls);
  ExpectRejected(*Fetch(*server));
  ASSERT_TRUE(CertificateHandler::AddGlobalTrustedCertificateFile(tls.caFile));
  Ref<WebRequest> trusted = Fetch(*server);
  EXPECT_EQ(trusted->result(), WebRequestResult::Success) << trusted->error();
  // Cleared halfway through to show that trust ends with the list: the success just before must
  // not help the next request.
  CertificateHandler::ClearGlobalTrustedCertificates();
  ExpectRejected(*Fetch(*server));
}

TEST_F(CertificateTest, HostNameMustMatchEvenWithATrustedAuthority) {
  // The certificate names a host while Fetch connects to 127.0.0.1. The authority is trusted
  // below, so the name is the one thing left to fail.
  const TestTls tls = TestTls::SignedByCa(temp_.path(), "DNS:updates.example.test");
  ASSERT_TRUE(tls.ok);
  auto server = Serve(tls);
  auto trusting = MakeRef<CertificateHandler>();
  ASSERT_TRUE(trusting->AddTrustedCertificateFile(tls.caFile));
  ExpectRejected(*Fetch(*server, trusting));
}

// Trusts the test CA and pins (or refuses) on top of the standard checks.
class StrictHandler : public CertificateHandler {
 public:
  bool accept = true;
  // Mutable because AcceptCertificate is const and still has to count its calls.
  mutable int asked = 0;
  bool AcceptCertificate(std::span<const std::uint8_t> leafDer) const override {
    ++asked;
    return accept && !leafDer.empty();
  }
};

TEST_F(CertificateTest, AHandlerCanOnlyNarrowWhatIsAccepted) {
  const TestTls tls = TestTls::SignedByCa(temp_.path(), "IP:127.0.0.1");
  ASSERT_TRUE(tls.ok);
  auto server = Serve(tls);

  // Not trusted: the handler is never asked and cannot accept it.
  auto untrusting = MakeRef<StrictHandler>();
  ExpectRejected(*Fetch(*server, untrusting));
  EXPECT_EQ(untrusting->asked, 0);

  auto strict = MakeRef<StrictHandler>();
  ASSERT_TRUE(strict->AddTrustedCertificateFile(tls.caFile));
  EXPECT_EQ(Fetch(*server, strict)->result(), WebRequestResult::Success);
  // A lower bound, so the test doesn't depend on how often one request asks the handler.
  EXPECT_GE(strict->asked, 1);

  // The handler and its trusted root are those of the request that just succeeded, so the refusal
  // can come only from AcceptCertificate. It also shows that the earlier approval is not
  // remembered.
  strict->accept = false;
  ExpectRejected(*Fetch(*server, strict));
}

TEST_F(CertificateTest, MalformedRootsAreRefused) {
  auto handler = MakeRef<CertificateHandler>();
  // The PEM markers are well formed and the body is not, so finding the markers alone is not
  // enough. After both failed calls the lists must still be empty, with no partly added root.
  EXPECT_FALSE(handler->AddTrustedCertificatePem("-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n"));
  EXPECT_FALSE(handler->AddTrustedCertificateFile(temp_ / "absent.pem"));
  EXPECT_TRUE(handler->trustedCertificates().empty());
  EXPECT_TRUE(CertificateHandler::globalTrustedCertificates().empty());
}

}  // namespace
}  // namespace engine::webtest
