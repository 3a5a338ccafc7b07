#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace Corvane {

// The host's mirror of the common file dialog's request record. Strings
// stand for the dialog's character buffers; the max* fields are their sizes
// in characters (the dialog fails when the answer does not fit). Pointer
// members of the native record are kept as opaque integers.
class OpenFileName final : public engine::Object {
  ENGINE_OBJECT(OpenFileName, engine::Object)

 public:
  OpenFileName() = default;

  int structSize = 0;
  std::uintptr_t dlgOwner = 0;
  std::uintptr_t instance = 0;
  std::string filter;  // pairs of description and pattern, each ended by a zero character
  std::string customFilter;
  int maxCustFilter = 0;
  int filterIndex = 0;
  std::string file;  // in: initial file name; out: the chosen path
  int maxFile = 0;
  std::string fileTitle;  // out: the chosen file's name
  int maxFileTitle = 0;
  std::string initialDir;
  std::string title;
  int flags = 0;
  int fileOffset = 0;     // out: where the name starts in `file`
  int fileExtension = 0;  // out: where the extension starts in `file`
  std::string defExt;
  std::uintptr_t custData = 0;
  std::uintptr_t hook = 0;
  std::string templateName;
  std::uintptr_t reservedPtr = 0;
  int reservedInt = 0;
};

}  // namespace Corvane
