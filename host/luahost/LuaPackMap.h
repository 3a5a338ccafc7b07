#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane {

// A problem with one line of a pack map; `line` counts from 1 and includes
// the empty lines the reader skips, so it matches an editor's line number.
struct LuaPackLineProblem {
  std::size_t line = 0;
  std::string text;
};

// The text map of a script pack: one "name|offset|length" line per script.
// Lines end in CR LF; a text without any CR LF is split by LF. Empty lines
// and empty fields are skipped. Bad lines are kept as problems and the rest
// still parse, so one broken line does not hide the whole pack.
class LuaPackMap {
 public:
  struct Entry {
    std::string_view name;  // a view into the parsed text
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::size_t line = 0;
    std::uint64_t end() const noexcept { return std::uint64_t{offset} + length; }
  };

  // The views in the result point into `text`, which must outlive it.
  static LuaPackMap Parse(std::string_view text);

  const std::vector<Entry>& entries() const noexcept { return entries_; }
  const std::vector<LuaPackLineProblem>& problems() const noexcept { return problems_; }
  // True when no line gave an entry.
  bool empty() const noexcept { return entries_.empty(); }

 private:
  void ParseLine(std::string_view line, std::size_t number);

  std::vector<Entry> entries_;
  std::vector<LuaPackLineProblem> problems_;
};

}  // namespace Corvane
