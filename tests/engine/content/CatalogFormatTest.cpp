/*
 * Pins how catalog and settings JSON is read, which faults are refused and the exact words used
 * for them. Small builders splice raw JSON fragments into an otherwise valid catalog, so a case
 * can plant one fault, or several to show which is reported first. The text then goes through the
 * parser, and the test checks either the filled object or the error string. Accepted catalogs are
 * also followed into the locator built from them. Error texts are compared literally, so rewording
 * a message or reordering the checks breaks cases here. Hash parsing is covered on its own at the
 * end.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/content/CatalogParser.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/Hash128.h"
#include "engine/content/RuntimeSettings.h"

namespace engine {
namespace {

// The first half has upper-case digits on purpose: the short version name must come out in lower
// case, while the full hash must keep its spelling.
const char* kHash = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef";

// bundleIndex is pasted in without quotes, so a caller chooses the JSON type as well as the value:
// "3" gives a number and "\"x\"" gives a string. The single entry reads as address, internal id,
// type index, bundle indices and label indices, and with one bundle declared only index 0 is
// valid.
std::string Catalog(const std::string& bundleName, const std::string& hash, const std::string& bundleIndex) {
  return R"({"format": "corvane-catalog", "version": 1, "locatorId": "demo", "types": ["Sprite"],
    "labels": ["default"],
    "bundles": [{"name": ")" + bundleName + R"(", "internalId": "http://h/x.bundle", "sha256": ")" + hash +
         R"(", "size": 10}],
    "entries": [["hero", "a.png", 0, [)" + bundleIndex + R"(], [0]]]})";
}

// The round trip compares the text written from the first parse with the text written after
// parsing that output again. The hand-written input is never compared, since its spacing need not
// survive.
TEST(CatalogFormatTest, ParsesAndRoundTripsToTheSameText) {
  ContentCatalog catalog;
  std::string error;
  ASSERT_TRUE(ContentCatalog::Parse(Catalog("art", kHash, "0"), catalog, error)) << error;
  ContentCatalog again;
  ASSERT_TRUE(ContentCatalog::Parse(catalog.ToJson(), again, error)) << error;
  EXPECT_EQ(catalog.ToJson(), again.ToJson());

  auto locator = catalog.BuildLocator(nullptr);
  std::vector<ResourceLocationPtr> found;
  // The lookup goes through the label, not the address, and passes kNoType, which still has to
  // find the Sprite entry.
  ASSERT_TRUE(locator->Locate("default", kNoType, found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->PrimaryKey(), "hero");
  ASSERT_EQ(found[0]->Dependencies().size(), 1u);
  const BundleRequestOptions* options = found[0]->Dependencies()[0]->BundleOptions();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->BundleName, "art");
  EXPECT_EQ(options->Hash, "0123456789abcdef0123456789abcdef");  // the version name: first half, lower case
  EXPECT_EQ(options->Sha256, kHash);
  EXPECT_EQ(found[0]->Dependencies()[0]->PrimaryKey(), "x.bundle");
  EXPECT_FALSE(found[0]->HasData());
}

TEST(CatalogFormatTest, RefusesMalformedCatalogsWithTheirPath) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The names "../evil", "a/b" and ".." are refused because a bundle name may not act as a path. A
  // hash must be full length: 32 hex digits fail just as "zz" does. In the first entry with an
  // empty bundle list, label 7 does not exist either, but the bundle list is reported because it
  // stands earlier. The entry with three elements fails on its shape, before type 3 is looked up.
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
    // Only a fragment is matched here, so the rest of the message may change. The next test
    // compares whole messages.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// Entries first, as the builder writes them, so index checks have to wait
// for the tables that follow.
std::string EntriesFirst(const std::string& entries, const std::string& rest = R"("types": ["T"], "labels": ["l"])",
                         const std::string& bundle = R"({"name": "a", "internalId": "a.bundle", "sha256": ")" +
                                                     std::string(kHash) + R"(", "size": 1})") {
  // The entries, the bundle and the rest are pasted as raw JSON, and the format and version keys
  // come last of all. The bundle text is always the sole element of its array, so any bundle index
  // but 0 is out of range.
  return R"({"entries": )" + entries + R"(, "bundles": [)" + bundle + "], " + rest +
         R"(, "format": "corvane-catalog", "version": 1, "locatorId": "d"})";
}

// An input may hold several faults, and the reported one must not depend on the order of the keys
// in the text. In the case with bundle 5 in entry 0 and an empty address in entry 1, the address
// could be refused at once and the index only after the bundles are read, yet the index must be
// reported because entry 0 comes first.
TEST(CatalogFormatTest, ReportsTheFaultATopDownReadWouldMeetFirst) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Numbers are judged by how they are written. An index of 0.0 is no bundle index at all, and -0
  // is refused as a type index, while -1 and 99999999999 are whole numbers that get the "no
  // bundle" answer with their value intact, so they must not be narrowed before the message is
  // made. The size 18446744073709551615 is 2^64 - 1: it would fit an unsigned 64-bit integer but
  // not a signed one, and is refused.
  const Case cases[] = {
      {EntriesFirst(R"([["a", "a", 1, [0]]])"), "catalog: $.entries[0][2]: expected an index into types"},
      {EntriesFirst(R"([["a", "a", 0, [0], [0, 1]]])"), "catalog: $.entries[0][4][1]: expected an index into labels"},
      // Within an entry and across entries, a late index check still comes first.
      {EntriesFirst(R"([["a", "a", 4, "x"]])"), "catalog: $.entries[0][2]: expected an index into types"},
      {EntriesFirst(R"([["a", "a", 0, [0, 5]], ["", "b", 0, [0]]])"), "catalog: $.entries[0][3][1]: no bundle 5"},
      {EntriesFirst(R"([["a", "a", 0, [0]], ["", "b", 9, [0]]])"), "catalog: $.entries[1][0]: expected an address"},
      {EntriesFirst(R"([["", "a", 9, [], [], 1]])"),
       "catalog: $.entries[0]: expected [address, internalId, type, bundles, labels]"},
      {EntriesFirst(R"([{"address": "a"}])"),
       "catalog: $.entries[0]: expected [address, internalId, type, bundles, labels]"},
      {EntriesFirst(R"([["a", "a", -0, [0]]])"), "catalog: $.entries[0][2]: expected an index into types"},
      {EntriesFirst(R"([["a", "a", 0, [-1]]])"), "catalog: $.entries[0][3][0]: no bundle -1"},
      {EntriesFirst(R"([["a", "a", 0, [99999999999]]])"), "catalog: $.entries[0][3][0]: no bundle 99999999999"},
      {EntriesFirst(R"([["a", "a", 0, [0.0]]])"), "catalog: $.entries[0][3][0]: expected a bundle index"},
      {EntriesFirst(R"([["a", "a", 0, [0], {}]])"), "catalog: $.entries[0][4]: expected label indices"},
      // Bundles and tables come before any entry, wherever they stand.
      {EntriesFirst(R"([["", "a", 0, [0]]])", R"("types": ["T"], "labels": ["l"])",
                    R"({"name": "a", "internalId": "a.bundle", "sha256": ")" + std::string(kHash) + R"(", "size": 1.5})"),
       "catalog: $.bundles[0].size: expected a byte count"},
      {EntriesFirst("[]", R"("types": ["T"], "labels": ["l"])",
                    R"({"name": "a", "internalId": "a.bundle", "sha256": ")" + std::string(kHash) +
                        R"(", "size": 18446744073709551615})"),
       "catalog: $.bundles[0].size: expected a byte count"},
      {EntriesFirst("[]", R"("types": ["T"], "labels": ["l"])", "[]"), "catalog: $.bundles[0]: expected an object"},
      {EntriesFirst(R"([["", "a", 0, [0]]])", R"("types": ["T", ""], "labels": ["l"])"),
       "catalog: $.types[1]: expected a name"},
      {EntriesFirst(R"([["", "a", 0, [0]]])", R"("types": ["T"])"), "catalog: $.labels: expected an array"},
      {R"({"entries": 5, "format": "other"})", "catalog: $.format: expected \"corvane-catalog\""},
      {R"({"locatorId": 3, "format": "corvane-catalog", "version": 1})", "catalog: $.locatorId: expected a string"},
      {R"({"format": "corvane-catalog", "version": 1.0})", "catalog: $.version: expected 1"},
      // Malformed text is reported as such whatever else is wrong before the break.
      {R"({"format": "x", "entries": [["", )", "catalog: $: not JSON"},
      {EntriesFirst("[]") + " trailing", "catalog: $: not JSON"},
  };
  for (const Case& c : cases) {
    ContentCatalog catalog;
    std::string error;
    EXPECT_FALSE(ContentCatalog::Parse(c.text, catalog, error)) << c.text;
    // The whole message is compared, so the prefix, the path and the wording are all fixed.
    EXPECT_EQ(error, c.expected) << c.text;
  }
}

TEST(CatalogFormatTest, EntriesBeforeTheirTablesAndRepeatedKeysRead) {
  // A repeated key counts with its last value, as in any JSON document.
  const std::string text = EntriesFirst(R"([["a", "a.png", 1, [0], [1, 0]], ["b", "b.txt", 0, [0]]])",
                                        R"("types": 7, "types": ["TextAsset", "Sprite"], "labels": ["x", "y"])");
  ContentCatalog catalog;
  std::string error;
  // The first "types" value is the number 7, which would be refused as a table. Parsing succeeds
  // only if the type check waits until the last value of the key is known.
  ASSERT_TRUE(ContentCatalog::Parse(text, catalog, error)) << error;
  ASSERT_EQ(catalog.entries.size(), 2u);
  EXPECT_EQ(catalog.entries[0].type, "Sprite");
  // Labels keep the order of the entry's indices, not that of the table: [1, 0] over x, y gives y,
  // x.
  EXPECT_EQ(catalog.entries[0].labels, (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(catalog.entries[1].type, "TextAsset");
  // The second entry stops after its bundles, so the label list is optional and defaults to empty.
  EXPECT_TRUE(catalog.entries[1].labels.empty());
  EXPECT_EQ(catalog.bundles.at(0).size, 1);
  EXPECT_EQ(catalog.locatorId, "d");
}

TEST(CatalogFormatTest, ReadsStrictJsonWithItsEscapesAndUtf8) {
  struct Case {
    std::string locatorId;  // as written in the text
    std::string before, after;
    std::optional<std::string> read;  // none: "not JSON"
  };
  // The surrogate pair d83d, de00 combines to U+1F600, which is four bytes in UTF-8, and F4 8F BF
  // BF is U+10FFFF, the last code point allowed. The text after the NUL is built with an explicit
  // length of 5, because a plain literal would end at its first byte and the case would test
  // nothing. A complete byte order mark is skipped, but its first two bytes alone make the text
  // malformed.
  const Case cases[] = {
      {R"("d\u00e9\n\/")", "", "", "d\xC3\xA9\n/"},
      {R"("\ud83d\ude00")", "", "", "\xF0\x9F\x98\x80"},
      {"\"\xF4\x8F\xBF\xBF\"", "", "", "\xF4\x8F\xBF\xBF"},
      {R"("d")", "\xEF\xBB\xBF", "", "d"},                     // byte order mark
      {R"("d")", "", std::string("\0junk", 5), "d"},           // text ends at a NUL, as it always did
      {R"("\ud800")", "", "", std::nullopt},                   // lone surrogate
      {R"("\udc00\ud800")", "", "", std::nullopt},
      {"\"\xC0\x80\"", "", "", std::nullopt},                  // overlong
      {"\"\xED\xA0\x80\"", "", "", std::nullopt},              // surrogate in UTF-8
      {"\"\xF4\x90\x80\x80\"", "", "", std::nullopt},          // past U+10FFFF
      {"\"\xE2\x82\"", "", "", std::nullopt},                  // cut sequence
      {"\"a\x01\"", "", "", std::nullopt},                     // raw control character
      {R"("\x")", "", "", std::nullopt},
      {R"("d")", "\xEF\xBB", "", std::nullopt},
      {R"("d")", "", ",", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string text = c.before + R"({"format": "corvane-catalog", "version": 1, "locatorId": )" + c.locatorId +
                             R"(, "types": [], "labels": [], "bundles": [], "entries": []})" + c.after;
    ContentCatalog catalog;
    std::string error;
    const bool read = ContentCatalog::Parse(text, catalog, error);
    EXPECT_EQ(read, c.read.has_value()) << c.locatorId << ": " << error;
    // One comparison serves both outcomes: an accepted text must give the expected id, a refused
    // one the fixed message.
    EXPECT_EQ(read ? catalog.locatorId : error, c.read.value_or("catalog: $: not JSON")) << c.locatorId;
  }
  // Numbers: only whole ones count as integers, and a size must fit 64 bits.
  for (const char* number : {"01", "1.", "-", "+1", "1e", ".5", "0x1"}) {
    ContentCatalog catalog;
    std::string error;
    EXPECT_FALSE(ContentCatalog::Parse(std::string(R"({"version": )") + number + "}", catalog, error)) << number;
    EXPECT_EQ(error, "catalog: $: not JSON") << number;
  }
}

TEST(CatalogFormatTest, NestingIsLimitedAtTheSharedDepth) {
  // The arrays are the value of "extra", a key the catalog does not use, so the limit must also
  // hold inside values that are skipped. With a limit of 256, 255 arrays plus the root object just
  // fit and one more is too many.
  const auto nested = [](std::size_t arrays) {
    return EntriesFirst("[]", R"("types": [], "labels": [], "extra": )" + std::string(arrays, '[') +
                                  std::string(arrays, ']'));
  };
  ContentCatalog catalog;
  std::string error;
  // The root object is the first level.
  EXPECT_TRUE(ContentCatalog::Parse(nested(kMaxJsonDepth - 1), catalog, error)) << error;
  EXPECT_FALSE(ContentCatalog::Parse(nested(kMaxJsonDepth), catalog, error));
  EXPECT_EQ(error, "catalog: $: JSON nested deeper than 256 levels");
  // These brackets are never closed, so the text is malformed as well. The depth error must win,
  // which means reading stops at the limit instead of descending through all 100000 levels.
  EXPECT_FALSE(ContentCatalog::Parse(std::string(100000, '['), catalog, error));
  EXPECT_EQ(error, "catalog: $: JSON nested deeper than 256 levels");
}

TEST(CatalogFormatTest, SettingsNeedCatalogsAndPairedRemoteIds) {
  RuntimeSettings settings;
  std::string error;
  // An empty catalog list is refused, although the key is present and has the right type.
  EXPECT_FALSE(RuntimeSettings::Parse(R"({"format": "corvane-settings", "version": 1, "catalogs": []})", settings, error));
  // This catalog names a remote hash without the id that has to accompany it.
  EXPECT_FALSE(RuntimeSettings::Parse(
      R"({"format": "corvane-settings", "version": 1, "catalogs": [{"internalId": "a.bundle", "remoteHash": "h"}]})",
      settings, error));
  EXPECT_NE(error.find("go together"), std::string::npos);
  ASSERT_TRUE(RuntimeSettings::Parse(
      R"({"format": "corvane-settings", "version": 1, "catalogs": [{"internalId": "a.bundle"}], "maxConcurrentWebRequests": 2})",
      settings, error))
      << error;
  // The settings text gives no primary key, so this is the default filled in by the parser.
  EXPECT_EQ(settings.catalogs[0].primaryKey, "AddressablesMainContentCatalog");
  EXPECT_EQ(settings.maxConcurrentWebRequests, 2);
}

TEST(CatalogFormatTest, Hash128ParsesOnlyThirtyTwoHexDigits) {
  EXPECT_EQ(Hash128::Parse("0123456789abcdef0123456789ABCDEF").ToString(), "0123456789abcdef0123456789abcdef");
  // In order: empty, too short, 32 characters ending in a non-hex g, and 33 digits. Failure shows
  // only as an invalid value, as Parse reports no error text.
  for (const char* bad : {"", "0123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"}) {
    EXPECT_FALSE(Hash128::Parse(bad).isValid()) << bad;
  }
  // This is the standard MD5 digest of "abc", so Compute has to stay MD5.
  EXPECT_EQ(Hash128::Compute(std::string_view("abc")).ToString(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace engine
