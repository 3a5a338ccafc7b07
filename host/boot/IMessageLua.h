#pragma once

#include <string>

#include "engine/reflect/Value.h"

namespace Corvane {

// One dispatched message as commands and views see it.
class IMessageLua {
 public:
  virtual ~IMessageLua() = default;
  virtual const std::string& Name() const = 0;
  virtual const std::string& Type() const = 0;
  virtual const engine::Value& Body() const = 0;
};

}  // namespace Corvane
