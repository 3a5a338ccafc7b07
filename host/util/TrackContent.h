#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace Core::Utils {

// One tracked event (a record held by TrackSO).
class TrackContent : public engine::Object {
  ENGINE_OBJECT(Core::Utils::TrackContent, engine::Object)

 public:
  TrackContent() = default;
  TrackContent(std::int32_t userId, std::string_view when, std::string_view event)
      : user_id(userId), time(when), _event(event) {}

  std::int32_t user_id = 0;
  std::string time;
  std::string _event;
};

}  // namespace Core::Utils
