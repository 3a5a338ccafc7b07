/*
 * Converts between raw byte strings, UTF-8 and decimal text. Both decoders work out one code point
 * at a time and hand it to AppendUtf8, which writes it back as UTF-8, so their results share one
 * encoding. Input is read left to right without state kept between calls. The integer conversions
 * go through LittleEndian64, which assembles the value by shifts and so gives the same result on
 * any host byte order.
 */
#include "host/util/StringUtils.h"

#include <stdexcept>

namespace Core::Utils {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// The cast to unsigned char keeps bytes from 0x80 up positive where char is signed; the range
// tests in UTF8ToUTF16 depend on it.
std::uint32_t At(std::string_view str, std::size_t i) { return static_cast<unsigned char>(str[i]); }

void NeedBytes(std::string_view str, std::size_t i, std::size_t count) {
  if (i + count > str.size()) throw std::invalid_argument("UTF8ToUTF16: sequence cut off at the end of the input");
}

std::uint64_t LittleEndian64(std::span<const std::uint8_t> bytes, const char* who) {
  if (bytes.size() < 8) throw std::invalid_argument(std::string(who) + ": needs 8 bytes");
  std::uint64_t value = 0;
  // Starts at byte 7, the most significant: 01 02 followed by six zero bytes gives 0x0201. Bytes
  // after the eighth are ignored.
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[static_cast<std::size_t>(i)];
  return value;
}

}  // namespace

void StringUtils::AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string StringUtils::UTF8ToUTF16(std::string_view str) {
  std::string out;
  std::size_t i = 0;
  while (i < str.size()) {
    const std::uint32_t b = At(str, i);
    if (b < 0x80) {
      AppendUtf8(out, b);
      i += 1;
    } else if (b >= 0xC0 && b <= 0xDF) {
      NeedBytes(str, i, 2);
      // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. The second byte is masked without a check that it
      // is a continuation byte.
      AppendUtf8(out, ((b & 0x1F) << 6) | (At(str, i + 1) & 0x3F));
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      NeedBytes(str, i, 3);
      AppendUtf8(out, ((b & 0x0F) << 12) | ((At(str, i + 1) & 0x3F) << 6) | (At(str, i + 2) & 0x3F));
      i += 3;
    } else {
      i += 1;  // continuation bytes and four-byte leads are dropped
    }
  }
  return out;
}

std::string StringUtils::UTF16ToUTF8(std::span<const std::uint8_t> bytes) {
  std::string out;
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t k) { return static_cast<std::uint32_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8)); };
  for (std::size_t k = 0; k < units; ++k) {
    const std::uint32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra ++k then skips the low
      // half.
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else {
      AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
  }
  if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
  return out;
}

std::string StringUtils::dataToUInt64(std::span<const std::uint8_t> bytes) {
  return std::to_string(LittleEndian64(bytes, "dataToUInt64"));
}

std::string StringUtils::dataToInt64(std::span<const std::uint8_t> bytes) {
  // Same bits as dataToUInt64, read as signed: eight FF bytes give -1 here and
  // 18446744073709551615 there.
  return std::to_string(static_cast<std::int64_t>(LittleEndian64(bytes, "dataToInt64")));
}

}  // namespace Core::Utils
