/*
 * Runs a native file dialog and copies the chosen file to one fixed place under the writable path,
 * then notifies Lua. OpenDirectory fills the shared request record, waits for the dialog's answer
 * and passes the chosen path to saveResponseData. A failed copy throws, so the Lua notification is
 * sent only after a finished copy.
 */
#include "host/bridges/ChoosePicture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "host/luaservices/Util.h"
#include "host/bridges/LocalDialog.h"

namespace Corvane {
namespace {

// The writable path: persistent data path + "/".
std::string WritablePath() { return engine::Application::persistentDataPath() + "/"; }

// Explorer-style, file must exist, path must exist, keep the current directory.
constexpr int kDialogFlags = 0x00080000 | 0x00001000 | 0x00000800 | 0x00000008;
// 524288 + 4096 + 2048 + 8 = 530440.
static_assert(kDialogFlags == 530440);

}  // namespace

ChoosePicture::ChoosePicture() : openFileName(engine::MakeRef<OpenFileName>()) {}

ChoosePicture* ChoosePicture::getInstance() {
  if (instance == nullptr) instance = engine::MakeRef<ChoosePicture>();
  // The static reference keeps ownership; callers get a plain pointer and should not hold it
  // across ResetInstance.
  return instance.get();
}

void ChoosePicture::ResetInstance() { instance = nullptr; }

void ChoosePicture::OpenDirectory() {
  OpenFileName& ofn = *openFileName;
  ofn.structSize = static_cast<int>(sizeof(OpenFileName));
  // The zero is appended as a character because a literal containing it would end there when
  // converted to a string.
  ofn.filter = std::string("文件(*.png;*.jpg)") + '\0' + "*.png;*.jpg";
  // The record is reused between calls, so the last answer must be cleared or it would be the next
  // initial name.
  ofn.file.clear();
  ofn.maxFile = 256;
  ofn.fileTitle.clear();
  ofn.maxFileTitle = 64;
  ofn.initialDir = WritablePath() + kPictureName;
  ofn.title = "选择文件";
  ofn.flags = kDialogFlags;
  if (!LocalDialog::GetSaveFileName(ofn)) return;
  saveResponseData(ofn.file, WritablePath() + kPictureName);
  Util::CallMethod("filefunc", "uploadSuccess", {});
}

int ChoosePicture::saveResponseData(std::string_view fileName, std::string_view savePath) {
  const std::filesystem::path from{std::string(fileName)};
  const std::filesystem::path to{std::string(savePath)};
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    throw std::filesystem::filesystem_error("ChoosePicture.saveResponseData: cannot read the file", from,
                                            std::make_error_code(std::errc::no_such_file_or_directory));
  }
  // The source is read completely before the target is removed, so picking the current target file
  // itself still works.
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A bare file name has no parent, and there is then no folder to make.
  if (to.has_parent_path()) std::filesystem::create_directories(to.parent_path());
  std::filesystem::remove(to);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::filesystem::filesystem_error("ChoosePicture.saveResponseData: cannot write the file", to,
                                            std::make_error_code(std::errc::io_error));
  }
  return 0;
}

}  // namespace Corvane
