// Feeds random text to the catalog signature check as the signature file and
// as the content key. Besides crashes and sanitizer reports it checks that
// only the one true signature (in any letter case, with white space around
// it) verifies, and that a key file of random text is refused.

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/ContentSignatureVerifier.h"

namespace {

using engine::ContentSignatureVerifier;

[[noreturn]] void Broken(const char* what, std::string_view detail) {
  std::fprintf(stderr, "catalog signature: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

constexpr std::string_view kMessage = R"({"format": "corvane-catalog", "version": 1, "locatorId": "demo"})";

struct Signed {
  std::shared_ptr<const ContentSignatureVerifier> verifier;
  ContentSignatureVerifier::Signature signature{};
};

// One key and one signature of kMessage for the whole run.
const Signed& Fixture() {
  static const Signed fixture = [] {
    Signed made;
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::size_t length = made.signature.size();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(context, made.signature.data(), &length, reinterpret_cast<const unsigned char*>(kMessage.data()),
                   kMessage.size());
    EVP_MD_CTX_free(context);
    // The public key travels as PEM, as a package's key file does.
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    const std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    EVP_PKEY_free(key);
    std::string error;
    made.verifier = ContentSignatureVerifier::FromPem(pem, error);
    if (!made.verifier) Broken("fixture key refused", error);
    return made;
  }();
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Signed& fixture = Fixture();

  ContentSignatureVerifier::Signature parsed{};
  const bool wellFormed = ContentSignatureVerifier::ParseSignature(text, parsed);
  const bool verifies = fixture.verifier->Verifies(kMessage, text);
  if (verifies && (!wellFormed || parsed != fixture.signature)) Broken("a signature that is not the one verifies", text);
  if (wellFormed && ContentSignatureVerifier::FormatSignature(parsed).size() != 128) Broken("format length", text);

  std::string error;
  if (ContentSignatureVerifier::FromPem(text, error) && text.find("-----BEGIN") == std::string_view::npos) {
    Broken("a key without a PEM header was taken", text);
  }
  if (!ContentSignatureVerifier::SignatureIdFor(text).ends_with(ContentSignatureVerifier::kExtension)) {
    Broken("signature name without its extension", text);
  }
  return 0;
}
