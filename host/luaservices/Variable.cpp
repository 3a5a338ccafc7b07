/*
 * Turns a Variable's stored form into an engine::Value. GetValue sorts by type number: object
 * types return objectValue directly, while the rest send dataValue through DecodeBase64 and then
 * Decode. Nothing is cached, so each call decodes the text again.
 */
#include "host/luaservices/Variable.h"

#include <openssl/evp.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace LuaBindHelp::Framework {
namespace {

// Standard Base64 with padding; nullopt when the text is not Base64.
std::optional<std::vector<std::uint8_t>> DecodeBase64(const std::string& text) {
  // Base64 packs 3 bytes into 4 characters, so another length can't be valid; this also lets
  // text.back() and size() - 2 below be read.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  const int written = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes, so these are cut off: "AACAPw==" gives 6 bytes,
  // less 2, leaving the 4 bytes of the float 1.0.
  std::size_t padding = 0;
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  bytes.resize(static_cast<std::size_t>(written) - padding);
  return bytes;
}

// The first `count` little-endian floats (the host is little-endian, as every target is).
bool ReadFloats(const std::vector<std::uint8_t>& bytes, float* out, std::size_t count) {
  // All or nothing: with too few bytes `out` is untouched, so callers keep the zeros they started
  // with.
  if (bytes.size() < count * sizeof(float)) return false;
  std::memcpy(out, bytes.data(), count * sizeof(float));
  return true;
}

engine::Value Decode(VariableType type, const std::optional<std::vector<std::uint8_t>>& data) {
  const std::vector<std::uint8_t> none;
  const std::vector<std::uint8_t>& bytes = data ? *data : none;
  float f[4] = {0, 0, 0, 0};
  switch (type) {
    case VariableType::Boolean: return engine::Value(!bytes.empty() && bytes[0] != 0);
    case VariableType::Integer: {
      std::int32_t v = 0;
      if (bytes.size() >= sizeof v) std::memcpy(&v, bytes.data(), sizeof v);
      return engine::Value(v);
    }
    case VariableType::Float:
      ReadFloats(bytes, f, 1);
      return engine::Value(f[0]);
    case VariableType::String: return engine::Value(std::string(bytes.begin(), bytes.end()));
    case VariableType::Color:
      // Short data gives white here, not the zeros the vectors fall back to.
      if (!ReadFloats(bytes, f, 4)) return engine::Value(engine::Color::white());
      return engine::Value(engine::Color(f[0], f[1], f[2], f[3]));
    case VariableType::Vector2:
      ReadFloats(bytes, f, 2);
      return engine::Value(engine::Vector2(f[0], f[1]));
    case VariableType::Vector3:
      ReadFloats(bytes, f, 3);
      return engine::Value(engine::Vector3(f[0], f[1], f[2]));
    case VariableType::Vector4:
      ReadFloats(bytes, f, 4);
      return engine::Value(engine::Vector4(f[0], f[1], f[2], f[3]));
    default: throw std::runtime_error("not supported");
  }
}

}  // namespace

engine::Value Variable::GetValue() const {
  const auto type = static_cast<std::int32_t>(variableType);
  // A negative type fails this test and the next one, then reaches Decode's default case, which
  // throws the same error.
  if (type >= 0 && type <= static_cast<std::int32_t>(VariableType::Button)) return engine::Value(objectValue.get());
  if (type > static_cast<std::int32_t>(VariableType::Vector4)) throw std::runtime_error("not supported");
  return Decode(variableType, DecodeBase64(dataValue));
}

}  // namespace LuaBindHelp::Framework
