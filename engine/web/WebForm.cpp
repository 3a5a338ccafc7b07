#include "engine/web/WebForm.h"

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
    if (!out.empty()) out += '&';
    out += EscapeComponent(name);
    out += '=';
    out += EscapeComponent(value);
  }
  return out;
}

std::string WebForm::EscapeComponent(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace engine
