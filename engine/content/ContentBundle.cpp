/*
 * Reads content out of zip archives through libzip, opened either from a path or from bytes the
 * object holds itself. Both open calls return a null reference and an error text on failure, so a
 * bundle that reaches a caller has an open archive behind it. The const lookups work on that one
 * handle, and the destructor closes it.
 */
#include "engine/content/ContentBundle.h"

#include <zip.h>

namespace engine {

ContentBundle::~ContentBundle() {
  // This runs before the members are destroyed, so memory_ is still there while libzip lets go of
  // an archive that reads from it.
  if (archive_ != nullptr) zip_discard(static_cast<zip_t*>(archive_));
}

Ref<ContentBundle> ContentBundle::Open(const std::string& path, std::string& error) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (archive == nullptr) {
    zip_error_t zipError;
    zip_error_init_with_code(&zipError, code);
    error = "bundle " + path + ": " + zip_error_strerror(&zipError);
    zip_error_fini(&zipError);
    return nullptr;
  }
  Ref<ContentBundle> bundle(new ContentBundle());
  bundle->path_ = path;
  bundle->archive_ = archive;
  return bundle;
}

Ref<ContentBundle> ContentBundle::OpenMemory(std::vector<std::uint8_t> bytes, const std::string& name,
                                             std::string& error) {
  Ref<ContentBundle> bundle(new ContentBundle());
  bundle->path_ = name;
  // The bytes move into the bundle before libzip gets their address. The 0 passed below as the
  // free flag leaves the buffer owned by memory_, which must not change while the archive is open.
  bundle->memory_ = std::move(bytes);
  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* source = zip_source_buffer_create(bundle->memory_.data(), bundle->memory_.size(), 0, &zipError);
  zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError) : nullptr;
  if (archive == nullptr) {
    error = "bundle " + name + ": " + zip_error_strerror(&zipError);
    // A successful open hands the source to the archive; after a failed one it still belongs to
    // this function.
    if (source != nullptr) zip_source_free(source);
    zip_error_fini(&zipError);
    return nullptr;
  }
  zip_error_fini(&zipError);
  bundle->archive_ = archive;
  return bundle;
}

bool ContentBundle::Contains(std::string_view entry) const {
  return zip_name_locate(static_cast<zip_t*>(archive_), std::string(entry).c_str(), 0) >= 0;
}

bool ContentBundle::Read(std::string_view entry, std::vector<std::uint8_t>& out, std::string& error) const {
  zip_t* archive = static_cast<zip_t*>(archive_);
  const std::string name(entry);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive, name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    error = "bundle " + path_ + ": no entry " + name;
    return false;
  }
  zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
  if (file == nullptr) {
    error = "bundle " + path_ + ": cannot open " + name + ": " + zip_strerror(archive);
    return false;
  }
  out.resize(static_cast<std::size_t>(stat.size));
  // For an empty entry data() may be null, so nothing is read and 0 == 0 counts as success. A
  // short read fails and leaves `out` empty.
  const zip_int64_t read = out.empty() ? 0 : zip_fread(file, out.data(), out.size());
  const bool ok = read == static_cast<zip_int64_t>(out.size());
  if (!ok) error = "bundle " + path_ + ": cannot read " + name + ": " + zip_file_strerror(file);
  zip_fclose(file);
  if (!ok) out.clear();
  return ok;
}

bool ContentBundle::ReadText(std::string_view entry, std::string& out, std::string& error) const {
  std::vector<std::uint8_t> bytes;
  if (!Read(entry, bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

std::vector<std::string> ContentBundle::EntryNames() const {
  zip_t* archive = static_cast<zip_t*>(archive_);
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    // An entry whose name libzip cannot give is skipped, so the list can be shorter than the
    // count.
    if (name != nullptr) names.emplace_back(name);
  }
  return names;
}

}  // namespace engine
