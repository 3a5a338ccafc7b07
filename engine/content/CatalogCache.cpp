/*
 * Keeps one catalog copy per stem as sibling files in a folder and judges a copy by those files
 * alone, with no state in memory but the folder path. StoredHash reads just the hash file; Load
 * builds on it and also hashes the text. Store and Remove both delete the hash file before
 * touching the others, so a copy caught halfway no longer counts.
 */
#include "engine/content/CatalogCache.h"

#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSignatureVerifier.h"
#include "engine/content/Hash128.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

fs::path CatalogCache::JsonPath(std::string_view stem) const { return folder_ / (std::string(stem) + ".json"); }
fs::path CatalogCache::HashPath(std::string_view stem) const { return folder_ / (std::string(stem) + ".hash"); }
fs::path CatalogCache::SignaturePath(std::string_view stem) const {
  return folder_ / (std::string(stem) + ContentSignatureVerifier::kExtension);
}

std::optional<std::string> CatalogCache::StoredSignature(std::string_view stem) const {
  if (!IsSafeFileName(stem) || !File::Exists(SignaturePath(stem))) return std::nullopt;
  return File::ReadAllText(SignaturePath(stem));
}

std::optional<std::string> CatalogCache::StoredHash(std::string_view stem) const {
  // The stem becomes part of a path, so it is checked before any file is looked at. The text is
  // not read here: a hash returned does not prove that the json still matches it.
  if (!IsSafeFileName(stem) || !File::Exists(HashPath(stem)) || !File::Exists(JsonPath(stem))) return std::nullopt;
  const std::string hash = Trim(File::ReadAllText(HashPath(stem)));
  if (!Hash128::Parse(hash).isValid()) return std::nullopt;
  return hash;
}

std::optional<std::string> CatalogCache::Load(std::string_view stem) const {
  const auto hash = StoredHash(stem);
  if (!hash) return std::nullopt;
  std::string text = File::ReadAllText(JsonPath(stem));
  if (Hash128::Compute(text) != Hash128::Parse(*hash)) {
    // Dropped, not just passed over: the update check compares the stored
    // hash alone and would otherwise call a damaged copy up to date.
    Remove(stem);
    return std::nullopt;
  }
  return text;
}

bool CatalogCache::Store(std::string_view stem, std::string_view catalogText, std::string_view hash,
                         std::string_view signature) const {
  if (!IsSafeFileName(stem) || !Directory::Create(folder_)) return false;
  // Hash first out, then the text, then the hash back in: a crash in between
  // leaves no copy rather than a mixed one.
  File::Delete(HashPath(stem));
  // The old signature must go too: the write below is skipped for an unsigned catalog, which would
  // otherwise sit beside its predecessor's signature.
  File::Delete(SignaturePath(stem));
  // The || chain stops at the first failed write, so the hash is reached only after text and
  // signature are written.
  if (!File::WriteAllText(JsonPath(stem), catalogText) ||
      (!signature.empty() && !File::WriteAllText(SignaturePath(stem), signature)) ||
      !File::WriteAllText(HashPath(stem), hash)) {
    Remove(stem);
    return false;
  }
  return true;
}

void CatalogCache::Remove(std::string_view stem) const {
  if (!IsSafeFileName(stem)) return;
  File::Delete(HashPath(stem));
  File::Delete(JsonPath(stem));
  File::Delete(SignaturePath(stem));
}

}  // namespace engine
