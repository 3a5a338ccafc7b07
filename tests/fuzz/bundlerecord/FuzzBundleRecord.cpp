// Feeds random text to the bundle record "save_bundlename_path.json" through
// the text form its Read and Write use (the file around it is an atomic
// write, too slow to fuzz through). Besides crashes and sanitizer reports it
// checks what the record promises: a text that is no object reads as empty
// with a reason, a read record is written and read back as itself, and
// writing never fails on the names it holds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "host/assets/BundleRecord.h"

namespace {

using VeViruzirudo::BundleRecord;

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "bundle record: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Debug::SetConsoleOutput(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BundleRecord::Entries parsed;
  std::string problem;
  const bool ok = BundleRecord::Parse(text, parsed, problem);
  if (!ok && problem.empty()) Broken("a refusal without a reason");
  if (!ok && !parsed.empty()) Broken("a refused text left entries");

  // Every read record survives a write and a read unchanged.
  BundleRecord::Entries again;
  if (ok && (!BundleRecord::Parse(BundleRecord::Format(parsed), again, problem) || again != parsed)) {
    Broken("a written record reads back differently");
  }

  // The input's bytes as a name, UTF-8 or not: the record is still written
  // whole and the other entry kept.
  const std::string other = text == "kept" ? "other" : "kept";
  const BundleRecord::Entries odd{{text, "h"}, {other, "k"}};
  BundleRecord::Entries back;
  if (!BundleRecord::Parse(BundleRecord::Format(odd), back, problem)) Broken("a formatted record does not parse");
  if (back.size() != 2) Broken("a name was lost");
  if (back.count(other) != 1 || back.at(other) != "k") Broken("a stray name cost another entry");
  return 0;
}
