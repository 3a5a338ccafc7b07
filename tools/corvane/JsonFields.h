#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// Reads typed keys of one JSON object for the runner's own files. The first
// problem is kept in `error`, naming the file, the key and what was expected.
class JsonFields {
 public:
  JsonFields(std::string document, const nlohmann::json& object, std::string& error);

  bool IsObject();
  bool ok() const { return error_.empty(); }

  // Unknown keys are errors: a typo must not pass silently.
  void Known(std::initializer_list<const char*> keys);
  void String(const char* key, std::string& out, bool required);
  void Int(const char* key, int& out, bool required);
  void Bool(const char* key, bool& out, bool required);
  void StringList(const char* key, std::vector<std::string>& out, bool required);
  // An object of index -> name, indices within [low, high].
  void IndexedNames(const char* key, int low, int high, std::vector<std::pair<int, std::string>>& out);

 private:
  const nlohmann::json* Find(const char* key, bool required);
  void Fail(const std::string& path, const std::string& expected, const nlohmann::json* got);

  std::string document_;
  const nlohmann::json& object_;
  std::string& error_;
};

}  // namespace corvane
