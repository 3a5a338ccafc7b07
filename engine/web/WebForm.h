#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Fields of a form POST, sent as application/x-www-form-urlencoded in the
// order they were added.
class WebForm {
 public:
  void AddField(std::string name, std::string value);
  void AddField(std::string name, long long value);

  const std::vector<std::pair<std::string, std::string>>& fields() const noexcept { return fields_; }
  // "a=1&b=x%20y".
  std::string Encode() const;
  static std::string EscapeComponent(std::string_view text);

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace engine
