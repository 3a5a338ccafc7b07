/*
 * Shows a file dialog through one replaceable backend and checks and completes its answer. Both
 * public dialogs run Show, which differs between them just in the name used in warnings, so one
 * backend serves both. Callers must set the buffer sizes in the record beforehand.
 */
#include "host/bridges/LocalDialog.h"

#include <string>

#include "engine/core/Debug.h"
#include "host/bridges/OpenFileName.h"

namespace Corvane {
namespace {

// A local static is built on first use, so a backend can be installed even during static
// initialisation. An empty function stands for "no dialog".
LocalDialog::Backend& Slot() {
  static LocalDialog::Backend backend;
  return backend;
}

// Runs the backend and fills the offsets as the dialog does; an answer that
// does not fit the buffers fails like a buffer too small.
bool Show(OpenFileName& ofn, const char* which) {
  if (!Slot()) {
    engine::Debug::LogWarning(std::string("LocalDialog.") + which + ": no file dialog on this platform; cancelled");
    return false;
  }
  if (!Slot()(ofn)) return false;
  // The >= leaves room for a closing zero: with maxFile 256 the longest accepted path has 255
  // chars.
  if (ofn.file.empty() || static_cast<int>(ofn.file.size()) >= ofn.maxFile) {
    engine::Debug::LogWarning(std::string("LocalDialog.") + which + ": the chosen path does not fit the file buffer");
    return false;
  }
  // For "C:\pics\a.png" the last slash is at 7, so the name starts at 8, the dot is at 9 and the
  // extension starts at 10. Without a slash the name starts at 0; without a dot the extension
  // offset is the length of the path.
  const std::size_t slash = ofn.file.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = ofn.file.find('.', nameStart);
  ofn.fileOffset = static_cast<int>(nameStart);
  ofn.fileExtension = dot == std::string::npos ? static_cast<int>(ofn.file.size()) : static_cast<int>(dot + 1);
  std::string title = ofn.file.substr(nameStart);
  // A name that does not fit leaves fileTitle as it was, and the dialog still succeeds.
  if (ofn.maxFileTitle > 0 && static_cast<int>(title.size()) < ofn.maxFileTitle) ofn.fileTitle = title;
  return true;
}

}  // namespace

bool LocalDialog::GetOpenFileName(OpenFileName& ofn) { return Show(ofn, "GetOpenFileName"); }
bool LocalDialog::GetSaveFileName(OpenFileName& ofn) { return Show(ofn, "GetSaveFileName"); }
void LocalDialog::SetBackend(Backend backend) { Slot() = std::move(backend); }

}  // namespace Corvane
