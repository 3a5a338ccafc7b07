// Feeds random text to the prop rule readers: the flat JSON form and the
// data asset document. A refused text is fine; a crash, a sanitizer report
// or a flat form that does not read back as itself is not.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/level/PropJsonFormat.h"
#include "host/level/PropSelectTypes.h"

namespace {

using Level::PropSelect::PropJsonFormat;
using Level::PropSelect::PropJsonObj;

void CheckFlatForm(std::string_view text) {
  PropJsonObj rules;
  std::string error;
  if (!PropJsonFormat::Read(text, "fuzz.json", rules, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return;
  }
  const std::string written = PropJsonFormat::Write(rules.m_options);
  PropJsonObj again;
  if (!PropJsonFormat::Read(written, "written.json", again, error)) std::abort();
  if (PropJsonFormat::Write(again.m_options) != written) std::abort();
}

void CheckDocument(std::string_view text) {
  std::string error;
  engine::DocumentLoader(engine::TypeRegistry::Global(), nullptr).LoadDataAsset("fuzz", text, &error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Debug::SetConsoleOutput(false);
  Level::PropSelect::EnsurePropSelectTypesRegistered();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckFlatForm(text);
  CheckDocument(text);
  engine::Runtime::Shutdown();
  return 0;
}
