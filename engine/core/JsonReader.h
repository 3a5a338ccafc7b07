#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/JsonDepth.h"

namespace engine {

// Parses JSON that comes from outside under the shared nesting limit
// (kMaxJsonDepth). nlohmann builds and frees trees without recursion, but
// copying, dumping and every reader's own walk recurse; the limit bounds them.
class JsonReader {
 public:
  enum class Result { Ok, Invalid, TooDeep };

  // On failure `out` is discarded and `problem` says why, without the file:
  // "invalid JSON at byte 12: ..." or JsonDepth::TooDeep(). `Json` is
  // nlohmann::json or nlohmann::ordered_json.
  template <class Json>
  static Result Parse(std::string_view text, Json& out, std::string& problem);

  // Syntax and nesting only; builds nothing.
  static Result Check(std::string_view text, std::string& problem);

  static std::string Invalid(std::size_t byte, const char* what);

 private:
  template <class Json>
  class TreeSax;
};

// Forwards every event to nlohmann's tree builder and stops the parse when
// the nesting passes the limit.
template <class Json>
class JsonReader::TreeSax {
 public:
  using number_integer_t = typename Json::number_integer_t;
  using number_unsigned_t = typename Json::number_unsigned_t;
  using number_float_t = typename Json::number_float_t;
  using string_t = typename Json::string_t;
  using binary_t = typename Json::binary_t;

  TreeSax(Json& out, std::string& problem) : tree_(out, false), problem_(problem) {}

  bool null() { return tree_.null(); }
  bool boolean(bool value) { return tree_.boolean(value); }
  bool number_integer(number_integer_t value) { return tree_.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) { return tree_.number_unsigned(value); }
  bool number_float(number_float_t value, const string_t& text) { return tree_.number_float(value, text); }
  bool string(string_t& value) { return tree_.string(value); }
  bool binary(binary_t& value) { return tree_.binary(value); }
  bool key(string_t& value) { return tree_.key(value); }
  bool start_object(std::size_t size) { return Enter() && tree_.start_object(size); }
  bool end_object() { return Leave(), tree_.end_object(); }
  bool start_array(std::size_t size) { return Enter() && tree_.start_array(size); }
  bool end_array() { return Leave(), tree_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t byte, const std::string& token, const Exception& error) {
    problem_ = Invalid(byte, error.what());
    return tree_.parse_error(byte, token, error);
  }

  bool tooDeep() const { return depth_.passedLimit(); }

 private:
  bool Enter() { return depth_.Enter(problem_); }
  void Leave() { depth_.Leave(); }

  nlohmann::detail::json_sax_dom_parser<Json> tree_;
  std::string& problem_;
  JsonDepth depth_;
};

template <class Json>
JsonReader::Result JsonReader::Parse(std::string_view text, Json& out, std::string& problem) {
  problem.clear();
  Json parsed;
  TreeSax<Json> sax(parsed, problem);
  if (Json::sax_parse(text, &sax)) {
    out = std::move(parsed);
    return Result::Ok;
  }
  out = Json(Json::value_t::discarded);
  return sax.tooDeep() ? Result::TooDeep : Result::Invalid;
}

}  // namespace engine
