#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// Server-certificate policy of HTTPS requests. Validation is always the
// standard one: the chain must lead to a trusted root and the host name must
// match. Nothing here turns checks off; the only knob is to trust more roots
// (a development CA), globally or per handler, on top of the system store.
class CertificateHandler : public Object {
  ENGINE_OBJECT(CertificateHandler, Object)

 public:
  CertificateHandler() = default;

  // Called with the server certificate (DER) only after the standard chain
  // validation accepted it; false rejects the connection. It can only
  // narrow what is accepted, never widen it. Default: accept.
  virtual bool AcceptCertificate(std::span<const std::uint8_t> leafDer) const {
    (void)leafDer;
    return true;
  }

  // PEM text of one or more CA certificates this handler adds to the trust
  // store of its requests. False (and an error line) when nothing parses.
  bool AddTrustedCertificatePem(std::string_view pem);
  bool AddTrustedCertificateFile(const std::filesystem::path& path);
  const std::vector<std::string>& trustedCertificates() const noexcept { return pems_; }

  // Roots every request trusts in addition to the system store (the
  // setting for a self-signed development server). Main thread only.
  static bool AddGlobalTrustedCertificatePem(std::string_view pem);
  static bool AddGlobalTrustedCertificateFile(const std::filesystem::path& path);
  static void ClearGlobalTrustedCertificates();
  static const std::vector<std::string>& globalTrustedCertificates();

  // Number of certificates in `pem` (0 when it holds none or is malformed).
  static int CountCertificates(std::string_view pem);

 private:
  std::vector<std::string> pems_;
};

}  // namespace engine
