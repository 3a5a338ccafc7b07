/*
 * Writes a response body to the staging file and turns it into the final file once it passes its
 * checks. PrepareResume runs before the request and decides which offset to ask for;
 * OnResponseStart then appends or starts over according to the status, OnData writes and counts,
 * and OnComplete closes, verifies and renames. offset_ plus written_ is the file's length as
 * received so far, and requestedOffset_ is what a partial response must match. Failures that rule
 * out a resume go through RemoveStaging, which stops the writer and the hasher before deleting.
 */
#include "engine/web/StagedFileHandler.h"

#include <charconv>
#include <system_error>
#include <vector>

#include "engine/io/File.h"
#include "engine/web/StagedDownload.h"

namespace engine {
namespace {

// What the kept bytes belong to. PrepareResume resumes only when url and hash equal those of the
// new download and the validator is not empty.
struct Meta {
  std::string url;
  std::string validator;
  std::string expectedHash;
};

// Reads the "key=value" lines that WriteMeta writes. Unknown lines are skipped and a missing key
// leaves its field empty, so a cut-off file without a validator is refused by PrepareResume. A
// last line without a newline still counts.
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
  // A total that does not parse leaves the 0 set above, meaning unknown, and the range is still
  // accepted.
  if (tail != "*") std::from_chars(tail.data(), tail.data() + tail.size(), total);
  return true;
}

}  // namespace

// The expected hash is dropped when the algorithm is None, so the other methods only test
// expectedHash_ for emptiness to know whether to hash.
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
  // A part longer than the expected size cannot be a start of the file: with 200 expected, 250
  // bytes are discarded. Exactly 200 is kept, and StagedDownload::Send then tries to finish
  // without a request.
  if (!usable || ec || size == 0 || (expectedSize_ && size > *expectedSize_)) {
    RemoveStaging();
    return 0;
  }
  // The digest covers the whole file: the worker starts on the kept bytes.
  if (!expectedHash_.empty()) {
    if (!hasher_.Start(part)) {
      RemoveStaging();
      return 0;
    }
    hasher_.Advance(size);
  }
  requestedOffset_ = size;
  validator = meta->validator;
  return size;
}

bool StagedFileHandler::FinishFromDisk() {
  // Counts the whole part as kept bytes. A nonzero offset_ also stops OnComplete from taking the
  // closed writer for an empty body and truncating the file.
  offset_ = requestedOffset_;
  written_ = 0;
  return Complete(true);
}

bool StagedFileHandler::OpenPart(bool append) {
  CloseFile();
  // Appending continues the kept bytes the hasher already reads; a fresh
  // file restarts it (stopped before the truncation).
  if (!append) hasher_.Stop();
  const auto part = StagedDownload::PartPath(destination_);
  if (!writer_.Open(part, append)) return Fail(writer_.error());
  if (!append && !expectedHash_.empty() && !hasher_.Start(part)) return Fail("Cannot read " + part.string());
  return true;
}

// The hash is stored along with the validator so that a later download expecting other content
// does not continue these bytes.
bool StagedFileHandler::WriteMeta(const std::string& validator) {
  const std::string text = "url=" + url_ + "\nvalidator=" + validator + "\nhash=" + expectedHash_ + "\n";
  return File::WriteAllText(StagedDownload::MetaPath(destination_), text);
}

bool StagedFileHandler::OnResponseStart(const Response& response) {
  written_ = 0;
  // The body of an error response is not file content; discard_ makes OnData swallow it. With 100
  // bytes kept, a 503 leaves them for a later attempt while a 404 deletes them.
  if (response.isError) {
    discard_ = true;
    // A server fault may pass; a client error means this file is not
    // coming back as it was.
    keepPartOnFailure_ = response.code >= 500 && requestedOffset_ > 0;
    if (!keepPartOnFailure_) RemoveStaging();
    return true;
  }
  // Code 0, a response without a status, passes and is handled below as a whole file. A 304, for
  // example, fails here.
  if (response.code != 0 && (response.code < 200 || response.code >= 300)) {
    RemoveStaging();
    return Fail("Unexpected status " + std::to_string(response.code) + " for " + url_);
  }
  if (response.code == 206) {
    std::uint64_t first = 0;
    std::uint64_t total = 0;
    // Appending is right only if the server starts exactly where the part ends. With 100 bytes
    // kept, a range starting at 90 or 110 would repeat or skip bytes.
    if (requestedOffset_ == 0 || !ParseContentRange(response.Header("Content-Range"), first, total) ||
        first != requestedOffset_) {
      RemoveStaging();
      return Fail("Unexpected partial response for " + url_);
    }
    offset_ = requestedOffset_;
    announcedTotal_ = total != 0 ? total
                      : response.contentLength >= 0 ? offset_ + static_cast<std::uint64_t>(response.contentLength)
                                                    : 0;
    keepPartOnFailure_ = true;
    if (!OpenPart(true)) return false;
  } else {
    // The whole file again (first attempt, or the validator did not match).
    offset_ = 0;
    announcedTotal_ = response.contentLength >= 0 ? static_cast<std::uint64_t>(response.contentLength) : 0;
    std::string validator = response.Header("ETag");
    if (validator.starts_with("W/")) validator.clear();  // weak tags cannot guard a range
    if (validator.empty()) validator = response.Header("Last-Modified");
    // Without a validator a later attempt could not prove the file unchanged, so a partial file
    // would be useless.
    keepPartOnFailure_ = allowResume_ && !validator.empty();
    std::error_code ec;
    // The old validator goes before the part is truncated and the new one is written after. A
    // process killed in between leaves no old validator next to new bytes.
    std::filesystem::remove(StagedDownload::MetaPath(destination_), ec);
    if (!OpenPart(false)) return false;
    if (keepPartOnFailure_ && !WriteMeta(validator)) keepPartOnFailure_ = false;
  }
  // Catches a wrong size before any body byte is written; an unknown total (0) is left to the
  // later checks.
  if (expectedSize_ && announcedTotal_ != 0 && announcedTotal_ != *expectedSize_) {
    RemoveStaging();
    return Fail("Server announced " + std::to_string(announcedTotal_) + " bytes, expected " +
                std::to_string(*expectedSize_));
  }
  return true;
}

bool StagedFileHandler::OnData(std::span<const std::uint8_t> bytes) {
  if (discard_) return true;
  if (!writer_.isOpen() || !writer_.Write(bytes)) {
    // Copied first, because RemoveStaging discards the writer that holds the message.
    const std::string why = writer_.error();
    RemoveStaging();
    return Fail(why.empty() ? "Cannot write " + StagedDownload::PartPath(destination_).string() : why);
  }
  hasher_.Advance(writer_.fileBytes());
  written_ += bytes.size();
  // Counts kept and new bytes: with 200 expected and 100 resumed, the 101st received byte ends the
  // transfer.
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
    // What did arrive is a true start of the file: keep it all for the resume.
    const bool kept = keepPartOnFailure_ && (!writer_.isOpen() || writer_.Close(syncToDisk_));
    if (!kept) RemoveStaging();
    return true;
  }
  if (!writer_.isOpen() && offset_ == 0 && !OpenPart(false)) return false;  // empty body
  // Closing comes before CheckAndRename, which measures the file on disk, so buffered bytes have
  // to be written by then.
  if (writer_.isOpen() && !writer_.Close(syncToDisk_)) {
    const std::string why = writer_.error();
    RemoveStaging();
    return Fail(why);
  }
  return CheckAndRename();
}

bool StagedFileHandler::CheckAndRename() {
  // What counts is the file as it is, not what we think we wrote.
  const auto part = StagedDownload::PartPath(destination_);
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(part, ec);
  if (ec) {
    RemoveStaging();
    return Fail("Cannot read " + part.string() + ": " + ec.message());
  }
  if (expectedSize_ && size != *expectedSize_) {
    RemoveStaging();
    return Fail("Downloaded " + std::to_string(size) + " bytes, expected " + std::to_string(*expectedSize_));
  }
  if (!CheckDigest(size)) return false;
  // Reached only after size and digest have passed, so the destination name never points at
  // unchecked bytes.
  std::filesystem::rename(part, destination_, ec);
  if (ec) {
    RemoveStaging();
    return Fail("Cannot move the download to " + destination_.string() + ": " + ec.message());
  }
  // Removed after the rename: a stop just before it leaves part and validator together, and the
  // next attempt can finish from disk. A failure to remove it is ignored, as the download is
  // already in place.
  std::filesystem::remove(StagedDownload::MetaPath(destination_), ec);
  return true;
}

bool StagedFileHandler::CheckDigest(std::uint64_t diskBytes) {
  if (expectedHash_.empty()) return true;
  std::uint64_t hashed = 0;
  const auto digest = hasher_.FinishHex(hashed);
  // The digest counts only if it covers the whole file: 150 bytes hashed of 200 on disk is a read
  // failure, not a mismatch.
  if (!digest || hashed != diskBytes) {
    RemoveStaging();
    return Fail("Cannot read " + StagedDownload::PartPath(destination_).string() + " back for its hash");
  }
  if (!StreamHasher::SameHex(*digest, expectedHash_)) {
    RemoveStaging();
    return Fail("Hash mismatch: got " + *digest + ", expected " + expectedHash_);
  }
  return true;
}

void StagedFileHandler::CloseFile() { writer_.Discard(); }

// Writer and hasher let go of the part before it is deleted. Clearing keepPartOnFailure_ keeps a
// later OnComplete from treating the part as kept.
void StagedFileHandler::RemoveStaging() {
  CloseFile();
  hasher_.Stop();
  keepPartOnFailure_ = false;
  StagedDownload::DiscardStaging(destination_);
}

}  // namespace engine
