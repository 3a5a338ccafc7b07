#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

// File and text helpers for host and Lua: the script-pack cipher, gzip,
// digests, Base64, listing, copies and moves.
class KaFileUtil : public engine::Object {
  ENGINE_OBJECT(KaFileUtil, engine::Object)

 public:
  KaFileUtil() = default;

  // The cipher of script packs (LuaPackCipher with the build's seed).
  // Builds the key stream now rather than on first use.
  static void InitEncrypt();
  // Head tag + enciphered bytes; none gives none.
  static std::optional<std::vector<std::uint8_t>> Encrypt(std::optional<std::span<const std::uint8_t>> bytes);
  // Deciphered payload of enciphered bytes, plain bytes unchanged; none gives none.
  static std::optional<std::vector<std::uint8_t>> Decrypt(std::optional<std::span<const std::uint8_t>> bytes);
  // Starts with the head tag "quibrel"; shorter than 7 bytes is plain.
  static bool IsFileEncrypt(std::span<const std::uint8_t> bytes);

  // Copies the file `source` to `destination` through a 2048-byte buffer,
  // creating the folder and replacing the file; the copy goes to a
  // temporary file renamed into place, so a failed copy leaves the old
  // destination. False when the source is missing or is the destination.
  static bool CopyTo(std::string_view source, std::string_view destination);

  // gzip; failures throw std::runtime_error (a Lua error for scripts).
  static std::vector<std::uint8_t> CompressBytes(std::span<const std::uint8_t> bytes);
  // Copies out through a 2048-byte buffer.
  static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> bytes);

  // Upper-case hexadecimal SHA-1.
  static std::string GetSha1(std::string_view strSource);
  // Lower-case hexadecimal MD5, 32 digits.
  static std::string md5(std::string_view source);
  // "" when the file is missing.
  static std::string md5file(std::string_view file);

  static std::string Base64Encode(std::string_view message);
  // Throws std::invalid_argument on text that is not Base64.
  static std::string Base64Decode(std::string_view message);

  // Every file under `path`, files of a folder before its subfolders',
  // without ".meta" files; with `NotReplace` every "\" becomes "/".
  static std::vector<std::string> GetAllFiles(std::string_view path, bool NotReplace);
  static std::int64_t GetFileSize(std::string_view path);
  // Overwrites the target; false when the source is missing or the move fails.
  static bool MoveFile(std::string_view from, std::string_view to);
  static bool MoveFolder(std::string_view from, std::string_view to);
  // Deletes the file when present, then creates it with `data`.
  static bool WriteFile(std::string_view path, std::string_view data);
};
