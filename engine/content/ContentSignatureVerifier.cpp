/*
 * Checks Ed25519 signatures of catalog text with OpenSSL and converts signatures between bytes and
 * hex. A verifier comes from FromPem, which refuses keys of other kinds, so Verifies can rely on a
 * usable key. CheckCatalog adds the error texts on top of Verifies, and SignatureIdFor derives
 * where the signature file lies.
 */
#include "engine/content/ContentSignatureVerifier.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace engine {

struct ContentSignatureVerifier::Key {
  EVP_PKEY* pkey = nullptr;
  // EVP_PKEY_free accepts null, so a Key whose PEM could not be read is destroyed without a
  // special case.
  ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // The result is a view into the caller's text and lives no longer than that text.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

ContentSignatureVerifier::ContentSignatureVerifier(std::unique_ptr<Key> key) : key_(std::move(key)) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Key to delete it.
ContentSignatureVerifier::~ContentSignatureVerifier() = default;

std::shared_ptr<const ContentSignatureVerifier> ContentSignatureVerifier::FromPem(std::string_view pem,
                                                                                  std::string& error) {
  // The BIO reads the caller's bytes in place, and the explicit length means pem needs no
  // terminating zero.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  auto key = std::make_unique<Key>();
  key->pkey = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  // A refused key or signature leaves OpenSSL's error queue empty, so no
  // later TLS handshake on this thread reads our failure as its own.
  ERR_clear_error();
  if (key->pkey == nullptr) {
    error = "not a PEM public key";
    return nullptr;
  }
  if (EVP_PKEY_id(key->pkey) != EVP_PKEY_ED25519) {
    error = "not an Ed25519 public key";
    return nullptr;
  }
  // The constructor is private, which rules out make_shared.
  return std::shared_ptr<const ContentSignatureVerifier>(new ContentSignatureVerifier(std::move(key)));
}

bool ContentSignatureVerifier::Verifies(std::string_view message, std::string_view signatureText) const {
  Signature signature;
  // Malformed hex or a wrong length ends here, before OpenSSL is involved.
  if (!ParseSignature(signatureText, signature)) return false;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // Ed25519 hashes the message itself: no digest is named, and the whole
  // message goes in one call.
  const bool ok = context != nullptr && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key_->pkey) == 1 &&
                  EVP_DigestVerify(context, signature.data(), signature.size(),
                                   reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(context);
  if (!ok) ERR_clear_error();
  return ok;
}

bool ContentSignatureVerifier::CheckCatalog(std::string_view name, std::string_view text,
                                            const std::optional<std::string>& signatureText, std::string_view where,
                                            std::string& error) const {
  // A missing file and an empty one differ: nullopt reports "missing", while an empty string fails
  // to parse and reports "does not verify".
  if (!signatureText) {
    error = "catalog " + std::string(name) + " signature is missing (" + std::string(where) + ")";
    return false;
  }
  if (!Verifies(text, *signatureText)) {
    error = "catalog " + std::string(name) + " signature does not verify (" + std::string(where) + ")";
    return false;
  }
  return true;
}

bool ContentSignatureVerifier::ParseSignature(std::string_view text, Signature& out) {
  text = Trimmed(text);
  // After trimming exactly 128 characters must remain; white space between digits is refused by
  // HexDigit below.
  if (text.size() != 2 * kSignatureSize) return false;
  for (std::size_t i = 0; i < kSignatureSize; ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // "a3" becomes 10 * 16 + 3 = 163. When a later pair is bad, out keeps the bytes written so
    // far, so use it only after true.
    out[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

std::string ContentSignatureVerifier::FormatSignature(std::span<const std::uint8_t> signature) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(signature.size() * 2);
  for (const std::uint8_t byte : signature) {
    // High half first, matching ParseSignature: 163 gives 10 and 3, written "a3".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::string ContentSignatureVerifier::SignatureIdFor(std::string_view id) {
  const auto slash = id.find_last_of("/\\");
  const auto dot = id.rfind('.');
  // The dot must lie in the last path component and not begin it: "v1.2/h" becomes "v1.2/h.sig",
  // and "a/.hash" becomes "a/.hash.sig".
  const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1);
  return std::string(hasExtension ? id.substr(0, dot) : id) + kExtension;
}

}  // namespace engine
