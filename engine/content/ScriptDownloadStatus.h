#pragma once

#include "engine/content/DownloadStatus.h"
#include "engine/core/Object.h"
#include "engine/reflect/Converter.h"

namespace engine {

// A download status as scripts see it (Engine.DownloadStatus): a snapshot
// taken when it crossed, since the record itself is a plain value.
class ScriptDownloadStatus : public Object {
  ENGINE_OBJECT(ScriptDownloadStatus, Object)

 public:
  explicit ScriptDownloadStatus(DownloadStatus status) : status_(status) {}

  const DownloadStatus& status() const noexcept { return status_; }

 private:
  DownloadStatus status_;
};

// Statuses travel as a fresh snapshot object; nil reads as the empty status.
template <>
struct Converter<DownloadStatus> {
  using Storage = Object*;
  static ValueType Type() { return ValueType::ObjectOf(ScriptDownloadStatus::StaticTypeId()); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadObject(i, ScriptDownloadStatus::StaticTypeId(), s); }
  static DownloadStatus Pass(Storage& s) {
    return IsAlive(s) ? static_cast<ScriptDownloadStatus*>(s)->status() : DownloadStatus{};
  }
  static void Write(ResultWriter& out, const DownloadStatus& v) {
    out.WriteHeldObject(MakeRef<ScriptDownloadStatus>(v).get());
  }
};

}  // namespace engine
