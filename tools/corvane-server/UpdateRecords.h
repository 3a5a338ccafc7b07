#pragma once

#include <string>
#include <vector>

namespace corvane::server {

// The two update calls, answered from the records kept in the content
// folder's "update/" folder:
//   version.json (or version.<channel>.json): the content version record,
//   package.json (or package.<platform>.json): the newest app package.
// Records are read on every call, so editing them or switching the content
// folder takes effect at once. String values may contain "${base}", replaced
// by the address the client used to reach this server ("http://host:port/").
class UpdateRecords {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json;charset=utf-8";
    std::string note;  // for the request log: which record, or what was wrong
  };

  // POST update/checkVersion: {"code","msg","url","data"} with data the
  // record's JSON as a string.
  static Answer CheckVersion(const std::string& contentDir, const std::string& channel, const std::string& base);
  // GET update/checkVersion (the development form): the record itself.
  static Answer VersionRecord(const std::string& contentDir, const std::string& channel, const std::string& base);
  // GET update/getNewVersion: {"code","msg","url","data"} with data the
  // package record as an object; code 1 when there is one.
  static Answer NewVersion(const std::string& contentDir, const std::string& platform, const std::string& base);

  // Reads and checks one record file; `kind` is "version" or "package".
  // On success `json` holds the record with its fields in a fixed order.
  static bool Load(const std::string& path, const std::string& kind, const std::string& base, std::string& json,
                   std::string& error);
  // Checks record text the same way; `kind` is "version" or "package".
  static bool Parse(const std::string& text, const std::string& kind, const std::string& base, std::string& json,
                    std::string& error);
  // The record files a call looks for, first found wins, relative to the
  // content folder: "update/<kind>.<word>.json" when the client's word
  // (channel or platform) is a plain word, then "update/<kind>.json".
  static std::vector<std::string> RecordNames(const std::string& kind, const std::string& word);
};

}  // namespace corvane::server
