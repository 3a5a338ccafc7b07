#pragma once

#include <string>

namespace corvane::test {

// A throw-away certificate authority and a server certificate it signed for
// 127.0.0.1 and "localhost", written as PEM files into `dir`. Clients trust
// caFile to accept the server; without it the chain is unknown.
struct TestCertificates {
  std::string caFile;    // the authority's certificate
  std::string certFile;  // server certificate
  std::string keyFile;   // server private key
  static constexpr const char* kLoopbackNames = "IP:127.0.0.1,DNS:localhost";
  // Creates the files; answers empty paths when that failed. `altNames`
  // (subjectAltName syntax) other than the loopback names gives a server
  // certificate for another host.
  static TestCertificates Create(const std::string& dir, const std::string& altNames = kLoopbackNames);
  // One certificate that signed itself (certFile == caFile): what a server
  // set up without an authority presents.
  static TestCertificates CreateSelfSigned(const std::string& dir);
};

}  // namespace corvane::test
