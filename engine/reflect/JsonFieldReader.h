#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/DocumentContext.h"
#include "engine/reflect/JsonPath.h"
#include "engine/reflect/Value.h"

namespace engine {

// Converts JSON values of documents into Values of a registered type, with
// errors that name the JSON path ("components[1].fields.fSpeed: expected
// number, got string"). Formats are described in docs/formats.md.
class JsonFieldReader {
 public:
  explicit JsonFieldReader(DocumentContext& context) : context_(context) {}

  // On failure `error` is "<path>: <what was expected>".
  bool Convert(const nlohmann::json& node, const ValueType& type, const JsonPath& path, Value& out,
               std::string& error);

  // Applies a "fields" object to `target` (null in the checking pass) of class `cls`.
  bool ApplyFields(const nlohmann::json& fields, const ClassInfo& cls, Object* target, const JsonPath& path,
                   std::string& error);

  // "number", "string", "array", ... as JSON calls its kinds.
  static const char* JsonKind(const nlohmann::json& node);

 private:
  bool ConvertObject(const nlohmann::json& node, const ValueType& type, const JsonPath& path, Value& out,
                     std::string& error);
  bool ConvertRecord(const nlohmann::json& node, const ClassInfo& cls, const JsonPath& path, Value& out,
                     std::string& error);
  bool ConvertMath(const nlohmann::json& node, ValueKind kind, const JsonPath& path, Value& out,
                   std::string& error);
  bool ConvertEnum(const nlohmann::json& node, const ValueType& type, const JsonPath& path, Value& out,
                   std::string& error);
  bool ConvertVariant(const nlohmann::json& node, const JsonPath& path, Value& out, std::string& error);
  // Maps are JSON objects; integer keys are written as decimal member names.
  bool ConvertMap(const nlohmann::json& node, const ValueType& type, const JsonPath& path, Value& out,
                  std::string& error);

  DocumentContext& context_;
};

// "path: expected X, got Y"
std::string Expected(const JsonPath& path, std::string_view what, const nlohmann::json& got);

// The first key of the object `node` that is not one of `keys`, or nullptr.
const std::string* UnknownKey(const nlohmann::json& node, std::initializer_list<std::string_view> keys);

}  // namespace engine
