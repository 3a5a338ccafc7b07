/*
 * Loads or creates Ed25519 keys through OpenSSL and signs text with them. Load refuses a key by
 * location before reading it, then wraps the parsed key in a signer that owns it until
 * destruction. GenerateKeyPair turns a new key into two PEM texts in memory before it creates a
 * file. Failures come back as null, false or an empty string, with a reason in `error` where the
 * method takes one.
 */
#include "tools/corvane-content/ContentSigner.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <array>
#include <vector>
#include <filesystem>

#include "engine/content/ContentSignatureVerifier.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"

namespace corvane::content {

namespace fs = std::filesystem;

// Defined here so that the header needs no OpenSSL. EVP_PKEY_free accepts null, so a Key whose
// parsing failed can be destroyed as well.
struct ContentSigner::Key {
  EVP_PKEY* pkey = nullptr;
  ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

bool IsInside(const fs::path& file, const std::string& folder) {
  std::error_code ec;
  // The weak form resolves links in the part of the path that exists and accepts a missing rest,
  // so an output folder not yet created can be compared too.
  const fs::path realFile = fs::weakly_canonical(file, ec);
  const fs::path realFolder = fs::weakly_canonical(folder.empty() ? "." : folder, ec);
  if (realFolder.empty()) return false;
  const fs::path inside = realFile.lexically_relative(realFolder);
  return !inside.empty() && *inside.begin() != "..";
}

// The PEM text a write function puts into a memory BIO.
template <class Write>
std::string PemText(Write write) {
  BIO* bio = BIO_new(BIO_s_mem());
  std::string text;
  if (bio != nullptr && write(bio) == 1) {
    char* data = nullptr;
    // The data still belongs to the BIO, so it is copied into `text` before the BIO is freed.
    const long size = BIO_get_mem_data(bio, &data);
    text.assign(data, static_cast<std::size_t>(size));
  }
  BIO_free(bio);
  return text;
}

// Created, never replaced, readable by its owner only.
bool WritePrivate(const fs::path& path, const std::string& text, std::string& error) {
  // O_EXCL makes the existence check and the creation one step, and the mode applies from creation
  // on, so the file is not readable by others even briefly.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = fs::exists(path) ? path.string() + " already exists: not replaced" : "cannot create " + path.string();
    return false;
  }
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool closed = ::close(fd) == 0;
  // Close can report a late write error, so it counts as well. Removing the file is right only
  // because the exclusive open proves it was created here.
  if (!written || !closed) {
    ::unlink(path.c_str());
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

ContentSigner::ContentSigner(std::unique_ptr<Key> key) : key_(std::move(key)) {}
// Stays in this file because destroying key_ needs the complete Key type.
ContentSigner::~ContentSigner() = default;

std::unique_ptr<ContentSigner> ContentSigner::Load(const std::string& keyFile,
                                                   std::initializer_list<std::string> forbiddenFolders,
                                                   std::string& error) {
  for (const std::string& folder : forbiddenFolders) {
    // With forbidden folder "/p", a key at "/p/keys/k.pem" is refused, and so is a link elsewhere
    // that leads to it.
    if (IsInside(keyFile, folder)) {
      error = "signing key " + keyFile + ": lies inside " + folder + "; keep the private key out of the project";
      return nullptr;
    }
  }
  std::vector<std::uint8_t> bytes;
  if (!engine::File::TryReadAllBytes(keyFile, bytes)) {
    error = "signing key " + keyFile + ": cannot read it";
    return nullptr;
  }
  // This BIO reads straight from `bytes` without a copy, so the vector has to live until parsing
  // is done.
  BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
  auto key = std::make_unique<Key>();
  key->pkey = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  // Clears what a failed parse left in OpenSSL's error queue, where a later, unrelated call could
  // pick it up.
  ERR_clear_error();
  // The PEM reader takes other key kinds too, such as RSA, so the type is checked separately.
  if (key->pkey == nullptr || EVP_PKEY_id(key->pkey) != EVP_PKEY_ED25519) {
    error = "signing key " + keyFile + ": not a PEM Ed25519 private key";
    return nullptr;
  }
  // make_unique cannot reach the private constructor, hence the plain new.
  return std::unique_ptr<ContentSigner>(new ContentSigner(std::move(key)));
}

bool ContentSigner::GenerateKeyPair(const std::string& outDir, std::string& error) {
  if (!engine::Directory::Create(outDir)) {
    error = "cannot create " + outDir;
    return false;
  }
  EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (pkey == nullptr) {
    error = "cannot make an Ed25519 key";
    return false;
  }
  // No cipher is passed, so the PEM is not encrypted; access to it rests on the file mode set by
  // WritePrivate.
  const std::string privateText = PemText(
      [&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr); });
  const std::string publicText = PemText([&](BIO* bio) { return PEM_write_bio_PUBKEY(bio, pkey); });
  EVP_PKEY_free(pkey);
  const fs::path folder(outDir);
  if (privateText.empty() || publicText.empty()) {
    error = "cannot write the key as PEM";
    return false;
  }
  // The private key goes first: if one already exists, the method stops before touching the public
  // file, and the old pair stays matched.
  if (!WritePrivate(folder / kPrivateKeyName, privateText, error)) return false;
  if (!engine::File::WriteAllText(folder / kPublicKeyName, publicText)) {
    error = "cannot write " + (folder / kPublicKeyName).string();
    return false;
  }
  return true;
}

std::string ContentSigner::Sign(std::string_view message) const {
  std::array<std::uint8_t, engine::ContentSignatureVerifier::kSignatureSize> signature{};
  std::size_t size = signature.size();
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // Ed25519 hashes internally, so the digest argument must be null and the message is signed in
  // one call rather than in pieces.
  const bool ok = context != nullptr && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_->pkey) == 1 &&
                  EVP_DigestSign(context, signature.data(), &size,
                                 reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(context);
  // The 64 signature bytes become 128 hex digits. ContentBuilder::Build treats the empty string as
  // a failed signing.
  return ok ? engine::ContentSignatureVerifier::FormatSignature(signature) : std::string();
}

}  // namespace corvane::content
