#pragma once

#include <functional>

namespace Corvane {

class OpenFileName;

// The common file dialogs (GetOpenFileName and GetSaveFileName of
// "Comdlg32.dll" on Windows). Elsewhere no dialog exists: a backend may be
// installed (tests, a windowed runner); without one every dialog answers
// "cancelled" with a warning. A backend fills ofn.file (and fileTitle) and
// answers true on confirmation.
class LocalDialog {
 public:
  using Backend = std::function<bool(OpenFileName& ofn)>;

  LocalDialog() = delete;

  static bool GetOpenFileName(OpenFileName& ofn);
  static bool GetSaveFileName(OpenFileName& ofn);

  // Empty: back to no dialog.
  static void SetBackend(Backend backend);
};

}  // namespace Corvane
