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
const std::vector<Field> kPackageFields = {
    {"version", FieldType::String, true}, {"is_force", FieldType::Int, false},
    {"title", FieldType::String, false},  {"content", FieldType::String, false},
    {"url", FieldType::String, true},     {"size", FieldType::String, false},
    {"create_time", FieldType::Int, false},
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Channel and platform come from the client: only plain words pick a file.
bool IsPlainWord(const std::string& word) {
  if (word.empty() || word.size() > 64) return false;
  for (const char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

// "update/<kind>.<word>.json" when the word is plain and the file exists,
// else "update/<kind>.json"; empty when neither exists.
std::string FindRecord(const std::string& contentDir, const std::string& kind, const std::string& word) {
  std::error_code failure;
  if (IsPlainWord(word)) {
    const fs::path specific = fs::path(contentDir) / "update" / (kind + "." + word + ".json");
    if (fs::is_regular_file(specific, failure)) return specific.string();
  }
  const fs::path general = fs::path(contentDir) / "update" / (kind + ".json");
  return fs::is_regular_file(general, failure) ? general.string() : std::string();
}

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
  Json parsed;
  if (engine::JsonReader::Parse(text.str(), parsed, error) == engine::JsonReader::Result::TooDeep) return false;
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
  json = record.dump();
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
  answer.body = reply.dump();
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
  answer.body = reply.dump();
  return answer;
}

}  // namespace corvane::server
