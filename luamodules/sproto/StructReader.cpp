/*
 * Decodes little-endian integers and steps through an encoded struct with two cursors, one over
 * the u16 records and one over the data blocks behind them. Open must succeed before Next is
 * called. Next advances both cursors in step and keeps dataPos_ within size_, so its subtractions
 * cannot wrap.
 */
#include "luamodules/sproto/StructReader.h"

namespace corvane::sproto {

std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool StructReader::Open(const std::uint8_t* data, std::size_t size) {
  data_ = data;
  size_ = size;
  tag_ = -1;
  // Set up front so an early return leaves the reader failed and Next yields nothing.
  failed_ = true;
  if (size < 2) return false;
  recordsLeft_ = ReadU16(data);
  recordPos_ = 2;
  dataPos_ = 2 + recordsLeft_ * 2;
  if (dataPos_ > size) return false;
  failed_ = false;
  return true;
}

bool StructReader::Next(WireRecord& out) {
  while (!failed_ && recordsLeft_ > 0) {
    const std::uint16_t v = ReadU16(data_ + recordPos_);
    recordPos_ += 2;
    --recordsLeft_;
    ++tag_;
    if (v & 1) {  // skip record: (v - 1) / 2 further tags are absent
      // The increment above covers one absent tag. With tag_ at -1, v = 3 moves it to 1, so the
      // next field has tag 2.
      tag_ += (v - 1) / 2;
      continue;
    }
    out.tag = tag_;
    if (v != 0) {
      out.hasData = false;
      // Inline values are stored as (value + 1) * 2, keeping 0 free to announce a data block: v =
      // 2 gives 0, v = 12 gives 5.
      out.value = v / 2 - 1;
      out.data = nullptr;
      out.size = 0;
      return true;
    }
    if (size_ - dataPos_ < 4) {
      failed_ = true;
      return false;
    }
    const std::uint32_t length = ReadU32(data_ + dataPos_);
    if (size_ - dataPos_ - 4 < length) {
      failed_ = true;
      return false;
    }
    out.hasData = true;
    out.value = 0;
    out.data = data_ + dataPos_ + 4;
    out.size = length;
    dataPos_ += 4 + static_cast<std::size_t>(length);
    return true;
  }
  return false;
}

}  // namespace corvane::sproto
