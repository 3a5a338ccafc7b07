/*
 * Keeps PEM texts of additional root certificates, in one list per handler and one shared by the
 * whole process. The text and file variants both end in AddPem, which stores a text only if at
 * least one certificate can be parsed from it.
 */
#include "engine/web/CertificateHandler.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include "engine/core/Debug.h"
#include "engine/io/File.h"

namespace engine {
namespace {

// The list is built on first use, so callers do not depend on the order of static initialization.
std::vector<std::string>& GlobalPems() {
  static std::vector<std::string> pems;
  return pems;
}

bool AddPem(std::vector<std::string>& into, std::string_view pem) {
  if (CertificateHandler::CountCertificates(pem) == 0) {
    Debug::LogError("CertificateHandler: no certificate in the given PEM text");
    return false;
  }
  // The text is stored whole, so a bundle of three certificates is one entry in the list.
  into.emplace_back(pem);
  return true;
}

bool AddFile(std::vector<std::string>& into, const std::filesystem::path& path) {
  if (!File::Exists(path)) {
    Debug::LogError("CertificateHandler: cannot read " + path.string());
    return false;
  }
  return AddPem(into, File::ReadAllText(path));
}

}  // namespace

bool CertificateHandler::AddTrustedCertificatePem(std::string_view pem) { return AddPem(pems_, pem); }

bool CertificateHandler::AddTrustedCertificateFile(const std::filesystem::path& path) {
  return AddFile(pems_, path);
}

bool CertificateHandler::AddGlobalTrustedCertificatePem(std::string_view pem) { return AddPem(GlobalPems(), pem); }

bool CertificateHandler::AddGlobalTrustedCertificateFile(const std::filesystem::path& path) {
  return AddFile(GlobalPems(), path);
}

void CertificateHandler::ClearGlobalTrustedCertificates() { GlobalPems().clear(); }

const std::vector<std::string>& CertificateHandler::globalTrustedCertificates() { return GlobalPems(); }

int CertificateHandler::CountCertificates(std::string_view pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return 0;
  int count = 0;
  // Each read continues after the previous certificate and hands over an object that must be
  // freed. The loop ends at the end of the text or at the first failed parse, so two good
  // certificates followed by a broken one count as 2.
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_free(cert);
    ++count;
  }
  BIO_free(bio);
  return count;
}

}  // namespace engine
