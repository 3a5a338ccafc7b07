/*
 * Grows a malloc'd array by doubling and writes raw bytes, varints and little-endian integers into
 * it. Room is reserved before data or size is touched, so a failed call leaves the contents as
 * they were. Growth can move the array, so pointers into data do not outlive an append.
 */
#include "luamodules/pb/ByteBuffer.h"

#include <cstdlib>
#include <cstring>

#include "luamodules/pb/Wire.h"

namespace corvane::luapb {

void ByteBuffer::Free() {
  std::free(data);
  Init();
}

bool ByteBuffer::Reserve(size_t extra) {
  if (extra <= capacity - size) return true;
  // Capping the total at half of SIZE_MAX keeps the doubling below from wrapping. With size 60,
  // capacity 64 and extra 10, only 4 bytes are free, so wanted becomes 128.
  if (extra > SIZE_MAX / 2 - size) return false;
  size_t wanted = capacity < 64 ? 64 : capacity;
  while (wanted - size < extra) wanted *= 2;
  char* grown = static_cast<char*>(std::realloc(data, wanted));
  if (grown == nullptr) return false;
  data = grown;
  capacity = wanted;
  return true;
}

bool ByteBuffer::Append(const void* bytes, size_t count) {
  if (count == 0) return true;
  if (!Reserve(count)) return false;
  std::memcpy(data + size, bytes, count);
  size += count;
  return true;
}

bool ByteBuffer::AppendByte(uint8_t byte) {
  if (!Reserve(1)) return false;
  data[size++] = char(byte);
  return true;
}

bool ByteBuffer::AppendVarint(uint64_t value) {
  if (!Reserve(10)) return false;
  size = size_t(WriteVarint(data + size, value) - data);
  return true;
}

bool ByteBuffer::AppendFixed32(uint32_t value) {
  if (!Reserve(4)) return false;
  WriteLE32(data + size, value);
  size += 4;
  return true;
}

bool ByteBuffer::AppendFixed64(uint64_t value) {
  if (!Reserve(8)) return false;
  WriteLE64(data + size, value);
  size += 8;
  return true;
}

bool ByteBuffer::InsertVarint(size_t offset, uint64_t value) {
  const size_t n = VarintSize(value);
  if (offset > size || !Reserve(n)) return false;
  std::memmove(data + offset + n, data + offset, size - offset);
  WriteVarint(data + offset, value);
  size += n;
  return true;
}

}  // namespace corvane::luapb
