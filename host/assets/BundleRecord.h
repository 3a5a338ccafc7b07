#pragma once

#include <map>
#include <string>
#include <string_view>

namespace VeViruzirudo {

// The bundle record "save_bundlename_path.json" in the writable path: one
// JSON object, bundle name -> bundle hash, replaced whole on every pruning.
class BundleRecord {
 public:
  using Entries = std::map<std::string, std::string>;

  static constexpr const char* kFileName = "save_bundlename_path.json";

  BundleRecord() = delete;

  static std::string Path();
  // Absent or empty: no entries. Not an object of strings: no entries and a
  // warning; members that are not strings are passed over.
  static Entries Read();
  // Without indentation; false (and logged) when the file cannot be written.
  static bool Write(const Entries& entries);

  // The record's text form. Parse answers false (with the reason) for a text
  // that is no JSON object; members that are not strings are passed over.
  static bool Parse(std::string_view text, Entries& entries, std::string& problem);
  // Never fails: bytes that are not UTF-8 are written as U+FFFD.
  static std::string Format(const Entries& entries);
};

}  // namespace VeViruzirudo
