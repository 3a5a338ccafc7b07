#pragma once

#include <string>
#include <string_view>

namespace Corvane {

// "VeViruzirudo_AddressablesManager" for VeViruzirudo::AddressablesManager:
// the qualified C++ name of T with "::" written as "_". The singleton bases
// register under "MonoSingleton_" / "Singleton_" + this, one run-time type
// per T (the script-visible base names of the asset managers).
template <class T>
std::string SingletonTypeName() {
  const std::string_view pretty = __PRETTY_FUNCTION__;
  const std::string_view marker = "T = ";
  std::size_t begin = pretty.find(marker);
  begin = begin == std::string_view::npos ? 0 : begin + marker.size();
  std::size_t end = pretty.find_first_of(";]", begin);
  if (end == std::string_view::npos) end = pretty.size();
  const std::string_view qualified = pretty.substr(begin, end - begin);
  std::string out;
  out.reserve(qualified.size());
  for (std::size_t i = 0; i < qualified.size(); ++i) {
    const char c = qualified[i];
    if (c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') {
      out += '_';
      ++i;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      out += c;  // drops the decoration of anonymous namespaces and templates
    }
  }
  return out;
}

}  // namespace Corvane
