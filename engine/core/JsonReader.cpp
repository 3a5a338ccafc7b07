/*
 * Validates JSON text without building a tree. Check hands the text to nlohmann's SAX parser,
 * which reports each token to CheckSax; a callback that returns false ends the parse. Only the
 * start and end of objects and arrays change any state, the depth counter. The caller's problem
 * string is held by reference, so the depth counter and the syntax error handler both write
 * straight into it.
 */
#include "engine/core/JsonReader.h"

namespace engine {
namespace {

// Counts nesting and checks syntax; keeps nothing.
class CheckSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit CheckSax(std::string& problem) : problem_(problem) {}

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool end_object() override { return depth_.Leave(), true; }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return depth_.Leave(), true; }
  bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& error) override {
    problem_ = JsonReader::Invalid(byte, error.what());
    return false;
  }

  bool tooDeep() const { return depth_.passedLimit(); }

 private:
  bool Enter() { return depth_.Enter(problem_); }

  std::string& problem_;
  JsonDepth depth_;
};

}  // namespace

JsonReader::Result JsonReader::Check(std::string_view text, std::string& problem) {
  problem.clear();
  CheckSax sax(problem);
  if (nlohmann::json::sax_parse(text, &sax)) return Result::Ok;
  // When Enter refuses a level, the parser stops without calling parse_error, so the depth message
  // in problem is not overwritten.
  return sax.tooDeep() ? Result::TooDeep : Result::Invalid;
}

std::string JsonReader::Invalid(std::size_t byte, const char* what) {
  return "invalid JSON at byte " + std::to_string(byte) + ": " + what;
}

}  // namespace engine
