#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::content {

// Signs catalog text with the content key (a PEM Ed25519 private key) for
// packages that ship the matching public key. The private key stays where
// its owner keeps it: a key file inside the project or output folder is
// refused, and nothing of it is written into the output.
class ContentSigner {
 public:
  static constexpr const char* kPrivateKeyName = "content-signing-key.pem";
  static constexpr const char* kPublicKeyName = "content-public-key.pem";

  // Null with the reason when the file is no Ed25519 private key, or lies
  // inside one of `forbiddenFolders`.
  static std::unique_ptr<ContentSigner> Load(const std::string& keyFile,
                                             std::initializer_list<std::string> forbiddenFolders, std::string& error);
  // A fresh key pair in `outDir`: the private key (mode 0600, never
  // overwritten) and the public key PEM beside it.
  static bool GenerateKeyPair(const std::string& outDir, std::string& error);

  // The signature file's text for `message`: 128 hex digits.
  std::string Sign(std::string_view message) const;

  ~ContentSigner();
  ContentSigner(const ContentSigner&) = delete;
  ContentSigner& operator=(const ContentSigner&) = delete;

 private:
  struct Key;
  explicit ContentSigner(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
};

}  // namespace corvane::content
