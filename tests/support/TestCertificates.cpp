#include "tests/support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace corvane::test {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

KeyPtr NewKey() { return KeyPtr(EVP_EC_gen("P-256"), &EVP_PKEY_free); }

// The value uses OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context supplies
// the subject and issuer from which "hash" and "keyid:always" are worked out. X509_add_ext stores
// a copy, so the extension is freed here whether or not adding it worked.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  const bool ok = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return ok;
}

// A certificate for `key` named `commonName`, signed by issuerKey (itself
// when issuer is null). Valid from a day ago for ten years so clock skew on
// a test machine does not matter.
CertPtr MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial,
                        bool authority, const char* altNames = TestCertificates::kLoopbackNames) {
  CertPtr cert(X509_new(), &X509_free);
  if (!cert) return cert;
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Corvane tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  bool ok = AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (authority) {
    ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    ok = ok && AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign,digitalSignature");
  } else {
    ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    ok = ok && AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    ok = ok && AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
  }
  if (issuer == nullptr || !authority) {
    ok = ok && AddExtension(cert.get(), signer, NID_subject_alt_name, altNames);
  }
  if (issuer != nullptr) ok = ok && AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  if (!ok || X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0) cert.reset();
  return cert;
}

bool WriteCert(const std::string& path, X509* cert) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = PEM_write_X509(file, cert) == 1;
  // fclose stands first so that the file is closed even after a failed write, and a failed final
  // flush counts as an error.
  return std::fclose(file) == 0 && ok;
}

bool WriteKey(const std::string& path, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // No cipher is given, so the key is stored unencrypted and can be loaded without a passphrase.
  const bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

TestCertificates TestCertificates::Create(const std::string& dir, const std::string& altNames) {
  KeyPtr caKey = NewKey();
  KeyPtr serverKey = NewKey();
  if (!caKey || !serverKey) return {};
  CertPtr ca = MakeCertificate(caKey.get(), "Corvane test authority", nullptr, caKey.get(), 1, true);
  if (!ca) return {};
  CertPtr server = MakeCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), 2, false, altNames.c_str());
  if (!server) return {};
  TestCertificates files{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
  if (!WriteCert(files.caFile, ca.get()) || !WriteCert(files.certFile, server.get()) ||
      !WriteKey(files.keyFile, serverKey.get())) {
    return {};
  }
  return files;
}

TestCertificates TestCertificates::CreateSelfSigned(const std::string& dir) {
  KeyPtr key = NewKey();
  if (!key) return {};
  // CA:TRUE so that the one certificate can also sit in a client's trust list.
  CertPtr cert = MakeCertificate(key.get(), "127.0.0.1", nullptr, key.get(), 1, true);
  if (!cert) return {};
  // Both certificate fields name the same file, so a single WriteCert serves them.
  TestCertificates files{dir + "/self-signed.pem", dir + "/self-signed.pem", dir + "/self-signed.key"};
  if (!WriteCert(files.certFile, cert.get()) || !WriteKey(files.keyFile, key.get())) return {};
  return files;
}

}  // namespace corvane::test
