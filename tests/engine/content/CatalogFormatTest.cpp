/*
 * Checks the text formats that content loading starts from: the catalog, the runtime settings and
 * the 128-bit hash. A good catalog is parsed, written, parsed again and turned into a locator,
 * whose locations must carry the bundle data. Bad input must fail with an error that names the
 * place in the JSON, which the tests match by a fragment. Catalog() builds the catalog text with
 * three parts left open, so that a case can spoil one at a time.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentCatalog.h"
#include "engine/content/Hash128.h"
#include "engine/content/RuntimeSettings.h"

namespace engine {
namespace {

// 64 hex digits with capitals in the first half, so a test can see where case is folded and where
// it is kept.
const char* kHash = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef";

// The arguments are pasted in as they are. The bundle index is raw JSON, so 3 gives a number
// without a matching bundle, and a quoted x gives a value of the wrong type.
std::string Catalog(const std::string& bundleName, const std::string& hash, const std::string& bundleIndex) {
  return R"({"format": "corvane-catalog", "version": 1, "locatorId": "demo", "types": ["Sprite"],
    "labels": ["default"],
    "bundles": [{"name": ")" + bundleName + R"(", "internalId": "http://h/x.bundle", "sha256": ")" + hash +
         R"(", "size": 10}],
    "entries": [["hero", "a.png", 0, [)" + bundleIndex + R"(], [0]]]})";
}

TEST(CatalogFormatTest, ParsesAndRoundTripsToTheSameText) {
  ContentCatalog catalog;
  std::string error;
  ASSERT_TRUE(ContentCatalog::Parse(Catalog("art", kHash, "0"), catalog, error)) << error;
  ContentCatalog again;
  ASSERT_TRUE(ContentCatalog::Parse(catalog.ToJson(), again, error)) << error;
  // Two written texts are compared, not the input with the output, so the spacing and key order of
  // the input do not matter.
  EXPECT_EQ(catalog.ToJson(), again.ToJson());

  auto locator = catalog.BuildLocator(nullptr);
  std::vector<ResourceLocationPtr> found;
  // "default" is a label, not an address: the entry refers to it by index 0 in the labels list.
  ASSERT_TRUE(locator->Locate("default", kNoType, found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->PrimaryKey(), "hero");
  ASSERT_EQ(found[0]->Dependencies().size(), 1u);
  const BundleRequestOptions* options = found[0]->Dependencies()[0]->BundleOptions();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->BundleName, "art");
  EXPECT_EQ(options->Hash, "0123456789abcdef0123456789abcdef");  // the version name: first half, lower case
  // Unlike the version name above, the full digest keeps the case it was written in.
  EXPECT_EQ(options->Sha256, kHash);
  EXPECT_EQ(found[0]->Dependencies()[0]->PrimaryKey(), "x.bundle");
  EXPECT_FALSE(found[0]->HasData());
}

TEST(CatalogFormatTest, RefusesMalformedCatalogsWithTheirPath) {
  // `expected` is a fragment of the error, mostly the JSON path of the bad value. The name cases
  // matter because a bundle name becomes part of a cache path, and a digest of 32 digits is
  // refused because a sha256 has 64.
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {Catalog("../evil", kHash, "0"), "bundles[0].name"},
      {Catalog("a/b", kHash, "0"), "bundles[0].name"},
      {Catalog("..", kHash, "0"), "bundles[0].name"},
      {Catalog("art", "zz", "0"), "bundles[0].sha256"},
      {Catalog("art", std::string(kHash).substr(0, 32), "0"), "bundles[0].sha256"},
      {Catalog("art", kHash, "3"), "entries[0][3][0]: no bundle 3"},
      {Catalog("art", kHash, "\"x\""), "entries[0][3][0]"},
      {R"({"format": "corvane-catalog", "version": 1, "locatorId": "d", "types": ["Sprite"], "labels": [],
          "bundles": [], "entries": [["a", "a.png", 0, [], [7]]]})",
       "entries[0][3]: expected bundle indices"},
      {R"({"format": "corvane-catalog", "version": 1, "locatorId": "d", "types": ["Sprite"], "labels": [],
          "bundles": [], "entries": [["a", "a.png", 3]]})",
       "entries[0]: expected [address"},
      {"{\"format\": \"corvane-catalog\", \"version\": 2}", "$.version"},
      {"not json", "not JSON"},
      {"[]", "expected an object"},
  };
  for (const Case& c : cases) {
    ContentCatalog catalog;
    std::string error;
    EXPECT_FALSE(ContentCatalog::Parse(c.text, catalog, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(CatalogFormatTest, SettingsNeedCatalogsAndPairedRemoteIds) {
  RuntimeSettings settings;
  std::string error;
  // An empty catalog list is refused, since there would be nothing to load.
  EXPECT_FALSE(RuntimeSettings::Parse(R"({"format": "corvane-settings", "version": 1, "catalogs": []})", settings, error));
  EXPECT_FALSE(RuntimeSettings::Parse(
      R"({"format": "corvane-settings", "version": 1, "catalogs": [{"internalId": "a.bundle", "remoteHash": "h"}]})",
      settings, error));
  // A remote hash without its partner is an error. The same catalog without any remote id is
  // accepted below.
  EXPECT_NE(error.find("go together"), std::string::npos);
  ASSERT_TRUE(RuntimeSettings::Parse(
      R"({"format": "corvane-settings", "version": 1, "catalogs": [{"internalId": "a.bundle"}], "maxConcurrentWebRequests": 2})",
      settings, error))
      << error;
  // The settings text gives no primary key, so this is the default.
  EXPECT_EQ(settings.catalogs[0].primaryKey, "AddressablesMainContentCatalog");
  EXPECT_EQ(settings.maxConcurrentWebRequests, 2);
}

TEST(CatalogFormatTest, Hash128ParsesOnlyThirtyTwoHexDigits) {
  EXPECT_EQ(Hash128::Parse("0123456789abcdef0123456789ABCDEF").ToString(), "0123456789abcdef0123456789abcdef");
  // In turn: empty, too short, 32 characters ending in a non-hex g, and 33 digits. Parse reports
  // failure through an invalid hash, not an error.
  for (const char* bad : {"", "0123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"}) {
    EXPECT_FALSE(Hash128::Parse(bad).isValid()) << bad;
  }
  // This is the well-known MD5 digest of "abc", which pins the algorithm as well as the format.
  EXPECT_EQ(Hash128::Compute(std::string_view("abc")).ToString(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace engine
