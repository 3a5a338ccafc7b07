/*
 * Reads, writes, copies, moves and deletes whole files, using POSIX calls for writing and the
 * standard library for the rest. Both write functions end in WriteAtomically, which fills a
 * temporary sibling, syncs it, renames it over the target and then syncs the folder. The read
 * functions share TryReadAllBytes. Move falls back on Copy when a plain rename cannot cross file
 * systems. The only state shared between calls is the counter that keeps temporary names apart.
 */
#include "engine/io/File.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/Debug.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

void Fail(std::string_view what, const fs::path& path, std::string_view reason) {
  std::string line = "File.";
  line += what;
  line += ": '" + path.string() + "': ";
  line += reason;
  Debug::LogError(line);
}

// Call this right after the failing call, since later library calls may overwrite errno.
std::string ErrnoText() { return std::strerror(errno); }

// write may accept fewer bytes than asked: if 4 of 10 are taken, the next round offers the
// remaining 6. A signal that interrupts the call before any data is written only causes a retry.
// Size 0 succeeds without a write, which is how empty files are made.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The name stays in the target's folder because rename works only within one file system. Process
// id and counter keep concurrent writers apart: "save/a.json" in process 41 first gives
// "save/.a.json.tmp-41-0".
fs::path TemporarySibling(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  return folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter.fetch_add(1)));
}

// Makes the rename itself durable.
void SyncFolder(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool WriteAtomically(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  const fs::path temporary = TemporarySibling(path);
  // O_EXCL makes the open fail if the name already exists, so another file is never overwritten
  // here.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    Fail("Write", path, "cannot create temporary file: " + ErrnoText());
    return false;
  }
  // The data must reach the disk before the rename; otherwise a power loss could leave the new
  // name on incomplete content.
  const bool ok = WriteFully(fd, data, size) && ::fsync(fd) == 0;
  // The text is taken before close, which may change errno.
  const std::string reason = ok ? std::string() : ErrnoText();
  const bool closed = ::close(fd) == 0;
  if (!ok || !closed) {
    ::unlink(temporary.c_str());
    Fail("Write", path, ok ? "close failed: " + ErrnoText() : reason);
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string renameError = ErrnoText();
    ::unlink(temporary.c_str());
    Fail("Write", path, "rename failed: " + renameError);
    return false;
  }
  SyncFolder(path);
  return true;
}

}  // namespace

bool File::TryReadAllBytes(const fs::path& path, std::vector<std::uint8_t>& out) {
  // Clearing first means that no failure path leaves stale bytes in out, which lets ReadAllBytes
  // ignore the result.
  out.clear();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    Fail("Read", path, "no such file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail("Read", path, "cannot open: " + ErrnoText());
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg answers -1 on failure; this check keeps that from being cast to a huge size.
  if (size < 0) {
    Fail("Read", path, "cannot tell its size");
    return false;
  }
  out.resize(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    out.clear();
    Fail("Read", path, "read failed");
    return false;
  }
  return true;
}

std::vector<std::uint8_t> File::ReadAllBytes(const fs::path& path) {
  std::vector<std::uint8_t> bytes;
  TryReadAllBytes(path, bytes);
  return bytes;
}

std::string File::ReadAllText(const fs::path& path) {
  std::vector<std::uint8_t> bytes;
  if (!TryReadAllBytes(path, bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

bool File::WriteAllBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  return WriteAtomically(path, bytes.data(), bytes.size());
}

bool File::WriteAllText(const fs::path& path, std::string_view text) {
  return WriteAtomically(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool File::Exists(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool File::Delete(const fs::path& path) {
  std::error_code ec;
  // The status is that of the link itself, so a link is removed rather than its target, and a
  // dangling link still counts as present.
  const auto status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return true;
  if (fs::is_directory(status)) {
    Fail("Delete", path, "is a folder");
    return false;
  }
  // remove answers false without an error when the file has vanished since the check, and that
  // counts as success.
  if (!fs::remove(path, ec) && ec) {
    Fail("Delete", path, ec.message());
    return false;
  }
  return true;
}

bool File::Copy(const fs::path& from, const fs::path& to, bool overwrite) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    Fail("Copy", from, "no such file");
    return false;
  }
  const auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  if (!fs::copy_file(from, to, options, ec)) {
    Fail("Copy", from, "to '" + to.string() + "': " + (ec ? ec.message() : "target exists"));
    return false;
  }
  return true;
}

bool File::Move(const fs::path& from, const fs::path& to, bool overwrite) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    Fail("Move", from, "no such file");
    return false;
  }
  // The check comes first because rename replaces an existing file without asking.
  if (!overwrite && fs::exists(to, ec)) {
    Fail("Move", from, "to '" + to.string() + "': target exists");
    return false;
  }
  fs::rename(from, to, ec);
  // Overwriting is allowed in the copy because the overwrite rule was already applied above. Copy
  // logs its own failure, so nothing is added here.
  if (ec == std::errc::cross_device_link) {
    // Another file system: copy, then remove the source.
    if (!Copy(from, to, true)) return false;
    // On success this also resets ec, so the cross-device error does not reach the check below. If
    // the source cannot be removed, Move fails although the target is already written.
    fs::remove(from, ec);
  }
  if (ec) {
    Fail("Move", from, "to '" + to.string() + "': " + ec.message());
    return false;
  }
  return true;
}

}  // namespace engine
