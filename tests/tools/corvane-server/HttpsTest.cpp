/*
 * Checks serving over TLS and the ways a server start can fail. The HttpsTest cases create
 * certificates beside the content folder and start a server with them; Get then makes a verified
 * request that succeeds or fails with the CA file it is given. The ServerStartTest cases need no
 * certificates and cover a missing folder and a port already in use. A failed start shows as
 * running() being false, with the reason in Output().
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/support/ServerProcess.h"
#include "tests/support/TestCertificates.h"
#include "tests/tools/corvane-server/ContentFolder.h"

namespace corvane::test {
namespace {

class HttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_.Write("catalog/a.bundle", Bytes(50000));
    content_.Write("update/version.json", R"({"version": 4, "catalog_url": "${base}catalog/"})");
  }

  // A failed handshake or certificate check yields an empty Result rather than an HTTP status, so
  // callers test the Result itself. An empty caFile leaves the client's CA setting untouched.
  httplib::Result Get(int port, const std::string& caFile, const std::string& path) {
    httplib::SSLClient client("127.0.0.1", port);
    client.enable_server_certificate_verification(true);
    if (!caFile.empty()) client.set_ca_cert_path(caFile.c_str());
    return client.Get(path);
  }

  ContentFolder content_;
};

TEST_F(HttpsTest, ServesWithTheGivenCertificateToClientsThatTrustIt) {
  const TestCertificates certs = TestCertificates::Create(content_.Outside(""));
  // An empty certFile is taken to mean that the certificates could not be created; going on would
  // test a server without TLS files.
  ASSERT_FALSE(certs.certFile.empty());
  ServerProcess server({.contentDir = content_.Path(), .certFile = certs.certFile, .keyFile = certs.keyFile});
  ASSERT_TRUE(server.running()) << server.Output();
  EXPECT_TRUE(server.BaseUrl().starts_with("https://127.0.0.1:"));

  const auto trusted = Get(server.port(), certs.caFile, "/catalog/a.bundle");
  ASSERT_TRUE(trusted) << httplib::to_string(trusted.error());
  EXPECT_EQ(trusted->status, 200);
  EXPECT_TRUE(SameBytes(trusted->body, Bytes(50000)));

  // The records name the https address the client used.
  httplib::SSLClient client("127.0.0.1", server.port());
  client.set_ca_cert_path(certs.caFile.c_str());
  client.enable_server_certificate_verification(true);
  const auto record = client.Get("/update/checkVersion");
  ASSERT_TRUE(record);
  // ${base} from version.json has to come back as the https address, not as http or as the bare
  // placeholder.
  EXPECT_NE(record->body.find(server.BaseUrl() + "catalog/"), std::string::npos) << record->body;

  // Without the authority the chain is unknown and the client must refuse.
  const auto unknown = Get(server.port(), content_.Outside("no-such-ca.pem"), "/catalog/a.bundle");
  // The CA path is not empty, so Get does set it, but no such file was created and nothing vouches
  // for the server.
  EXPECT_FALSE(unknown);

  // Plain HTTP to the TLS port gets no content.
  httplib::Client plain("127.0.0.1", server.port());
  plain.set_read_timeout(3);
  const auto cleartext = plain.Get("/catalog/a.bundle");
  // No answer and an error status are both acceptable; a 200 would mean that content went out
  // unencrypted.
  EXPECT_TRUE(!cleartext || cleartext->status != 200);
}

TEST_F(HttpsTest, SelfSignedCertificateIsRefusedUntilTrusted) {
  const TestCertificates self = TestCertificates::CreateSelfSigned(content_.Outside(""));
  ASSERT_FALSE(self.certFile.empty());
  ServerProcess server({.contentDir = content_.Path(), .certFile = self.certFile, .keyFile = self.keyFile});
  ASSERT_TRUE(server.running()) << server.Output();
  // An existing but unrelated authority: the client has something to check against, and the
  // server's certificate still does not lead to it.
  const TestCertificates otherAuthority = TestCertificates::Create(content_.Outside(""));
  EXPECT_FALSE(Get(server.port(), otherAuthority.caFile, "/catalog/a.bundle"));
  const auto trusted = Get(server.port(), self.caFile, "/catalog/a.bundle");
  ASSERT_TRUE(trusted) << httplib::to_string(trusted.error());
  EXPECT_EQ(trusted->status, 200);
}

TEST_F(HttpsTest, ServerRefusesToStartWithoutAUsableCertificate) {
  const TestCertificates certs = TestCertificates::Create(content_.Outside(""));
  const TestCertificates other = TestCertificates::CreateSelfSigned(content_.Outside(""));
  // A key that does not belong to the certificate.
  ServerProcess mismatched({.contentDir = content_.Path(), .certFile = certs.certFile, .keyFile = other.keyFile});
  EXPECT_FALSE(mismatched.running());
  EXPECT_NE(mismatched.Output().find("cannot use certificate"), std::string::npos) << mismatched.Output();

  // The key exists, so the message has to name the missing certificate file.
  ServerProcess missing({.contentDir = content_.Path(), .certFile = content_.Outside("none.pem"), .keyFile = certs.keyFile});
  EXPECT_FALSE(missing.running());
  EXPECT_NE(missing.Output().find("none.pem"), std::string::npos) << missing.Output();
}

TEST(ServerStartTest, MissingContentFolderIsAClearError) {
  ServerProcess server({.contentDir = "/no/such/content"});
  EXPECT_FALSE(server.running());
  EXPECT_NE(server.Output().find("content folder not found: \"/no/such/content\""), std::string::npos)
      << server.Output();
}

TEST(ServerStartTest, TakenPortIsAClearError) {
  ContentFolder content;
  // Has to stay alive while the second server starts, because it holds the port.
  ServerProcess first({.contentDir = content.Path()});
  ASSERT_TRUE(first.running()) << first.Output();
  // Asks for exactly the port the first server reports; the error must repeat that number.
  ServerProcess second({.contentDir = content.Path(), .port = first.port()});
  EXPECT_FALSE(second.running());
  EXPECT_NE(second.Output().find("cannot listen on 127.0.0.1:" + std::to_string(first.port())), std::string::npos)
      << second.Output();
}

}  // namespace
}  // namespace corvane::test
