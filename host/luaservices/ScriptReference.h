#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "host/luaservices/ScriptReferenceType.h"

namespace engine {
class TextAsset;
}

namespace LuaBindHelp::Framework {

// The script a LuaBind belongs to: a text asset or a file name. A record.
class ScriptReference : public engine::Object {
  ENGINE_OBJECT(LuaBindHelp::Framework::ScriptReference, engine::Object)

 public:
  ScriptReference();
  ~ScriptReference() override;

  engine::Ref<engine::TextAsset> text;
  std::string filename;
  ScriptReferenceType type = ScriptReferenceType::TextAsset;

  // Before it is stored only the member matching `type` is kept.
  void OnBeforeSerialize();

 protected:
  void OnDeath() override;
};

}  // namespace LuaBindHelp::Framework
