#pragma once

// Wire bytes -> Lua table. Plain data only (see Encoder.h); malformed input
// ends in false with error() set, never in a read outside the input.

#include <cstddef>
#include <cstdint>

#include "luamodules/sproto/Schema.h"
#include "luamodules/sproto/StructReader.h"

struct lua_State;

namespace corvane::sproto {

class Decoder {
 public:
  explicit Decoder(lua_State* L) : L_(L) {}

  // Decodes `size` bytes as `type` into the table at stack index `table`;
  // `used` gets the bytes the struct occupies (trailing bytes are ignored).
  bool Decode(const Type& type, const std::uint8_t* data, std::size_t size, int table, std::size_t& used);

  const char* error() const { return error_; }

 private:
  bool DecodeStruct(const Type& type, const std::uint8_t* data, std::size_t size, int table,
                    std::size_t& used);
  // A struct inside a data block: it must fill the block exactly.
  bool DecodeNestedStruct(const Type& type, const std::uint8_t* data, std::size_t size, int table);
  bool PushScalar(const Field& field, const WireRecord& record);
  bool DecodeArray(const Field& field, const std::uint8_t* data, std::size_t size, int table);
  bool DecodeNumberArray(const Field& field, const std::uint8_t* data, std::size_t size, int table);
  bool DecodeStructElement(const Field& field, const std::uint8_t* data, std::size_t size, int table,
                           int position);

  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

  lua_State* L_;
  int depth_ = 0;
  char error_[256] = {};
};

}  // namespace corvane::sproto
