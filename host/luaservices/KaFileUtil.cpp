/*
 * Copies, moves, lists, hashes and encodes files and text, and runs script-pack bytes through the
 * shared LuaPackCipher. Ciphering, gzip, MD5 and Base64 are thin calls into other helpers, while
 * the SHA-1 digest, copying, moving and listing are done here. The filesystem calls that change
 * something take a std::error_code, so a failed copy or move comes back as false with a logged
 * error.
 */
#include "host/luaservices/KaFileUtil.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/io/File.h"
#include "host/boot/KaConfig.h"
#include "host/luahost/LuaPackCipher.h"
#include "host/luaservices/Util.h"
#include "host/util/Base64.h"
#include "host/util/CompressUtil.h"

namespace fs = std::filesystem;

namespace {

// Writes the high half of each byte first, so 0x3C gives "3C" and the result has 2 * size digits.
std::string Hex(const unsigned char* bytes, unsigned int size, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 0x0f]);
  }
  return out;
}

// Appends to `out` and calls itself for each subfolder, so one list collects the whole tree. The
// ".meta" test applies to files only; a folder with that extension is still entered.
void ListFiles(const fs::path& folder, std::vector<std::string>& out) {
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  std::error_code ec;
  // With `ec` a folder that is missing or cannot be opened gives an end iterator, so nothing is
  // added.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_directory(ec)) {
      folders.push_back(entry.path());
    } else if (entry.path().extension() != ".meta") {
      files.push_back(entry.path());
    }
  }
  // Directory order is unspecified; sorted names keep the listing repeatable.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& file : files) out.push_back(file.string());
  for (const fs::path& sub : folders) ListFiles(sub, out);
}

// The build constants scripts read describe the cipher the packs use.
static_assert(Corvane::KaConfig::encodeSize == Corvane::LuaPackCipher::kKeySize);
// The string_view makes this compare the text rather than two pointers.
static_assert(std::string_view(Corvane::KaConfig::encodeHeadKey) == Corvane::LuaPackCipher::kHeadTag);

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// unique_ptr skips its deleter for null, so a failed fopen gives an empty FilePtr and fclose never
// sees null.
FilePtr Open(const fs::path& path, const char* mode) { return FilePtr(std::fopen(path.c_str(), mode), &std::fclose); }

// Copies all of `from` into `to` through a 2048-byte buffer.
bool CopyStream(std::FILE* from, std::FILE* to) {
  char buffer[2048];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0) {
    if (std::fwrite(buffer, 1, n, to) != n) return false;
  }
  // fread answers 0 both at the end and on a read error; ferror tells them apart. A 5000-byte file
  // arrives as 2048, 2048 and 904 bytes, then 0.
  return std::ferror(from) == 0;
}

}  // namespace

void KaFileUtil::InitEncrypt() { Corvane::LuaPackCipher::Default(); }

std::optional<std::vector<std::uint8_t>> KaFileUtil::Encrypt(std::optional<std::span<const std::uint8_t>> bytes) {
  // Only an absent value stops here; an empty span still goes to the cipher.
  if (!bytes) return std::nullopt;
  return Corvane::LuaPackCipher::Default().Encrypt(*bytes);
}

std::optional<std::vector<std::uint8_t>> KaFileUtil::Decrypt(std::optional<std::span<const std::uint8_t>> bytes) {
  if (!bytes) return std::nullopt;
  return Corvane::LuaPackCipher::Default().Decrypt(*bytes);
}

bool KaFileUtil::IsFileEncrypt(std::span<const std::uint8_t> bytes) {
  return Corvane::LuaPackCipher::IsFileEncrypt(bytes);
}

bool KaFileUtil::CopyTo(std::string_view source, std::string_view destination) {
  std::error_code ec;
  const fs::path from{std::string(source)};
  const fs::path to{std::string(destination)};
  if (!fs::is_regular_file(from, ec)) return false;
  // equivalent compares the files themselves, not the path text, so two spellings of one file are
  // also refused.
  if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return false;
  if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
  // The temporary sits beside the destination, "a.lua" using "a.lua.copying", so the rename stays
  // within one folder.
  const fs::path temporary = to.string() + ".copying";
  // The inner scope closes both files before the rename or the removal below.
  bool copied = false;
  {
    const FilePtr in = Open(from, "rb");
    const FilePtr out = Open(temporary, "wb");
    // fflush pushes out what stdio still buffers, so a late write error counts as a failed copy
    // and not as success.
    copied = in && out && CopyStream(in.get(), out.get()) && std::fflush(out.get()) == 0;
  }
  std::error_code renamed;
  if (copied) fs::rename(temporary, to, renamed);
  // `renamed` stays clear when the copy failed and the rename was skipped, hence both tests.
  if (!copied || renamed) {
    fs::remove(temporary, ec);
    engine::Debug::LogError("CopyTo " + from.string() + " -> " + to.string() + " failed");
    return false;
  }
  return true;
}

std::vector<std::uint8_t> KaFileUtil::CompressBytes(std::span<const std::uint8_t> bytes) {
  return Core::Utils::CompressUtil::Compress(bytes);
}

std::vector<std::uint8_t> KaFileUtil::Decompress(std::span<const std::uint8_t> bytes) {
  return Core::Utils::CompressUtil::Decompress(bytes, 2048);
}

std::string KaFileUtil::GetSha1(std::string_view strSource) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // EVP_Digest answers 1 on success and sets `size`, 20 for SHA-1, which gives 40 digits.
  if (EVP_Digest(strSource.data(), strSource.size(), digest, &size, EVP_sha1(), nullptr) != 1) return "";
  return Hex(digest, size, true);
}

std::string KaFileUtil::md5(std::string_view source) { return Corvane::Util::md5(source); }

std::string KaFileUtil::md5file(std::string_view file) {
  if (!engine::File::Exists(std::string(file))) return "";
  return Corvane::Util::md5file(file);
}

std::string KaFileUtil::Base64Encode(std::string_view message) { return Core::Utils::Base64::Encode(message); }

std::string KaFileUtil::Base64Decode(std::string_view message) {
  const std::vector<std::uint8_t> bytes = Core::Utils::Base64::Decode(message);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> KaFileUtil::GetAllFiles(std::string_view path, bool NotReplace) {
  std::vector<std::string> out;
  ListFiles(fs::path(std::string(path)), out);
  if (NotReplace) {
    for (std::string& name : out) std::replace(name.begin(), name.end(), '\\', '/');
  }
  return out;
}

std::int64_t KaFileUtil::GetFileSize(std::string_view path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(fs::path(std::string(path)), ec);
  // On failure file_size returns the largest uintmax_t, so `ec` decides; a missing file reads as
  // 0, like an empty one.
  return ec ? 0 : static_cast<std::int64_t>(size);
}

bool KaFileUtil::MoveFile(std::string_view from, std::string_view to) {
  std::error_code ec;
  const fs::path source{std::string(from)};
  const fs::path target{std::string(to)};
  if (!fs::is_regular_file(source, ec)) return false;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // This overwrites any error from create_directories; a folder that could not be made shows up as
  // a failed rename and then a failed copy.
  fs::rename(source, target, ec);
  if (!ec) return true;
  // Across file systems rename fails: copy, then remove.
  ec.clear();
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  // The source goes only after a complete copy. If removing it fails, the answer is false although
  // the target is already written.
  if (!ec) fs::remove(source, ec);
  if (ec) engine::Debug::LogError("MoveFile " + source.string() + " -> " + target.string() + ": " + ec.message());
  return !ec;
}

bool KaFileUtil::MoveFolder(std::string_view from, std::string_view to) {
  std::error_code ec;
  const fs::path source{std::string(from)};
  const fs::path target{std::string(to)};
  if (!fs::is_directory(source, ec)) return false;
  // The old target goes first: rename does not replace a folder with content, and the copy below
  // would merge into it.
  if (fs::exists(target, ec)) fs::remove_all(target, ec);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  fs::rename(source, target, ec);
  if (!ec) return true;
  ec.clear();
  fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::remove_all(source, ec);
  if (ec) engine::Debug::LogError("MoveFolder " + source.string() + " -> " + target.string() + ": " + ec.message());
  return !ec;
}

bool KaFileUtil::WriteFile(std::string_view path, std::string_view data) {
  const fs::path target{std::string(path)};
  if (engine::File::Exists(target)) engine::File::Delete(target);
  // The write alone decides the result; the outcome of the delete is not looked at.
  return engine::File::WriteAllText(target, data);
}
