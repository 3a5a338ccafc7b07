/*
 * Writes a download to a staging file and puts it in place after checking it. PrepareResume runs
 * before the request and loads kept bytes into the hasher; OnResponseStart then decides from the
 * status whether to append or start over, OnData writes and hashes each chunk, and OnComplete
 * closes the file and hands over to CheckAndRename. The part file, its meta file and the running
 * digest must describe the same bytes for a resume to be valid. keepPartOnFailure_ decides whether
 * a broken transfer leaves something to resume.
 */
#include "engine/web/StagedFileHandler.h"

#include <unistd.h>

#include <charconv>
#include <system_error>
#include <vector>

#include "engine/io/File.h"
#include "engine/web/StagedDownload.h"

namespace engine {
namespace {

// What the part file belongs to: a resume needs the same URL and expected hash, plus a validator
// for the server to compare.
struct Meta {
  std::string url;
  std::string validator;
  std::string expectedHash;
};

// Reads the "key=value" lines of WriteMeta. Unknown lines are skipped and a missing key stays
// empty; an empty validator later rules out a resume.
std::optional<Meta> ReadMeta(const std::filesystem::path& path) {
  if (!File::Exists(path)) return std::nullopt;
  const std::string text = File::ReadAllText(path);
  Meta meta;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    if (line.starts_with("url=")) meta.url = line.substr(4);
    if (line.starts_with("validator=")) meta.validator = line.substr(10);
    if (line.starts_with("hash=")) meta.expectedHash = line.substr(5);
    start = end + 1;
  }
  return meta;
}

// "bytes 100-199/200" -> 100 and 200 (total 0 when "*").
bool ParseContentRange(std::string_view text, std::uint64_t& first, std::uint64_t& total) {
  if (!text.starts_with("bytes ")) return false;
  text.remove_prefix(6);
  const auto dash = text.find('-');
  const auto slash = text.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return false;
  const auto head = text.substr(0, dash);
  if (std::from_chars(head.data(), head.data() + head.size(), first).ec != std::errc()) return false;
  const auto tail = text.substr(slash + 1);
  total = 0;
  // A total that does not parse leaves 0, which the caller reads as unknown.
  if (tail != "*") std::from_chars(tail.data(), tail.data() + tail.size(), total);
  return true;
}

}  // namespace

StagedFileHandler::StagedFileHandler(const StagedDownloadOptions& options)
    : destination_(options.destination),
      url_(options.url),
      expectedSize_(options.expectedSize),
      expectedHash_(options.hashAlgorithm == HashAlgorithm::None ? std::string() : options.expectedHash),
      hasher_(options.hashAlgorithm),
      allowResume_(options.allowResume),
      syncToDisk_(options.syncToDisk) {}

StagedFileHandler::~StagedFileHandler() { CloseFile(); }

std::uint64_t StagedFileHandler::PrepareResume(std::string& validator) {
  const auto part = StagedDownload::PartPath(destination_);
  std::error_code ec;
  const auto meta = ReadMeta(StagedDownload::MetaPath(destination_));
  const bool usable = allowResume_ && meta && meta->url == url_ && meta->expectedHash == expectedHash_ &&
                      !meta->validator.empty() && std::filesystem::is_regular_file(part, ec);
  const std::uint64_t size = usable ? std::filesystem::file_size(part, ec) : 0;
  if (!usable || ec || size == 0 || (expectedSize_ && size > *expectedSize_)) {
    RemoveStaging();
    return 0;
  }
  // The digest covers the whole file, so the kept bytes go in first.
  std::FILE* file = std::fopen(part.c_str(), "rb");
  if (file == nullptr) {
    RemoveStaging();
    return 0;
  }
  std::vector<std::uint8_t> buffer(1 << 20);
  std::uint64_t read = 0;
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file)) {
    hasher_.Update({buffer.data(), got});
    read += got;
  }
  std::fclose(file);
  // A short read leaves the digest without part of the file, so both are dropped and the download
  // starts fresh.
  if (read != size) {
    hasher_.Reset();
    RemoveStaging();
    return 0;
  }
  requestedOffset_ = size;
  validator = meta->validator;
  return size;
}

bool StagedFileHandler::FinishFromDisk() {
  // Counts the whole part as kept bytes, so fileBytes is the full size and OnComplete finds a
  // nonzero offset with no open file.
  offset_ = requestedOffset_;
  written_ = 0;
  return Complete(true);
}

bool StagedFileHandler::OpenPart(bool append) {
  CloseFile();
  const auto part = StagedDownload::PartPath(destination_);
  file_ = std::fopen(part.c_str(), append ? "ab" : "wb");
  return file_ != nullptr || Fail("Cannot create " + part.string());
}

bool StagedFileHandler::WriteMeta(const std::string& validator) {
  const std::string text = "url=" + url_ + "\nvalidator=" + validator + "\nhash=" + expectedHash_ + "\n";
  return File::WriteAllText(StagedDownload::MetaPath(destination_), text);
}

bool StagedFileHandler::OnResponseStart(const Response& response) {
  written_ = 0;
  if (response.isError) {
    discard_ = true;
    // A server fault may pass; a client error means this file is not
    // coming back as it was.
    keepPartOnFailure_ = response.code >= 500 && requestedOffset_ > 0;
    // A 503 to a resume request keeps the part for the next try; a 404 removes it.
    if (!keepPartOnFailure_) RemoveStaging();
    return true;
  }
  if (response.code != 0 && (response.code < 200 || response.code >= 300)) {
    RemoveStaging();
    return Fail("Unexpected status " + std::to_string(response.code) + " for " + url_);
  }
  if (response.code == 206) {
    std::uint64_t first = 0;
    std::uint64_t total = 0;
    // Appending is right only if the server continues at the exact offset asked for; another start
    // would leave a gap or an overlap.
    if (requestedOffset_ == 0 || !ParseContentRange(response.Header("Content-Range"), first, total) ||
        first != requestedOffset_) {
      RemoveStaging();
      return Fail("Unexpected partial response for " + url_);
    }
    offset_ = requestedOffset_;
    // For "bytes 100-199/200" the total is 200. With "*" it is the offset plus the body length,
    // here 100 + 100; without a length it stays 0, unknown.
    announcedTotal_ = total != 0 ? total
                      : response.contentLength >= 0 ? offset_ + static_cast<std::uint64_t>(response.contentLength)
                                                    : 0;
    keepPartOnFailure_ = true;
    if (!OpenPart(true)) return false;
  } else {
    // The whole file again (first attempt, or the validator did not match).
    offset_ = 0;
    // PrepareResume may have hashed the old part, which this response replaces.
    hasher_.Reset();
    announcedTotal_ = response.contentLength >= 0 ? static_cast<std::uint64_t>(response.contentLength) : 0;
    std::string validator = response.Header("ETag");
    if (validator.starts_with("W/")) validator.clear();  // weak tags cannot guard a range
    if (validator.empty()) validator = response.Header("Last-Modified");
    keepPartOnFailure_ = allowResume_ && !validator.empty();
    std::error_code ec;
    // The old validator goes before the part is emptied and the new one is written before body
    // bytes arrive, so a process killed in between does not leave new bytes beside an old
    // validator.
    std::filesystem::remove(StagedDownload::MetaPath(destination_), ec);
    if (!OpenPart(false)) return false;
    if (keepPartOnFailure_ && !WriteMeta(validator)) keepPartOnFailure_ = false;
  }
  if (expectedSize_ && announcedTotal_ != 0 && announcedTotal_ != *expectedSize_) {
    RemoveStaging();
    return Fail("Server announced " + std::to_string(announcedTotal_) + " bytes, expected " +
                std::to_string(*expectedSize_));
  }
  return true;
}

bool StagedFileHandler::OnData(std::span<const std::uint8_t> bytes) {
  if (discard_) return true;
  if (file_ == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    RemoveStaging();
    return Fail("Cannot write " + StagedDownload::PartPath(destination_).string());
  }
  hasher_.Update(bytes);
  written_ += bytes.size();
  // With 100 expected and 90 present, a chunk of 20 makes 110 and fails here instead of at the
  // end.
  if (expectedSize_ && fileBytes() > *expectedSize_) {
    RemoveStaging();
    return Fail("Received more than the expected " + std::to_string(*expectedSize_) + " bytes");
  }
  return true;
}

bool StagedFileHandler::OnComplete(bool transferOk) {
  if (!error().empty()) {
    RemoveStaging();
    return false;
  }
  if (!transferOk || discard_) {
    // Closing writes out the buffered bytes, so the next attempt can resume from the part's size
    // on disk.
    CloseFile();
    if (!keepPartOnFailure_) RemoveStaging();
    return true;
  }
  if (file_ == nullptr && offset_ == 0 && !OpenPart(false)) return false;  // empty body
  if (file_ != nullptr) {
    // fflush hands the buffer to the system first, because fsync covers only what has got there. A
    // failed close counts too, as late write errors can show up in it.
    const bool flushed = std::fflush(file_) == 0 && (!syncToDisk_ || ::fsync(fileno(file_)) == 0);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
      RemoveStaging();
      return Fail("Cannot write " + StagedDownload::PartPath(destination_).string());
    }
  }
  return CheckAndRename();
}

bool StagedFileHandler::CheckAndRename() {
  const auto part = StagedDownload::PartPath(destination_);
  const std::uint64_t size = fileBytes();
  if (expectedSize_ && size != *expectedSize_) {
    RemoveStaging();
    return Fail("Downloaded " + std::to_string(size) + " bytes, expected " + std::to_string(*expectedSize_));
  }
  if (!expectedHash_.empty()) {
    const std::string digest = hasher_.FinishHex();
    if (!StreamHasher::SameHex(digest, expectedHash_)) {
      RemoveStaging();
      return Fail("Hash mismatch: got " + digest + ", expected " + expectedHash_);
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, destination_, ec);
  if (ec) {
    RemoveStaging();
    return Fail("Cannot move the download to " + destination_.string() + ": " + ec.message());
  }
  // Removed after the rename: if the process dies in between, the lone meta file is discarded by
  // the next PrepareResume.
  std::filesystem::remove(StagedDownload::MetaPath(destination_), ec);
  return true;
}

void StagedFileHandler::CloseFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void StagedFileHandler::RemoveStaging() {
  CloseFile();
  // Clearing the flag stops a later OnComplete from treating the deleted part as something to
  // resume.
  keepPartOnFailure_ = false;
  StagedDownload::DiscardStaging(destination_);
}

}  // namespace engine
