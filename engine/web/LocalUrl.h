#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// URLs that name files of the application package.
class LocalUrl {
 public:
  LocalUrl() = delete;

  // "jar:file://" + Application::dataPath() + "!/assets/"; the prefix the
  // package's streaming assets have on an Android device.
  static std::string JarAssetsPrefix();
  static bool IsJarUrl(std::string_view url);
  // The file under Application::streamingAssetsPath() that a jar URL of this
  // package names, on every platform. Nothing for another package's prefix
  // or a name that would leave the folder ("..", absolute, NUL). Percent
  // escapes in the name decode.
  static std::optional<std::string> ResolveJarUrl(std::string_view url);
  // "file://" + percent-escaped absolute path.
  static std::string FileUrl(std::string_view absolutePath);
  static std::string PercentDecode(std::string_view text);
  // Escapes every byte but the unreserved ones (letters, digits, "-_.~"),
  // and "/" too when keepSlashes.
  static std::string PercentEncode(std::string_view text, bool keepSlashes);
};

}  // namespace engine
