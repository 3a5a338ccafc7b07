#include "engine/web/DownloadHandlerFile.h"

#include <system_error>

namespace engine {

DownloadHandlerFile::DownloadHandlerFile(std::filesystem::path path) : path_(std::move(path)) {}

DownloadHandlerFile::~DownloadHandlerFile() { CloseAndRemove(); }

std::filesystem::path DownloadHandlerFile::temporaryPath() const {
  std::filesystem::path temp = path_;
  temp += ".download";
  return temp;
}

bool DownloadHandlerFile::OnResponseStart(const Response& response) {
  CloseAndRemove();
  written_ = 0;
  // An error body is the server's message, not the file.
  discard_ = response.isError;
  if (discard_) return true;
  // Only a 2xx answer (or a local file) is content; a redirect that was not
  // followed is not the file either.
  if (response.code != 0 && (response.code < 200 || response.code >= 300)) {
    discard_ = true;
    return Fail("Unexpected status " + std::to_string(response.code) + " for " + path_.string());
  }
  return writer_.Open(temporaryPath(), false) || Fail(writer_.error());
}

bool DownloadHandlerFile::OnData(std::span<const std::uint8_t> bytes) {
  if (discard_) return true;
  if (!writer_.isOpen()) return Fail("Cannot write " + temporaryPath().string());
  if (!writer_.Write(bytes)) return Fail(writer_.error());
  written_ += bytes.size();
  return true;
}

bool DownloadHandlerFile::OnComplete(bool transferOk) {
  if (!transferOk || discard_ || !error().empty()) {
    CloseAndRemove();
    return error().empty();
  }
  // An empty body never opened the file; it still is a (empty) file.
  if (!writer_.isOpen() && !writer_.Open(temporaryPath(), false)) return Fail(writer_.error());
  if (!writer_.Close(syncToDisk_)) {
    const std::string why = writer_.error();
    CloseAndRemove();
    return Fail(why);
  }
  std::error_code ec;
  std::filesystem::rename(temporaryPath(), path_, ec);
  if (ec) {
    CloseAndRemove();
    return Fail("Cannot move the download to " + path_.string() + ": " + ec.message());
  }
  return true;
}

void DownloadHandlerFile::CloseAndRemove() {
  writer_.Discard();
  std::error_code ec;
  std::filesystem::remove(temporaryPath(), ec);
}

}  // namespace engine
