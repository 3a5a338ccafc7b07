#include "luamodules/sproto/ZeroPack.h"

#include <array>
#include <bit>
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

// Bit i set when byte i of the group is non-zero, for all 8 bytes at once:
// each byte's bits are folded into its lowest bit, then the eight low bits
// are gathered into the top byte by one multiplication (no carries reach it).
std::uint8_t NonZeroBits(const std::uint8_t* group) {
  std::uint64_t x = 0;
  std::memcpy(&x, group, kGroup);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  x |= x >> 4;
  x |= x >> 2;
  x |= x >> 1;
  x &= 0x0101010101010101ULL;
  return static_cast<std::uint8_t>((x * 0x0102040810204080ULL) >> 56);
}

// Non-zero bytes per tag; std::popcount would be a libgcc call on the
// baseline x86-64 target.
constexpr std::array<std::uint8_t, 256> kPresentCount = [] {
  std::array<std::uint8_t, 256> counts{};
  for (unsigned tag = 0; tag < 256; ++tag) counts[tag] = static_cast<std::uint8_t>(std::popcount(tag));
  return counts;
}();

// For each tag, where each of the 8 output bytes comes from in the window of
// the next 8 input bytes, with index 8 standing for a zero byte.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kSourceIndex = [] {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (unsigned tag = 0; tag < 256; ++tag) {
    std::uint8_t next = 0;
    for (unsigned b = 0; b < 8; ++b) table[tag][b] = (tag >> b) & 1 ? next++ : 8;
  }
  return table;
}();

// Walks the groups, reading full groups in place and only the final partial
// one through a zero-padded copy.
class GroupCursor {
 public:
  GroupCursor(const std::uint8_t* in, std::size_t size)
      : in_(in), size_(size), groups_((size + kGroup - 1) / kGroup) {}

  std::size_t groups() const { return groups_; }

  const std::uint8_t* Group(std::size_t index) {
    if ((index + 1) * kGroup <= size_) return in_ + index * kGroup;
    LoadGroup(in_, size_, index, last_);
    return last_;
  }

 private:
  const std::uint8_t* in_;
  std::size_t size_;
  std::size_t groups_;
  std::uint8_t last_[kGroup] = {};
};

}  // namespace

std::size_t ZeroPack::PackBound(std::size_t size) {
  const std::size_t groups = (size + kGroup - 1) / kGroup;
  // Every group costs at most 8 bytes except in runs (2 bytes per run of up to
  // 256 groups, a run starting at worst every other group) and a lone group.
  // Pack may also write one byte past its result.
  return groups * kGroup + 2 * (groups / 2 + 1) + 2;
}

std::size_t ZeroPack::Pack(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  GroupCursor cursor(in, size);
  const std::size_t groups = cursor.groups();
  std::size_t written = 0;
  std::size_t i = 0;
  while (i < groups) {
    const std::uint8_t* group = cursor.Group(i);
    const std::uint8_t bits = NonZeroBits(group);
    if (bits == 0xFF) {
      std::size_t end = i + 1;
      while (end < groups && end - i < kMaxRunGroups &&
             kPresentCount[NonZeroBits(cursor.Group(end))] >= kRunJoinNonZero) {
        ++end;
      }
      out[written++] = 0xFF;
      out[written++] = static_cast<std::uint8_t>(end - i - 1);
      for (std::size_t g = i; g < end; ++g) {
        std::memcpy(out + written, cursor.Group(g), kGroup);
        written += kGroup;
      }
      i = end;
      continue;
    }
    out[written++] = bits;
    // Every byte is stored and the position moves past the non-zero ones
    // only; a normal group has at most 7 of them, so this stays in bounds.
#pragma GCC unroll 8
    for (std::size_t b = 0; b < kGroup; ++b) {
      out[written] = group[b];
      written += (bits >> b) & 1;
    }
    ++i;
  }
  return written;
}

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
    const std::size_t present = kPresentCount[tag];
    if (size - pos < present) return false;
    pos += present;
    total += kGroup;
  }
  outSize = total;
  return true;
}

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
    if (tag == 0) {
      std::memset(out, 0, kGroup);
    } else if (size - pos >= kGroup) {
      // Branch-free and without a chain from byte to byte: every output byte
      // is picked from a window of the next 8 input bytes (inside the checked
      // stream) plus a zero.
      std::uint8_t window[kGroup + 1];
      std::memcpy(window, in + pos, kGroup);
      window[kGroup] = 0;
      const std::array<std::uint8_t, 8>& source = kSourceIndex[tag];
#pragma GCC unroll 8
      for (std::size_t b = 0; b < kGroup; ++b) out[b] = window[source[b]];
      pos += kPresentCount[tag];
    } else {
      for (std::size_t b = 0; b < kGroup; ++b) out[b] = (tag & (1u << b)) ? in[pos++] : 0;
    }
    out += kGroup;
  }
}

}  // namespace corvane::sproto
