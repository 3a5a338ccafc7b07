#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// Checks that catalog text was signed by the holder of the package's content
// key (Ed25519). The signature file lies beside the catalog's hash file:
// stem + ".sig", the 64-byte signature as 128 hex digits (docs/formats.md,
// "Catalog signatures"). Bundles need no signature of their own: the signed
// catalog names each bundle's SHA-256, and no bundle is cached unless it matches.
class ContentSignatureVerifier {
 public:
  static constexpr const char* kExtension = ".sig";
  static constexpr std::size_t kSignatureSize = 64;
  using Signature = std::array<std::uint8_t, kSignatureSize>;

  // A verifier for a PEM Ed25519 public key; null with the reason otherwise.
  static std::shared_ptr<const ContentSignatureVerifier> FromPem(std::string_view pem, std::string& error);

  // True when `signatureText` (the signature file's text) is a valid
  // signature of `message` by this key.
  bool Verifies(std::string_view message, std::string_view signatureText) const;

  // The check every catalog passes before it is parsed: `signatureText` empty
  // means the file is missing. False with "catalog <name> signature is
  // missing (<where>)" or "catalog <name> signature does not verify (<where>)".
  bool CheckCatalog(std::string_view name, std::string_view text, const std::optional<std::string>& signatureText,
                    std::string_view where, std::string& error) const;

  // 128 hex digits (surrounding white space allowed) -> 64 bytes.
  static bool ParseSignature(std::string_view text, Signature& out);
  static std::string FormatSignature(std::span<const std::uint8_t> signature);
  // The signature file beside a hash or catalog file: its extension becomes
  // ".sig" ("…/h.hash" -> "…/h.sig"); a name without one gets ".sig" added.
  static std::string SignatureIdFor(std::string_view id);

  ~ContentSignatureVerifier();
  ContentSignatureVerifier(const ContentSignatureVerifier&) = delete;
  ContentSignatureVerifier& operator=(const ContentSignatureVerifier&) = delete;

 private:
  struct Key;
  explicit ContentSignatureVerifier(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
};

}  // namespace engine
