/*
 * Feeds bytes to an OpenSSL digest and returns it as lowercase hex. Without an algorithm no
 * context is created, so Update does nothing and FinishHex returns an empty string. HashFile runs
 * the same steps over a whole file, and SameHex compares two digests as text.
 */
#include "engine/web/StreamHasher.h"

#include <openssl/evp.h>
#include <strings.h>

#include <cstdio>
#include <vector>

namespace engine {

struct StreamHasher::Context {
  EVP_MD_CTX* ctx = nullptr;
  ~Context() { EVP_MD_CTX_free(ctx); }
};

namespace {

const EVP_MD* Digest(HashAlgorithm algorithm) {
  switch (algorithm) {
    case HashAlgorithm::MD5: return EVP_md5();
    case HashAlgorithm::SHA1: return EVP_sha1();
    case HashAlgorithm::SHA256: return EVP_sha256();
    case HashAlgorithm::None: break;
  }
  return nullptr;
}

}  // namespace

StreamHasher::StreamHasher(HashAlgorithm algorithm) : algorithm_(algorithm) { Reset(); }

StreamHasher::~StreamHasher() = default;
StreamHasher::StreamHasher(StreamHasher&&) noexcept = default;
StreamHasher& StreamHasher::operator=(StreamHasher&&) noexcept = default;

void StreamHasher::Reset() {
  const EVP_MD* md = Digest(algorithm_);
  if (md == nullptr) {
    context_.reset();
    return;
  }
  if (!context_) {
    context_ = std::make_unique<Context>();
    context_->ctx = EVP_MD_CTX_new();
  }
  EVP_DigestInit_ex(context_->ctx, md, nullptr);
}

void StreamHasher::Update(std::span<const std::uint8_t> bytes) {
  if (context_ && !bytes.empty()) EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size());
}

std::string StreamHasher::FinishHex() {
  if (!context_) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->ctx, digest, &length);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0xAF becomes "af".
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  // A finalized context takes no more data until it is initialized again, so this makes the hasher
  // ready for the next stream.
  Reset();
  return out;
}

std::optional<std::string> StreamHasher::HashFile(HashAlgorithm algorithm, const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  StreamHasher hasher(algorithm);
  std::vector<std::uint8_t> buffer(1 << 20);
  bool ok = true;
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    hasher.Update({buffer.data(), got});
    // A short read means the end of the file or an error, and ferror tells which; a file of
    // exactly one buffer takes a second, empty read.
    if (got < buffer.size()) {
      ok = std::ferror(file) == 0;
      break;
    }
  }
  std::fclose(file);
  if (!ok) return std::nullopt;
  return hasher.FinishHex();
}

bool StreamHasher::SameHex(std::string_view a, std::string_view b) {
  // Lengths are compared first, since one length bounds the comparison of both views and a bare
  // prefix would otherwise match.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace engine
