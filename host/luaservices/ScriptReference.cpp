/*
 * Clears whichever script member does not match the chosen type before storing, and drops the text
 * asset on death.
 */
#include "host/luaservices/ScriptReference.h"

#include "engine/content/TextAsset.h"

namespace LuaBindHelp::Framework {

ScriptReference::ScriptReference() = default;
ScriptReference::~ScriptReference() = default;

void ScriptReference::OnBeforeSerialize() {
  if (type == ScriptReferenceType::Filename) {
    text = nullptr;
  } else {
    filename.clear();
  }
}

void ScriptReference::OnDeath() { text = nullptr; }

}  // namespace LuaBindHelp::Framework
