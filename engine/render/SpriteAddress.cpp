/*
 * Turns an address string into a SpriteAddress or a reason for refusing it. Parse handles the
 * atlas form first, then cuts a file address at the first '#' and walks the options. Each key and
 * value goes to ParseOption, which checks it and fills one field, reading numbers through
 * ParseNumbers. A failure can leave the result partly filled, so use its fields after a true
 * return.
 */
#include "engine/render/SpriteAddress.h"

#include <array>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

// Stores the reason and returns false, so a caller can report and leave in one statement.
bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// Exactly N comma-separated finite numbers.
template <std::size_t N>
bool ParseNumbers(std::string_view text, std::array<float, N>& out) {
  std::size_t index = 0;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    // A surplus number is refused here, before it could be written past the end of the array. The
    // empty check catches "1,,2" and a trailing comma.
    if (index == N || part.empty()) return false;
    float value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character it can't use, so the end must be compared: "64px"
    // reads 64 and is refused. It also accepts "inf" and "nan", hence isfinite.
    if (ec != std::errc() || end != part.data() + part.size() || !std::isfinite(value)) return false;
    out[index++] = value;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return index == N;
}

bool ParseOption(std::string_view key, std::string_view value, SpriteAddress& out, std::string& error) {
  if (key == "rect") {
    std::array<float, 4> v{};
    if (!ParseNumbers(value, v)) return Fail(error, "rect: expected 4 numbers x,y,width,height");
    if (v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0)
      return Fail(error, "rect: x and y must not be negative, width and height must be above 0");
    out.rect = Rect(v[0], v[1], v[2], v[3]);
  } else if (key == "pivot") {
    std::array<float, 2> v{};
    if (!ParseNumbers(value, v)) return Fail(error, "pivot: expected 2 numbers x,y");
    out.pivot = Vector2(v[0], v[1]);
  } else if (key == "ppu") {
    std::array<float, 1> v{};
    if (!ParseNumbers(value, v) || v[0] <= 0) return Fail(error, "ppu: expected a number above 0");
    out.pixelsPerUnit = v[0];
  } else if (key == "border") {
    std::array<float, 4> v{};
    if (!ParseNumbers(value, v) || v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0)
      return Fail(error, "border: expected 4 numbers left,bottom,right,top, none negative");
    out.border = Vector4(v[0], v[1], v[2], v[3]);
  } else {
    return Fail(error, "unknown option \"" + std::string(key) + "\" (rect, pivot, ppu, border)");
  }
  return true;
}

}  // namespace

bool SpriteAddress::Parse(std::string_view address, SpriteAddress& out, std::string& error) {
  // Clears what an earlier parse left, such as a rect that this address doesn't give.
  out = SpriteAddress();
  if (address.starts_with(kAtlasScheme)) {
    const std::string_view rest = address.substr(kAtlasScheme.size());
    const std::size_t slash = rest.find('/');
    // Tag and name must both be non-empty. The first slash splits them, so "atlas:ui/a/b" means
    // tag "ui" and sprite "a/b".
    if (slash == 0 || slash == std::string_view::npos || slash + 1 == rest.size())
      return Fail(error, "atlas sprite: expected atlas:<tag>/<sprite name>");
    out.atlasTag = std::string(rest.substr(0, slash));
    out.atlasSprite = std::string(rest.substr(slash + 1));
    return true;
  }
  const std::size_t hash = address.find('#');
  out.path = std::string(address.substr(0, hash));
  if (out.path.empty()) return Fail(error, "no file name");
  if (hash == std::string_view::npos) return true;

  std::string_view options = address.substr(hash + 1);
  out.hasOptions = true;
  std::string seen;  // ";key;" per option given
  while (true) {
    const std::size_t semicolon = options.find(';');
    const std::string_view option = options.substr(0, semicolon);
    const std::size_t equals = option.find('=');
    // An empty option ends here too, so "a.png#" and a trailing ";" are errors.
    if (equals == std::string_view::npos || equals == 0)
      return Fail(error, "option \"" + std::string(option) + "\": expected key=value");
    const std::string_view key = option.substr(0, equals);
    // The semicolons on both sides make the search match whole keys, not parts of longer ones. A
    // key can't contain one itself, because options are split there.
    const std::string marker = ";" + std::string(key) + ";";
    if (seen.find(marker) != std::string::npos) return Fail(error, std::string(key) + ": given twice");
    seen += marker;
    if (!ParseOption(key, option.substr(equals + 1), out, error)) return false;
    if (semicolon == std::string_view::npos) break;
    options.remove_prefix(semicolon + 1);
  }
  return true;
}

}  // namespace engine
