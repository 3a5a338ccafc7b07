#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A content bundle opened for reading: a zip file (libzip) whose entries are
// the assets' files by path. Entries are read on demand; the file stays open
// while the bundle is loaded.
class ContentBundle : public Object {
  ENGINE_OBJECT(ContentBundle, Object)

 public:
  ~ContentBundle() override;

  // Null with the reason in `error` when the file is missing or not a zip.
  static Ref<ContentBundle> Open(const std::string& path, std::string& error);

  // A bundle held in memory (downloaded catalogs); `name` is for messages.
  static Ref<ContentBundle> OpenMemory(std::vector<std::uint8_t> bytes, const std::string& name, std::string& error);

  const std::string& path() const noexcept { return path_; }
  bool Contains(std::string_view entry) const;
  // False with the reason when the entry is missing or cannot be read.
  bool Read(std::string_view entry, std::vector<std::uint8_t>& out, std::string& error) const;
  bool ReadText(std::string_view entry, std::string& out, std::string& error) const;
  // Entry names in archive order.
  std::vector<std::string> EntryNames() const;

 private:
  ContentBundle() = default;
  std::string path_;
  void* archive_ = nullptr;  // zip_t*
  std::vector<std::uint8_t> memory_;  // backing bytes of OpenMemory
};

}  // namespace engine
