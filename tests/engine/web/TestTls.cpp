/*
 * Builds throwaway keys and certificates for TLS tests by running openssl through the shell. Each
 * factory fills in the paths first and then sets ok from the exit codes, so callers must check ok
 * before using the files.
 */
#include "tests/engine/web/TestTls.h"

#include <cstdlib>
#include <fstream>

namespace engine::webtest {
namespace {

// Output is discarded, so a missing openssl shows only as false.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

TestTls TestTls::SignedByCa(const std::filesystem::path& dir, const std::string& hostNames) {
  TestTls tls;
  const auto caKey = dir / "ca.key";
  tls.caFile = (dir / "ca.pem").string();
  tls.certFile = (dir / "server.pem").string();
  tls.keyFile = (dir / "server.key").string();
  const auto csr = dir / "server.csr";
  const auto ext = dir / "server.ext";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // openssl reads it.
  std::ofstream(ext) << "subjectAltName=" << hostNames
                     << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
  // The order matters: the last step needs the CA pair and the signing request made by the first
  // two, and && stops at the first failure.
  tls.ok = Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Corvane Test CA' -keyout " +
               Quote(caKey) + " -out " + Quote(tls.caFile)) &&
           Run("openssl req -newkey rsa:2048 -nodes -subj '/CN=corvane-test-server' -keyout " + Quote(tls.keyFile) +
               " -out " + Quote(csr)) &&
           Run("openssl x509 -req -days 2 -in " + Quote(csr) + " -CA " + Quote(tls.caFile) + " -CAkey " +
               Quote(caKey) + " -CAcreateserial -extfile " + Quote(ext) + " -out " + Quote(tls.certFile));
  return tls;
}

TestTls TestTls::SelfSigned(const std::filesystem::path& dir, const std::string& hostNames) {
  TestTls tls;
  tls.certFile = (dir / "self.pem").string();
  tls.keyFile = (dir / "self.key").string();
  // Nothing else vouches for this certificate, so a client has to trust it directly.
  tls.caFile = tls.certFile;
  tls.ok = Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=corvane-self-signed' -addext "
               "'subjectAltName=" + hostNames + "' -keyout " + Quote(tls.keyFile) + " -out " + Quote(tls.certFile));
  return tls;
}

}  // namespace engine::webtest
