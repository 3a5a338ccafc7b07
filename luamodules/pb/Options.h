#pragma once

// Switches set with pb.option; they belong to a pb state.

namespace corvane::luapb {

enum class Int64Mode { kNumber, kString, kHexString };
enum class DefaultMode { kAuto, kNone, kUse, kMetatable };

struct Options {
  bool enumAsName = true;
  Int64Mode int64 = Int64Mode::kNumber;
  DefaultMode defaults = DefaultMode::kAuto;
  bool encodeDefaults = false;
  bool decodeDefaultArray = false;
  bool decodeDefaultMessage = false;
  bool encodeOrder = false;
  bool hooks = false;
  bool encodeHooks = false;

  // Applies a named switch; false when the name is unknown.
  bool Set(const char* name);
};

}  // namespace corvane::luapb
