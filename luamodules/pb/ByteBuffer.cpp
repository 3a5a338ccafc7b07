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

const char* SkipValue(const char* p, const char* end, uint32_t wire, uint32_t number, int depth) {
  uint64_t v = 0;
  switch (wire) {
    case kWireVarint: {
      const size_t n = ReadVarint(p, end, &v);
      return n == 0 ? nullptr : p + n;
    }
    case kWireFixed64:
      return end - p < 8 ? nullptr : p + 8;
    case kWireFixed32:
      return end - p < 4 ? nullptr : p + 4;
    case kWireBytes: {
      const size_t n = ReadVarint(p, end, &v);
      if (n == 0 || v > uint64_t(end - p - n)) return nullptr;
      return p + n + v;
    }
    case kWireGroupStart: {
      if (depth > 100) return nullptr;
      while (p < end) {
        const size_t n = ReadVarint(p, end, &v);
        if (n == 0 || v > UINT32_MAX) return nullptr;
        p += n;
        const uint32_t innerWire = uint32_t(v & 7);
        const uint32_t innerNumber = uint32_t(v >> 3);
        if (innerWire == kWireGroupEnd) return innerNumber == number ? p : nullptr;
        p = SkipValue(p, end, innerWire, innerNumber, depth + 1);
        if (p == nullptr) return nullptr;
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace corvane::luapb
