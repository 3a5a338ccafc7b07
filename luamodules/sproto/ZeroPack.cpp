/*
 * Compresses data rich in zero bytes, working on groups of 8. A group becomes a bitmap byte plus
 * its non-zero bytes, while a completely non-zero group opens a raw run marked 0xFF. Unpacking
 * takes two passes: UnpackedSize validates the stream and computes the output size, then Unpack
 * writes into a buffer of that size. Since the last group is padded, unpacked output is a multiple
 * of 8 bytes long and may end in extra zeros.
 */
#include "luamodules/sproto/ZeroPack.h"

#include <cstring>

namespace corvane::sproto {

namespace {

constexpr std::size_t kGroup = 8;
// The run length is stored minus one in a single byte, so 256 is the largest count that fits.
constexpr std::size_t kMaxRunGroups = 256;
// A group this dense costs no more copied raw than packed, so it extends a run.
constexpr int kRunJoinNonZero = 6;

// Copies group `index` into `group`, padding the final partial group with zeros.
void LoadGroup(const std::uint8_t* in, std::size_t size, std::size_t index, std::uint8_t* group) {
  const std::size_t offset = index * kGroup;
  const std::size_t n = size - offset < kGroup ? size - offset : kGroup;
  std::memcpy(group, in + offset, n);
  std::memset(group + n, 0, kGroup - n);
}

int CountNonZero(const std::uint8_t* group) {
  int n = 0;
  for (std::size_t i = 0; i < kGroup; ++i) n += group[i] != 0;
  return n;
}

}  // namespace

std::size_t ZeroPack::PackBound(std::size_t size) {
  const std::size_t groups = (size + kGroup - 1) / kGroup;
  // Every group costs at most 8 bytes except in runs (2 bytes per run of up to
  // 256 groups, a run starting at worst every other group) and a lone group.
  return groups * kGroup + 2 * (groups / 2 + 1) + 2;
}

std::size_t ZeroPack::Pack(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  const std::size_t groups = (size + kGroup - 1) / kGroup;
  std::uint8_t group[kGroup];
  std::size_t written = 0;
  std::size_t i = 0;
  while (i < groups) {
    LoadGroup(in, size, i, group);
    // Only a full group may start a run, because its bitmap would be 0xFF, the run marker. Groups
    // that reach the bitmap path have a zero byte, so their tag can never be mistaken for it.
    if (CountNonZero(group) == static_cast<int>(kGroup)) {
      std::size_t end = i + 1;
      std::uint8_t next[kGroup];
      while (end < groups && end - i < kMaxRunGroups) {
        LoadGroup(in, size, end, next);
        if (CountNonZero(next) < kRunJoinNonZero) break;
        ++end;
      }
      out[written++] = 0xFF;
      // A run of two groups is written as FF 01 followed by 16 raw bytes.
      out[written++] = static_cast<std::uint8_t>(end - i - 1);
      for (std::size_t g = i; g < end; ++g) {
        LoadGroup(in, size, g, out + written);
        written += kGroup;
      }
      i = end;
      continue;
    }
    std::uint8_t bits = 0;
    // Reserves the bitmap's place, since its value is known only after the bytes are scanned. The
    // group 5 0 0 0 0 7 0 0 sets bits 0 and 5 and becomes 21 05 07; an all-zero group becomes a
    // single 00.
    const std::size_t tagPos = written++;
    for (std::size_t b = 0; b < kGroup; ++b) {
      if (group[b] != 0) {
        bits = static_cast<std::uint8_t>(bits | (1u << b));
        out[written++] = group[b];
      }
    }
    out[tagPos] = bits;
    ++i;
  }
  return written;
}

// Walks the stream without writing and fails if it ends inside a run or before a byte promised by
// a bitmap. outSize is set only on success.
bool ZeroPack::UnpackedSize(const std::uint8_t* in, std::size_t size, std::size_t& outSize) {
  std::size_t pos = 0;
  std::size_t total = 0;
  while (pos < size) {
    const std::uint8_t tag = in[pos++];
    if (tag == 0xFF) {
      if (pos >= size) return false;
      const std::size_t length = (static_cast<std::size_t>(in[pos++]) + 1) * kGroup;
      if (size - pos < length) return false;
      pos += length;
      total += length;
      continue;
    }
    for (std::size_t b = 0; b < kGroup; ++b) {
      if (tag & (1u << b)) {
        if (pos >= size) return false;
        ++pos;
      }
    }
    total += kGroup;
  }
  outSize = total;
  return true;
}

// Expects a stream UnpackedSize has accepted and an output buffer of the size it reported.
void ZeroPack::Unpack(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  std::size_t pos = 0;
  while (pos < size) {
    const std::uint8_t tag = in[pos++];
    if (tag == 0xFF) {
      const std::size_t length = (static_cast<std::size_t>(in[pos++]) + 1) * kGroup;
      std::memcpy(out, in + pos, length);
      pos += length;
      out += length;
      continue;
    }
    for (std::size_t b = 0; b < kGroup; ++b) *out++ = (tag & (1u << b)) ? in[pos++] : 0;
  }
}

}  // namespace corvane::sproto
