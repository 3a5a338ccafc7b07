#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A strict JSON reader (RFC 8259: UTF-8 checked, surrogate pairs checked,
// a leading byte order mark allowed) that hands each value to `Handler` as
// it goes by, without building a document:
//   null(), boolean(b), number_integer(int64: below zero, or "-0"),
//   number_unsigned(uint64), number_float(text: a fraction, an exponent or
//   an integer out of 64-bit range), string(std::string&), key(std::string&),
//   start_object(), end_object(), start_array(), end_array(), parse_error().
// A handler call answering false stops the read. Nesting is kept in a list,
// not on the call stack, so deep text cannot exhaust it. Written for the
// catalog, whose text runs to megabytes: it accepts exactly what
// nlohmann::json accepts, several times faster.
template <class Handler>
class JsonEventReader {
 public:
  JsonEventReader(std::string_view text, Handler& handler)
      : at_(text.data()), end_(text.data() + text.size()), handler_(handler) {}

  // True when the text was one JSON value and the handler took all of it.
  bool Read() {
    if (!SkipByteOrderMark()) return Malformed();
    SkipSpace();
    if (!ReadValue()) return false;
    while (!open_.empty()) {
      SkipSpace();
      if (at_ == end_) return Malformed();
      const bool inObject = open_.back() == '{';
      if (*at_ == (inObject ? '}' : ']')) {
        ++at_;
        open_.pop_back();
        first_ = false;
        if (!(inObject ? handler_.end_object() : handler_.end_array())) return false;
        continue;
      }
      if (!first_) {
        if (*at_ != ',') return Malformed();
        ++at_;
        SkipSpace();
      }
      first_ = false;
      if (inObject && !ReadKey()) return false;
      if (!ReadValue()) return false;
    }
    SkipSpace();
    // A NUL byte after the value ends the text, as it always has for
    // catalogs (text padded by a C writer still reads).
    return at_ == end_ || *at_ == '\0' || Malformed();
  }

 private:
  bool Malformed() {
    handler_.parse_error();
    return false;
  }

  bool SkipByteOrderMark() {
    if (at_ == end_ || static_cast<unsigned char>(*at_) != 0xEF) return true;
    if (end_ - at_ < 3 || static_cast<unsigned char>(at_[1]) != 0xBB || static_cast<unsigned char>(at_[2]) != 0xBF) {
      return false;
    }
    at_ += 3;
    return true;
  }

  void SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool ReadKey() {
    if (at_ == end_ || *at_ != '"') return Malformed();
    if (!ReadString()) return Malformed();
    SkipSpace();
    if (at_ == end_ || *at_ != ':') return Malformed();
    ++at_;
    SkipSpace();
    return handler_.key(text_);
  }

  bool ReadValue() {
    if (at_ == end_) return Malformed();
    switch (*at_) {
      case '{': return Open('{');
      case '[': return Open('[');
      case '"': return ReadString() ? handler_.string(text_) : Malformed();
      case 't': return ReadWord("true") ? handler_.boolean(true) : Malformed();
      case 'f': return ReadWord("false") ? handler_.boolean(false) : Malformed();
      case 'n': return ReadWord("null") ? handler_.null() : Malformed();
      default: return ReadNumber();
    }
  }

  bool Open(char bracket) {
    ++at_;
    if (!(bracket == '{' ? handler_.start_object() : handler_.start_array())) return false;
    open_.push_back(bracket);
    first_ = true;
    return true;
  }

  bool ReadWord(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool SkipDigits() {
    const char* start = at_;
    while (at_ != end_ && IsDigit(*at_)) ++at_;
    return at_ != start;
  }

  bool ReadNumber() {
    const char* start = at_;
    const bool negative = *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || !IsDigit(*at_)) return Malformed();
    if (*at_ == '0') {
      ++at_;
    } else {
      SkipDigits();
    }
    const char* digitsEnd = at_;
    bool integral = true;
    if (at_ != end_ && *at_ == '.') {
      ++at_;
      if (!SkipDigits()) return Malformed();
      integral = false;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (!SkipDigits()) return Malformed();
      integral = false;
    }
    if (integral) {
      std::uint64_t value = 0;
      const char* digits = negative ? start + 1 : start;
      if (std::from_chars(digits, digitsEnd, value).ec == std::errc()) {
        constexpr std::uint64_t kLowest = std::uint64_t{1} << 63;  // magnitude of INT64_MIN
        if (!negative) return handler_.number_unsigned(value);
        if (value <= kLowest) {
          return handler_.number_integer(value == kLowest ? INT64_MIN : -static_cast<std::int64_t>(value));
        }
      }
    }
    return handler_.number_float(std::string_view(start, static_cast<std::size_t>(at_ - start)));
  }

  // A string at `at_` into text_; false when malformed.
  bool ReadString() {
    ++at_;
    text_.clear();
    while (true) {
      const char* run = at_;
      while (at_ != end_) {
        const auto c = static_cast<unsigned char>(*at_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++at_;
      }
      text_.append(run, at_);
      if (at_ == end_) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (!(c == '\\' ? ReadEscape() : ReadMultiByte())) return false;
    }
  }

  bool ReadEscape() {
    ++at_;
    if (at_ == end_) return false;
    const char c = *at_++;
    switch (c) {
      case '"': text_ += '"'; return true;
      case '\\': text_ += '\\'; return true;
      case '/': text_ += '/'; return true;
      case 'b': text_ += '\b'; return true;
      case 'f': text_ += '\f'; return true;
      case 'n': text_ += '\n'; return true;
      case 'r': text_ += '\r'; return true;
      case 't': text_ += '\t'; return true;
      case 'u': return ReadCodePoint();
      default: return false;
    }
  }

  bool ReadHex4(std::uint32_t& value) {
    if (end_ - at_ < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *at_++;
      std::uint32_t digit = 0;
      if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
      else return false;
      value = value * 16 + digit;
    }
    return true;
  }

  // After "\u": one code point, a surrogate pair taken whole.
  bool ReadCodePoint() {
    std::uint32_t point = 0;
    if (!ReadHex4(point)) return false;
    if (point >= 0xDC00 && point <= 0xDFFF) return false;
    if (point >= 0xD800 && point <= 0xDBFF) {
      std::uint32_t low = 0;
      if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
      at_ += 2;
      if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(point);
    return true;
  }

  void AppendUtf8(std::uint32_t point) {
    if (point < 0x80) {
      text_ += static_cast<char>(point);
    } else if (point < 0x800) {
      text_ += static_cast<char>(0xC0 | (point >> 6));
      text_ += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      text_ += static_cast<char>(0xE0 | (point >> 12));
      text_ += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      text_ += static_cast<char>(0xF0 | (point >> 18));
      text_ += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      text_ += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (point & 0x3F));
    }
  }

  // One UTF-8 sequence of two to four bytes, well formed: no overlong form,
  // no surrogate, nothing past U+10FFFF.
  bool ReadMultiByte() {
    const auto lead = static_cast<unsigned char>(*at_);
    int continuation = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuation = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuation = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end_ - at_ <= continuation) return false;
    for (int i = 1; i <= continuation; ++i) {
      const auto c = static_cast<unsigned char>(at_[i]);
      if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return false;
    }
    text_.append(at_, static_cast<std::size_t>(continuation + 1));
    at_ += continuation + 1;
    return true;
  }

  const char* at_;
  const char* end_;
  Handler& handler_;
  std::vector<char> open_;  // '{' or '[' per open container
  bool first_ = false;      // the innermost container has no element yet
  std::string text_;        // the last string or key
};

}  // namespace engine
