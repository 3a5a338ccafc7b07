/*
 * Builds a zip archive in memory with libzip and hands back its bytes. Add() collects the entries,
 * and Finish() sorts them, writes them with constant metadata and reads the finished archive out
 * of the memory buffer. The same entries give the same bytes with a given libzip and zlib, which
 * lets callers name files by their hash.
 */
#include "tools/corvane-content/BundleWriter.h"

#include <zip.h>

#include <algorithm>

namespace corvane::content {

namespace {

// 1 January 2020, in the middle of the day so no time zone moves the date.
constexpr time_t kFixedTime = 1577880000;

}  // namespace

void BundleWriter::Add(std::string name, std::vector<std::uint8_t> bytes) {
  entries_.emplace_back(std::move(name), std::move(bytes));
}

bool BundleWriter::Finish(std::vector<std::uint8_t>& out, std::string& error) {
  // The order of Add() calls must not reach the output. Names are expected to be unique, since
  // equal names have no fixed order here.
  std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zipError);
  zip_t* archive = target != nullptr ? zip_open_from_source(target, ZIP_TRUNCATE, &zipError) : nullptr;
  if (archive == nullptr) {
    error = std::string("zip: ") + zip_error_strerror(&zipError);
    zip_error_fini(&zipError);
    if (target != nullptr) zip_source_free(target);
    return false;
  }
  // zip_close() gives up the archive's reference to the buffer. This extra one keeps it alive for
  // reading, and every exit below has to free it.
  zip_source_keep(target);
  for (const auto& [name, bytes] : entries_) {
    // libzip does not copy the bytes and reads them only in zip_close(), so entries_ must stay
    // unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = source != nullptr ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      error = "zip: " + name + ": " + zip_strerror(archive);
      // The archive takes over the source only when the add succeeds, so on failure it is still
      // ours to free.
      if (source != nullptr) zip_source_free(source);
      zip_discard(archive);
      zip_source_free(target);
      return false;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(archive, i, kFixedTime, 0);
    // The upper 16 bits hold the Unix mode: a regular file with permissions 644.
    zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16);
  }
  if (zip_close(archive) != 0) {
    error = std::string("zip: ") + zip_strerror(archive);
    // A failed close leaves the archive open, so it is discarded explicitly.
    zip_discard(archive);
    zip_source_free(target);
    return false;
  }
  out.clear();
  zip_stat_t stat;
  if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
    out.resize(static_cast<std::size_t>(stat.size));
    const zip_int64_t read = out.empty() ? 0 : zip_source_read(target, out.data(), out.size());
    zip_source_close(target);
    // A short read is treated as a failure: clearing the output leads to the error below instead
    // of a truncated zip.
    if (read != static_cast<zip_int64_t>(out.size())) out.clear();
  }
  zip_source_free(target);
  if (out.empty()) {
    error = "zip: cannot read the written archive";
    return false;
  }
  return true;
}

}  // namespace corvane::content
