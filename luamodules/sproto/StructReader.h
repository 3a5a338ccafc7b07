#pragma once

// Walks the records of one encoded struct: a u16 record count, that many u16
// records, then a u32-length data block for each record that has no inline
// value. Plain data only, so it may live on a stack that Lua errors unwind.

#include <cstddef>
#include <cstdint>

namespace corvane::sproto {

struct WireRecord {
  std::int64_t tag = 0;
  bool hasData = false;
  int value = 0;  // inline value (0..32766) when !hasData
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

std::uint16_t ReadU16(const std::uint8_t* p);
std::uint32_t ReadU32(const std::uint8_t* p);

class StructReader {
 public:
  // Reads the header and checks the record area fits; false when truncated.
  bool Open(const std::uint8_t* data, std::size_t size);

  // The next field record (skip records are folded into the tag). Returns
  // false at the end and on malformed input; failed() tells them apart.
  bool Next(WireRecord& out);

  bool failed() const { return failed_; }
  // Bytes of the input used so far; after the last record, the struct's size.
  std::size_t consumed() const { return dataPos_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t recordPos_ = 0;
  std::size_t recordsLeft_ = 0;
  std::size_t dataPos_ = 0;
  std::int64_t tag_ = -1;
  bool failed_ = false;
};

}  // namespace corvane::sproto
