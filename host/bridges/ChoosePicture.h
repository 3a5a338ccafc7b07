#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "host/bridges/OpenFileName.h"

namespace Corvane {

// Lets the player pick a picture file on desktop builds and copies it to
// the writable path as "MyIcon.png". A plain singleton (getInstance).
class ChoosePicture final : public engine::Object {
  ENGINE_OBJECT(ChoosePicture, engine::Object)

 public:
  static constexpr const char* kPictureName = "MyIcon.png";

  ChoosePicture();

  static ChoosePicture* getInstance();
  static void ResetInstance();

  // The save-file dialog; on confirmation copies the file and calls the Lua
  // function filefunc.uploadSuccess(); a cancelled dialog does nothing.
  void OpenDirectory();
  // Copies `fileName` to `savePath` (folders made, an old file replaced);
  // 0. Throws std::filesystem::filesystem_error when reading fails.
  static int saveResponseData(std::string_view fileName, std::string_view savePath);

  engine::Ref<OpenFileName> openFileName;

  inline static engine::Ref<ChoosePicture> instance;
};

}  // namespace Corvane
