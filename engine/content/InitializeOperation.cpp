#include "engine/content/InitializeOperation.h"

#include "engine/content/CatalogReader.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Hash128.h"
#include "engine/content/RuntimeSettings.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"

namespace engine {

namespace {

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole id is kept.
// Just the last extension goes: "aa/catalog_1.2.json" gives "catalog_1.2".
std::string StemOf(const std::string& id) {
  std::string name = id.substr(id.find_last_of("/\\") + 1);
  // dot > 0 keeps a name like ".json" whole instead of cutting it to an empty stem.
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

bool IsRelative(const std::string& id) { return id.find("://") == std::string::npos && !Path::IsAbsolute(id); }

// A catalog named after a hash (the builder's "<h>.bundle") must hold the
// catalog text of that hash: an error page or a cut transfer saved under
// the name does not.
bool MatchesItsName(const std::string& stem, const std::string& catalogText) {
  const Hash128 named = Hash128::Parse(stem);
  return !named.isValid() || Hash128::Compute(catalogText) == named;
}

// Settings and catalog files the game downloaded live under the persistent
// data path; one that cannot be used is deleted, so that the next run
// fetches it again instead of failing on it forever. Shipped files are
// never touched.
std::string DropIfDownloaded(const std::filesystem::path& file) {
  const std::string& data = Application::persistentDataPath();
  if (data.empty() || !File::Exists(file)) return {};
  const std::filesystem::path inside =
      file.lexically_normal().lexically_relative(std::filesystem::path(data).lexically_normal());
  if (inside.empty() || inside == "." || *inside.begin() == "..") return {};
  File::Delete(file);
  return " (deleted " + file.string() + ")";
}

// With a content key set, a catalog is used only when its signature
// verifies; it is checked before it is parsed.
bool IsSignedCopy(const CatalogCache& cache, const std::string& stem, const std::string& text, std::string& error) {
  const auto& verifier = ContentSystem::instance().contentVerifier();
  return verifier == nullptr || verifier->CheckCatalog(cache.JsonPath(stem).string(), text, cache.StoredSignature(stem),
                                                       cache.SignaturePath(stem).string(), error);
}

// A catalog file's signature lies beside it ("<h>.bundle": "<h>.sig"). An
// unusable pair under the persistent data path is deleted, so the next run
// fetches both again.
bool IsSignedFile(const std::string& name, const std::filesystem::path& file, const std::string& text,
                  std::string& error) {
  const auto& verifier = ContentSystem::instance().contentVerifier();
  if (verifier == nullptr) return true;
  const std::filesystem::path signatureFile = ContentSignatureVerifier::SignatureIdFor(file.string());
  std::optional<std::string> signature;
  if (File::Exists(signatureFile)) signature = File::ReadAllText(signatureFile);
  if (verifier->CheckCatalog(name, text, signature, signatureFile.string(), error)) return true;
  error += DropIfDownloaded(file) + DropIfDownloaded(signatureFile);
  return false;
}

}  // namespace

void InitializeOperation::Step() {
  if (isDone()) return;
  ContentSystem& content = ContentSystem::instance();
  const std::string settingsId =
      content.ExpandVariables(settingsId_.empty() ? "{StreamingAssets}/aa/settings.json" : settingsId_);
  const ResourceLocation settingsLocation(settingsId, ContentSystem::kRuntimeDataKey, "Settings");
  const std::string settingsPath = content.TransformInternalId(settingsLocation);

  const auto file = BundleProvider::LocalPath(settingsPath);
  std::string error;
  std::vector<std::uint8_t> bytes;
  if (!file || !File::Exists(*file) || !File::TryReadAllBytes(*file, bytes)) {
    FailCatalog("cannot read runtime settings " + settingsPath);
    return;
  }
  const std::string text(bytes.begin(), bytes.end());
  RuntimeSettings settings;
  if (!RuntimeSettings::Parse(text, settings, error)) {
    FailCatalog(settingsPath + ": " + error + DropIfDownloaded(*file));
    return;
  }

  const std::string settingsFolder = Path::GetDirectoryName(file->string());
  const CatalogCache cache = content.catalogCache();
  std::vector<std::unique_ptr<ResourceLocator>> locators;
  std::vector<ContentSystem::CatalogRecord> records;
  for (const RuntimeSettings::Catalog& entry : settings.catalogs) {
    std::string id = content.ExpandVariables(entry.internalId);
    if (IsRelative(id)) id = Path::Combine(settingsFolder, id);
    const ResourceLocation location(id, entry.primaryKey, "Catalog");
    const std::string resolved = content.TransformInternalId(location);
    const std::string stem = StemOf(resolved);

    ContentCatalog catalog;
    bool loaded = false;
    if (const auto cached = cache.Load(stem)) {
      if (!IsSignedCopy(cache, stem, *cached, error)) {
        // Tampered with on the device, or signed by a key this package no
        // longer trusts: the shipped or downloaded catalog takes its place.
        Debug::LogWarning("cached catalog " + stem + " dropped: " + error);
        cache.Remove(stem);
      } else if (ContentCatalog::Parse(*cached, catalog, error)) {
        loaded = true;
      } else {
        // A copy that checks out against its hash but does not parse was
        // written by a broken build; drop it and use the shipped catalog.
        Debug::LogWarning("cached catalog " + stem + " dropped: " + error);
        cache.Remove(stem);
      }
    }
    if (!loaded) {
      const auto catalogFile = BundleProvider::LocalPath(resolved);
      std::string catalogText;
      if (!catalogFile || !CatalogReader::ReadFile(*catalogFile, catalogText, error)) {
        FailCatalog("cannot read catalog " + resolved + ": " + error +
                    (catalogFile ? DropIfDownloaded(*catalogFile) : std::string()));
        return;
      }
      if (!MatchesItsName(stem, catalogText)) {
        FailCatalog("catalog " + resolved + " does not match its hash " + stem + DropIfDownloaded(*catalogFile));
        return;
      }
      if (!IsSignedFile(resolved, *catalogFile, catalogText, error)) {
        FailCatalog(error);
        return;
      }
      if (!ContentCatalog::Parse(catalogText, catalog, error)) {
        FailCatalog(resolved + ": " + error + DropIfDownloaded(*catalogFile));
        return;
      }
    }
    records.push_back({catalog.locatorId, entry.primaryKey, stem, content.ExpandVariables(entry.remoteHash),
                       content.ExpandVariables(entry.remoteCatalog)});
    locators.push_back(std::move(catalog).BuildLocator([&](std::string_view raw) { return content.ExpandVariables(raw); }));
  }
  content.InstallCatalogs(std::move(locators), std::move(records), settings.maxConcurrentWebRequests,
                          settings.webRequestTimeout);
  Succeed();
}

}  // namespace engine
