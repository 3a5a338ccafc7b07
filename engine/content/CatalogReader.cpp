/*
 * Gets catalog text from a file on disk or from bytes in memory, taking plain text as it is and
 * reading the catalog entry out of a bundle otherwise. Both ways return false with the reason in
 * error.
 */
#include "engine/content/CatalogReader.h"

#include "engine/content/ContentBundle.h"
#include "engine/content/ContentCatalog.h"
#include "engine/io/File.h"

namespace engine {

namespace {

// The ending is case-sensitive: "catalog.json" is plain, while "catalog.JSON" is opened as a
// bundle.
bool IsPlain(const std::string& name) { return name.size() >= 5 && name.ends_with(".json"); }

}  // namespace

bool CatalogReader::ReadFile(const std::filesystem::path& path, std::string& text, std::string& error) {
  const std::string name = path.string();
  if (!File::Exists(path)) {
    error = "catalog file missing: " + name;
    return false;
  }
  if (IsPlain(name)) {
    std::vector<std::uint8_t> bytes;
    if (!File::TryReadAllBytes(path, bytes)) {
      error = "cannot read catalog " + name;
      return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
  }
  Ref<ContentBundle> bundle = ContentBundle::Open(name, error);
  // When opening fails, the null bundle ends the expression before ReadText, and error keeps the
  // reason given by Open.
  return bundle && bundle->ReadText(ContentCatalog::kEntryName, text, error);
}

bool CatalogReader::ReadBytes(std::vector<std::uint8_t> bytes, const std::string& name, std::string& text,
                              std::string& error) {
  if (IsPlain(name)) {
    text.assign(bytes.begin(), bytes.end());
    return true;
  }
  Ref<ContentBundle> bundle = ContentBundle::OpenMemory(std::move(bytes), name, error);
  return bundle && bundle->ReadText(ContentCatalog::kEntryName, text, error);
}

}  // namespace engine
