// Feeds random text to the bundle record "save_bundlename_path.json" the way
// the game meets it: read from the file under the writable path. Besides
// crashes and sanitizer reports it checks what the record promises: a text
// that is no object reads as empty, a read record is written and read back
// as itself, and writing never fails on the names it holds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/io/File.h"
#include "host/assets/BundleRecord.h"

namespace {

using VeViruzirudo::BundleRecord;

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "bundle record: %s\n", what);
  std::abort();
}

std::filesystem::path g_folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Debug::SetConsoleOutput(false);
  std::error_code ec;
  g_folder = std::filesystem::temp_directory_path(ec) / ("corvane-fuzz-bundle-record-" + std::to_string(::getpid()));
  std::filesystem::create_directories(g_folder, ec);
  engine::Application::setPersistentDataPath(g_folder.string());
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BundleRecord::Entries parsed;
  std::string problem;
  const bool ok = BundleRecord::Parse(text, parsed, problem);
  if (!ok && problem.empty()) Broken("a refusal without a reason");
  if (!ok && !parsed.empty()) Broken("a refused text left entries");

  if (!engine::File::WriteAllText(BundleRecord::Path(), text)) Broken("cannot write the fuzz file");
  const BundleRecord::Entries read = BundleRecord::Read();
  if (read != parsed) Broken("the file reads differently from its text");

  // Every read record survives a write and a read unchanged.
  if (!BundleRecord::Write(read)) Broken("writing a read record failed");
  if (BundleRecord::Read() != read) Broken("a written record reads back differently");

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
