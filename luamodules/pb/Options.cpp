/*
 * Translates option names into changes of the Options fields through a static table searched from
 * top to bottom.
 */
#include "luamodules/pb/Options.h"

#include <cstring>

namespace corvane::luapb {

// Each entry writes one field, so switches for the same field override each other and the last
// call wins: `no_default_values` followed by `use_default_values` leaves `defaults` at kUse.
bool Options::Set(const char* name) {
  struct Switch {
    const char* name;
    void (*apply)(Options&);
  };
  // The lambdas capture nothing, which lets them convert to plain function pointers; the target
  // therefore has to come in as a parameter.
  static const Switch kSwitches[] = {
      {"enum_as_name", [](Options& o) { o.enumAsName = true; }},
      {"enum_as_value", [](Options& o) { o.enumAsName = false; }},
      {"int64_as_number", [](Options& o) { o.int64 = Int64Mode::kNumber; }},
      {"int64_as_string", [](Options& o) { o.int64 = Int64Mode::kString; }},
      {"int64_as_hexstring", [](Options& o) { o.int64 = Int64Mode::kHexString; }},
      {"auto_default_values", [](Options& o) { o.defaults = DefaultMode::kAuto; }},
      {"no_default_values", [](Options& o) { o.defaults = DefaultMode::kNone; }},
      {"use_default_values", [](Options& o) { o.defaults = DefaultMode::kUse; }},
      {"use_default_metatable", [](Options& o) { o.defaults = DefaultMode::kMetatable; }},
      {"encode_default_values", [](Options& o) { o.encodeDefaults = true; }},
      {"no_encode_default_values", [](Options& o) { o.encodeDefaults = false; }},
      {"decode_default_array", [](Options& o) { o.decodeDefaultArray = true; }},
      {"no_decode_default_array", [](Options& o) { o.decodeDefaultArray = false; }},
      {"decode_default_message", [](Options& o) { o.decodeDefaultMessage = true; }},
      {"no_decode_default_message", [](Options& o) { o.decodeDefaultMessage = false; }},
      {"encode_order", [](Options& o) { o.encodeOrder = true; }},
      {"no_encode_order", [](Options& o) { o.encodeOrder = false; }},
      {"enable_hooks", [](Options& o) { o.hooks = true; }},
      {"disable_hooks", [](Options& o) { o.hooks = false; }},
      {"enable_enchooks", [](Options& o) { o.encodeHooks = true; }},
      {"disable_enchooks", [](Options& o) { o.encodeHooks = false; }},
  };
  for (const Switch& s : kSwitches) {
    // The match is exact and case-sensitive, and `name` must be a non-null, terminated string. An
    // unknown name leaves the options untouched.
    if (std::strcmp(s.name, name) == 0) {
      s.apply(*this);
      return true;
    }
  }
  return false;
}

}  // namespace corvane::luapb
