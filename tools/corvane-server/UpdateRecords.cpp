#include "tools/corvane-server/UpdateRecords.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/JsonReader.h"

namespace corvane::server {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

enum class FieldType { Int, String };
struct Field {
  const char* name;
  FieldType type;
  bool required;
};

// Field order here is the order of the answer.
const std::vector<Field> kVersionFields = {
    {"version", FieldType::Int, true},       {"hash", FieldType::String, false},
    {"dev_hash", FieldType::String, false},  {"hash_ios", FieldType::String, false},
    {"hash_ios_dev", FieldType::String, false}, {"avg_hash", FieldType::String, false},
    {"dev_avg_hash", FieldType::String, false}, {"catalog_url", FieldType::String, false},
    {"changebg", FieldType::String, false},  {"notice", FieldType::String, false},
    {"new_apk_url", FieldType::String, false},
};
// Here version is a string, while in the version record it is an integer, so neither kind of file
// passes for the other.
const std::vector<Field> kPackageFields = {
    {"version", FieldType::String, true}, {"is_force", FieldType::Int, false},
    {"title", FieldType::String, false},  {"content", FieldType::String, false},
    {"url", FieldType::String, true},     {"size", FieldType::String, false},
    {"create_time", FieldType::Int, false},
};

// "${base}" carries the client's Host bytes, which need not be UTF-8: they
// are answered as U+FFFD rather than failing the answer.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// expanded again. `from` must not be empty: an empty search matches at every position and the loop
// would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Channel and platform come from the client: only plain words pick a file.
bool IsPlainWord(const std::string& word) {
  // Dots and slashes are not plain, so a word such as "../x" cannot steer the file name;
  // FindRecord then falls back to the general record.
  if (word.empty() || word.size() > 64) return false;
  for (const char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

// The first record file of the call that exists; empty when none does.
std::string FindRecord(const std::string& contentDir, const std::string& kind, const std::string& word) {
  std::error_code failure;
  for (const std::string& name : UpdateRecords::RecordNames(kind, word)) {
    const fs::path path = fs::path(contentDir) / name;
    if (fs::is_regular_file(path, failure)) return path.string();
  }
  return {};
}

// Gives the name as seen from the content folder, so notes and error bodies do not show where that
// folder lies: "/srv/c/update/version.json" under "/srv/c" becomes "update/version.json".
std::string RelativeName(const std::string& contentDir, const std::string& path) {
  return fs::path(path).lexically_relative(contentDir).generic_string();
}

UpdateRecords::Answer Broken(const std::string& contentDir, const std::string& path, const std::string& error) {
  UpdateRecords::Answer answer;
  answer.status = 500;
  answer.contentType = "text/plain;charset=utf-8";
  answer.note = RelativeName(contentDir, path) + ": " + error;
  answer.body = answer.note + "\n";
  return answer;
}

}  // namespace

bool UpdateRecords::Load(const std::string& path, const std::string& kind, const std::string& base, std::string& json,
                         std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the file";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), kind, base, json, error);
}

std::vector<std::string> UpdateRecords::RecordNames(const std::string& kind, const std::string& word) {
  std::vector<std::string> names;
  if (IsPlainWord(word)) names.push_back("update/" + kind + "." + word + ".json");
  names.push_back("update/" + kind + ".json");
  return names;
}

bool UpdateRecords::Parse(const std::string& text, const std::string& kind, const std::string& base,
                          std::string& json, std::string& error) {
  Json parsed;
  if (engine::JsonReader::Parse(text, parsed, error) == engine::JsonReader::Result::TooDeep) return false;
  if (parsed.is_discarded() || !parsed.is_object()) {
    error = "not a JSON object";
    return false;
  }
  const auto& fields = kind == "version" ? kVersionFields : kPackageFields;
  for (const auto& [key, value] : parsed.items()) {
    bool known = false;
    for (const auto& field : fields) known = known || key == field.name;
    if (!known) {
      error = "unknown field \"" + key + "\"";
      return false;
    }
  }
  Json record = Json::object();
  for (const auto& field : fields) {
    if (!parsed.contains(field.name)) {
      if (field.required) {
        error = std::string("missing field \"") + field.name + "\"";
        return false;
      }
      continue;  // absent stays absent: clients tell absent from empty
    }
    const Json& value = parsed[field.name];
    if (field.type == FieldType::Int) {
      if (!value.is_number_integer()) {
        error = std::string("field \"") + field.name + "\" must be an integer";
        return false;
      }
      record[field.name] = value;
    } else {
      if (!value.is_string()) {
        error = std::string("field \"") + field.name + "\" must be a string";
        return false;
      }
      record[field.name] = Replace(value.get<std::string>(), "${base}", base);
    }
  }
  json = Dump(record);
  return true;
}

UpdateRecords::Answer UpdateRecords::CheckVersion(const std::string& contentDir, const std::string& channel,
                                                  const std::string& base) {
  Answer answer;
  const std::string path = FindRecord(contentDir, "version", channel);
  Json reply = Json::object();
  if (path.empty()) {
    reply["code"] = 0;
    reply["msg"] = "no version record";
    reply["url"] = "";
    reply["data"] = "";
    answer.note = "no version record";
  } else {
    std::string record;
    std::string error;
    if (!Load(path, "version", base, record, error)) return Broken(contentDir, path, error);
    reply["code"] = 1;
    reply["msg"] = "ok";
    reply["url"] = "";
    reply["data"] = record;
    answer.note = RelativeName(contentDir, path);
  }
  answer.body = Dump(reply);
  return answer;
}

UpdateRecords::Answer UpdateRecords::VersionRecord(const std::string& contentDir, const std::string& channel,
                                                   const std::string& base) {
  Answer answer;
  const std::string path = FindRecord(contentDir, "version", channel);
  if (path.empty()) {
    answer.status = 404;
    answer.contentType = "text/plain;charset=utf-8";
    answer.body = "no version record\n";
    answer.note = "no version record";
    return answer;
  }
  std::string error;
  // Load writes directly into the body. On failure this answer is dropped and Broken builds a new
  // one.
  if (!Load(path, "version", base, answer.body, error)) return Broken(contentDir, path, error);
  answer.note = RelativeName(contentDir, path);
  return answer;
}

UpdateRecords::Answer UpdateRecords::NewVersion(const std::string& contentDir, const std::string& platform,
                                                const std::string& base) {
  Answer answer;
  const std::string path = FindRecord(contentDir, "package", platform);
  Json reply = Json::object();
  if (path.empty()) {
    reply["code"] = 0;
    reply["msg"] = "no package record";
    reply["url"] = "";
    reply["data"] = Json::object();
    answer.note = "no package record";
  } else {
    std::string record;
    std::string error;
    if (!Load(path, "package", base, record, error)) return Broken(contentDir, path, error);
    reply["code"] = 1;
    reply["msg"] = "ok";
    reply["url"] = "";
    reply["data"] = Json::parse(record);
    answer.note = RelativeName(contentDir, path);
  }
  answer.body = Dump(reply);
  return answer;
}

}  // namespace corvane::server
