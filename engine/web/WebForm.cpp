/*
 * Collects form fields as text pairs and joins them into one body. Names and values are escaped
 * one by one before '=' and '&' are put between them.
 */
#include "engine/web/WebForm.h"

#include "engine/web/LocalUrl.h"

namespace engine {

void WebForm::AddField(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

void WebForm::AddField(std::string name, long long value) {
  fields_.emplace_back(std::move(name), std::to_string(value));
}

std::string WebForm::Encode() const {
  std::string out;
  for (const auto& [name, value] : fields_) {
    // Empty only before the first field, since each field adds at least its '='.
    if (!out.empty()) out += '&';
    out += EscapeComponent(name);
    out += '=';
    out += EscapeComponent(value);
  }
  return out;
}

std::string WebForm::EscapeComponent(std::string_view text) { return LocalUrl::PercentEncode(text, false); }

}  // namespace engine
