#include "engine/web/LocalUrl.h"

#include "engine/core/Application.h"
#include "engine/io/Path.h"

namespace engine {

std::string LocalUrl::JarAssetsPrefix() { return "jar:file://" + Application::dataPath() + "!/assets/"; }

bool LocalUrl::IsJarUrl(std::string_view url) { return url.starts_with("jar:"); }

// Every platform the runner emulates resolves the package's own prefix: the
// host builds it from the data path on any platform (the built-in pack read
// asks for it on desktop too), and it can only name files of this package's
// streaming assets.
std::optional<std::string> LocalUrl::ResolveJarUrl(std::string_view url) {
  const std::string prefix = JarAssetsPrefix();
  if (!url.starts_with(prefix)) return std::nullopt;
  std::string_view name = url.substr(prefix.size());
  if (const auto cut = name.find_first_of("?#"); cut != std::string_view::npos) name = name.substr(0, cut);
  const std::string decoded = PercentDecode(name);
  return Path::SafeJoin(Application::streamingAssetsPath(), decoded);
}

std::string LocalUrl::FileUrl(std::string_view absolutePath) { return "file://" + PercentEncode(absolutePath, true); }

std::string LocalUrl::PercentEncode(std::string_view text, bool keepSlashes) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~' || (keepSlashes && c == '/');
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string LocalUrl::PercentDecode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the sign: "%2F" gives 2 * 16 + 15 = 47, a slash. A cut
    // or malformed one such as "%4" or "%zz" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex(text[i + 1]);
      const int lo = hex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace engine
