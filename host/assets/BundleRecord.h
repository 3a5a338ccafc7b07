#pragma once

#include <map>
#include <string>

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
};

}  // namespace VeViruzirudo
