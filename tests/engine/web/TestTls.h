#pragma once

#include <filesystem>
#include <string>

namespace engine::webtest {

// Certificates made at test time with the openssl command line.
struct TestTls {
  std::string caFile;    // authority that signed certFile (== certFile when self-signed)
  std::string certFile;  // server certificate
  std::string keyFile;   // server key
  bool ok = false;

  // A CA and a server certificate for `hostNames` (subjectAltName entries
  // such as "IP:127.0.0.1,DNS:localhost").
  static TestTls SignedByCa(const std::filesystem::path& dir, const std::string& hostNames);
  // One certificate that signed itself.
  static TestTls SelfSigned(const std::filesystem::path& dir, const std::string& hostNames);
};

}  // namespace engine::webtest
