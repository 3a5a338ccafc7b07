#pragma once

#include "engine/core/Object.h"
#include "engine/web/WebForm.h"

namespace engine {

// A form as scripts see it (Engine.WebForm): WebForm is a value, so scripts
// build one inside this object and hand it to WebRequest.Post.
class ScriptWebForm : public Object {
  ENGINE_OBJECT(ScriptWebForm, Object)

 public:
  ScriptWebForm() = default;

  WebForm& form() noexcept { return form_; }
  const WebForm& form() const noexcept { return form_; }

 private:
  WebForm form_;
};

}  // namespace engine
