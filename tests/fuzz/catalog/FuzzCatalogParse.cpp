// Feeds random text to the catalog reader. Besides crashes and sanitizer
// reports it checks what the reader promises: it accepts only JSON, calls
// "not JSON" only what is not JSON, and a catalog it accepts, written out
// again, reads back the same.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "engine/content/CatalogParser.h"

namespace {

using nlohmann::json;
using engine::ContentCatalog;

[[noreturn]] void Broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "catalog reader: %s: %s\n", what, detail.c_str());
  std::abort();
}

std::size_t IndexIn(json& table, std::map<std::string, std::size_t>& seen, const std::string& name) {
  const auto [at, added] = seen.emplace(name, seen.size());
  if (added) table.push_back(name);
  return at->second;
}

// Written here rather than with ContentCatalog::ToJson, which lives beside
// the locator code this build does not hold; the entries go first, so the
// index checks that wait for the tables are exercised.
std::string Write(const ContentCatalog& catalog) {
  json types = json::array();
  json labels = json::array();
  std::map<std::string, std::size_t> typeIndex;
  std::map<std::string, std::size_t> labelIndex;
  json entries = json::array();
  for (const ContentCatalog::Entry& entry : catalog.entries) {
    json item = json::array({entry.address, entry.internalId, IndexIn(types, typeIndex, entry.type), entry.bundles});
    json list = json::array();
    for (const std::string& label : entry.labels) list.push_back(IndexIn(labels, labelIndex, label));
    item.push_back(std::move(list));
    entries.push_back(std::move(item));
  }
  json bundles = json::array();
  for (const ContentCatalog::Bundle& bundle : catalog.bundles) {
    bundles.push_back(
        {{"name", bundle.name}, {"internalId", bundle.internalId}, {"sha256", bundle.sha256}, {"size", bundle.size}});
  }
  return "{\"entries\":" + entries.dump() + ",\"bundles\":" + bundles.dump() + ",\"types\":" + types.dump() +
         ",\"labels\":" + labels.dump() + ",\"format\":\"corvane-catalog\",\"version\":1,\"locatorId\":" +
         json(catalog.locatorId).dump() + "}";
}

bool Same(const ContentCatalog& a, const ContentCatalog& b) {
  if (a.locatorId != b.locatorId || a.bundles.size() != b.bundles.size() || a.entries.size() != b.entries.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.bundles.size(); ++i) {
    const ContentCatalog::Bundle& x = a.bundles[i];
    const ContentCatalog::Bundle& y = b.bundles[i];
    if (x.name != y.name || x.internalId != y.internalId || x.sha256 != y.sha256 || x.size != y.size) return false;
  }
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const ContentCatalog::Entry& x = a.entries[i];
    const ContentCatalog::Entry& y = b.entries[i];
    if (x.address != y.address || x.internalId != y.internalId || x.type != y.type || x.bundles != y.bundles ||
        x.labels != y.labels) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ContentCatalog catalog;
  std::string error;
  const bool parsed = engine::CatalogParser::Parse(text, catalog, error);
  const bool isJson = json::accept(text);
  if (parsed && !isJson) Broken("accepted text that is not JSON", std::string(text));
  if (!parsed && error.empty()) Broken("refused without a reason", std::string(text));
  if (!parsed && error == "catalog: $: not JSON" && isJson) Broken("called JSON \"not JSON\"", std::string(text));
  if (!parsed) return 0;
  const std::string written = Write(catalog);
  ContentCatalog again;
  if (!engine::CatalogParser::Parse(written, again, error)) Broken("cannot read its own output", error + "\n" + written);
  if (!Same(catalog, again)) Broken("output does not read back the same", written);
  return 0;
}
