/*
 * Turns a loaded content project into the files a game downloads or ships: one bundle per group,
 * then a catalog bundle, its hash, runtime settings and an optional signature. Group bundles come
 * first because the catalog records each one's hash, size and load path, and the catalog's own
 * hash then names the remaining files. Work stops at the first failure with a reason in `error`;
 * files written before that stay in the output folder. Names derive from content, so changed
 * content gets a new name beside the old one.
 */
#include "tools/corvane-content/ContentBuilder.h"

#include <algorithm>
#include <set>

#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSignatureVerifier.h"
#include "engine/content/Hash128.h"
#include "engine/content/RuntimeSettings.h"
#include "engine/content/SpriteAtlasDecoder.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/web/StreamHasher.h"
#include "tools/corvane-content/BundleWriter.h"

namespace corvane::content {

namespace {

bool Write(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
  if (!engine::File::WriteAllBytes(path, bytes)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// The span only points into `text`, which must outlive it; a named string is passed at each call
// below.
std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Adds the textures a sprite atlas names to `textures` (entry paths, which
// are project paths); each must be a file inside the project folder.
bool CollectAtlasTextures(const ContentProject& project, const ContentProject::Group& group,
                          const ContentProject::Asset& asset, const std::vector<std::uint8_t>& document,
                          std::set<std::string>& textures, std::string& error) {
  const std::string where = "group " + group.name + ": atlas " + asset.path + ": ";
  engine::SpriteAtlasDecoder::Document atlas;
  const std::string_view text(reinterpret_cast<const char*>(document.data()), document.size());
  // The parser's own reason is kept and only gets the group and atlas put in front.
  if (!engine::SpriteAtlasDecoder::Parse(asset.path, text, atlas, error, "the project folder")) {
    error = where + error;
    return false;
  }
  for (const auto& texture : atlas.textures) {
    const auto path = project.Resolve(texture.entry);
    // Resolve also returns a path for a file that does not exist, so existence needs its own check
    // below. firstSprite points the message at a sprite that uses the texture.
    if (!path) {
      error = where + "$.sprites[" + std::to_string(texture.firstSprite) + "].texture: \"" + texture.entry +
              "\" is not a path inside the project folder";
      return false;
    }
    if (!engine::File::Exists(*path)) {
      error = where + "$.sprites[" + std::to_string(texture.firstSprite) + "].texture: no file \"" + texture.entry +
              "\" in the project folder";
      return false;
    }
    // The set merges textures shared by several atlases of the group and hands them back in sorted
    // order.
    textures.insert(texture.entry);
  }
  return true;
}

}  // namespace

bool ContentBuilder::Build(const ContentProject& project, const std::string& outDir, std::ostream* progress,
                           Result& result, std::string& error, const ContentSigner* signer) {
  // The local folder is made even when no group is local.
  if (!engine::Directory::Create(outDir) || !engine::Directory::Create(outDir + "/local")) {
    error = "cannot create " + outDir;
    return false;
  }
  engine::ContentCatalog catalog;
  catalog.locatorId = project.name;
  std::size_t total = 0;
  for (const auto& group : project.groups) total += group.assets.size();
  std::size_t done = 0;
  // The result is reset before the work starts, so after a failure it may list some bundles but
  // has no catalogHash.
  result = Result();

  for (std::size_t g = 0; g < project.groups.size(); ++g) {
    const ContentProject::Group& group = project.groups[g];
    if (progress != nullptr) {
      *progress << "[" << (g + 1) << "/" << project.groups.size() << "] " << group.name << " ("
                << group.assets.size() << " assets)\n";
    }
    BundleWriter writer;
    std::vector<std::string> names;
    std::set<std::string> atlasTextures;
    for (const ContentProject::Asset& asset : group.assets) {
      const auto path = project.Resolve(asset.path);
      std::vector<std::uint8_t> bytes;
      // The file is resolved again here, as it may have changed or vanished since the project was
      // loaded.
      if (!path || !engine::File::TryReadAllBytes(*path, bytes)) {
        error = "cannot read asset " + asset.path;
        return false;
      }
      // The path is the entry's name in the bundle, so it must be unique within a group. Two
      // groups may hold the same path, as `names` starts empty for each.
      if (std::find(names.begin(), names.end(), asset.path) != names.end()) {
        error = "group " + group.name + ": asset " + asset.path + " listed twice";
        return false;
      }
      names.push_back(asset.path);
      // This has to come before the bytes are moved into the writer, because the atlas document is
      // parsed from them.
      if (asset.type == "SpriteAtlas" && !CollectAtlasTextures(project, group, asset, bytes, atlasTextures, error)) {
        return false;
      }
      writer.Add(asset.path, std::move(bytes));
      // The increment stands first in the condition, so the count advances with or without a
      // progress stream.
      if (++done % 100 == 0 && progress != nullptr) *progress << "  " << done << "/" << total << " assets\n";
    }
    // Atlas textures travel with their atlas, once, and get no catalog entry
    // of their own (an asset of the group with the same path already is the entry).
    for (const std::string& texture : atlasTextures) {
      if (std::find(names.begin(), names.end(), texture) != names.end()) continue;
      std::vector<std::uint8_t> bytes;
      const auto path = project.Resolve(texture);
      if (!path || !engine::File::TryReadAllBytes(*path, bytes)) {
        error = "cannot read atlas texture " + texture;
        return false;
      }
      writer.Add(texture, std::move(bytes));
    }
    std::vector<std::uint8_t> zip;
    if (!writer.Finish(zip, error)) return false;
    // The hash covers the finished zip, so it changes with any entry's name or content that
    // changes the zip's bytes.
    engine::StreamHasher hasher(engine::HashAlgorithm::SHA256);
    hasher.Update(zip);
    const std::string sha256 = hasher.FinishHex();
    // The name carries 32 of the 64 hex digits, while the catalog keeps the full hash. A group
    // "ui" gives "ui_" plus 32 digits plus ".bundle".
    const std::string file = group.name + "_" + sha256.substr(0, 32) + ".bundle";
    const std::string relative = group.remote ? file : "local/" + file;
    if (!Write(outDir + "/" + relative, zip, error)) return false;
    result.files.push_back(relative);
    // The load path gets `file`, not `relative`: "local/" exists only in the output folder, and
    // the default localLoadPath already names the folder the bundles ship in.
    catalog.bundles.push_back({group.name, (group.remote ? project.remoteLoadPath : project.localLoadPath) + "/" + file,
                               sha256, static_cast<std::int64_t>(zip.size())});
    for (const ContentProject::Asset& asset : group.assets) {
      engine::ContentCatalog::Entry entry;
      entry.address = asset.address;
      // Options follow the path after a "#", so "a.png" with "ppu=16" becomes "a.png#ppu=16",
      // while the bundle entry stays "a.png".
      entry.internalId = asset.options.empty() ? asset.path : asset.path + "#" + asset.options;
      entry.type = asset.type;
      // One bundle is pushed per group in project order, so the group's index is also its bundle's
      // index. Skipping a group without a bundle would break this match.
      entry.bundles = {static_cast<int>(g)};
      entry.labels = asset.labels;
      catalog.entries.push_back(std::move(entry));
    }
  }

  const std::string catalogText = catalog.ToJson();
  // The hash is taken of the catalog text, not of the zip around it, so it can be checked against
  // the text alone.
  const std::string h = engine::Hash128::Compute(catalogText).ToString();
  BundleWriter catalogWriter;
  catalogWriter.Add(engine::ContentCatalog::kEntryName, std::vector<std::uint8_t>(catalogText.begin(), catalogText.end()));
  std::vector<std::uint8_t> catalogZip;
  if (!catalogWriter.Finish(catalogZip, error)) return false;

  engine::RuntimeSettings settings;
  engine::RuntimeSettings::Catalog main;
  main.internalId = h + ".bundle";
  // The local id is a bare file name, while the remote pair sits under remoteLoadPath; all three
  // share the same hash.
  main.remoteHash = project.remoteLoadPath + "/" + h + ".hash";
  main.remoteCatalog = project.remoteLoadPath + "/" + h + ".bundle";
  settings.catalogs.push_back(main);
  settings.webRequestTimeout = project.webRequestTimeout;
  const std::string settingsText = settings.ToJson();

  // The hash file holds just the digits of h, with no line end. The writes stop at the first one
  // that fails.
  if (!Write(outDir + "/" + h + ".bundle", catalogZip, error) || !Write(outDir + "/" + h + ".hash", AsBytes(h), error) ||
      !Write(outDir + "/settings_" + h + ".json", AsBytes(settingsText), error)) {
    return false;
  }
  if (signer != nullptr) {
    // The text itself is signed, not its bundle: the game keeps the text as
    // its cached copy and verifies it again on every run.
    const std::string signature = signer->Sign(catalogText);
    const std::string name = h + engine::ContentSignatureVerifier::kExtension;
    // Sign reports failure as an empty string, so this must be caught before an empty signature
    // file is written.
    if (signature.empty()) {
      error = "cannot sign the catalog";
      return false;
    }
    if (!Write(outDir + "/" + name, AsBytes(signature), error)) return false;
    result.files.push_back(name);
  }
  result.files.push_back(h + ".bundle");
  result.files.push_back(h + ".hash");
  result.files.push_back("settings_" + h + ".json");
  // Sorting makes the list independent of group order and of whether a signer was given.
  std::sort(result.files.begin(), result.files.end());
  result.catalogHash = h;
  if (progress != nullptr) *progress << "catalog " << h << " (" << catalog.entries.size() << " entries)\n";
  return true;
}

}  // namespace corvane::content
