/*
 * Turns the serialized pair list into a lookup table and publishes the object as the current
 * directory. Refresh fills m_dict and order_ together through Add, which keeps their keys the
 * same, and lookups then read m_dict alone. OnDeath withdraws the object if it is still current.
 */
#include "host/fx/ShaderMapSO.h"

#include <stdexcept>

#include "engine/core/Debug.h"

ShaderMapSO::~ShaderMapSO() = default;

engine::Ref<ShaderMapSO>& ShaderMapSO::Current() {
  static engine::Ref<ShaderMapSO> current;
  return current;
}

ShaderMapSO* ShaderMapSO::instance() { return Current().get(); }

void ShaderMapSO::setInstance(ShaderMapSO* value) { Current() = value; }

// The reference points into m_dict, so a later Refresh invalidates it.
const std::string& ShaderMapSO::getShader(std::string_view name) const {
  const auto found = m_dict.find(std::string(name));
  if (found == m_dict.end()) throw std::out_of_range("ShaderMapSO: no shader named \"" + std::string(name) + "\"");
  return found->second;
}

void ShaderMapSO::Add(const std::string& key, const std::string& shader) {
  if (m_dict.emplace(key, shader).second) order_.push_back(key);
}

void ShaderMapSO::Refresh() {
  m_dict.clear();
  order_.clear();
  bool repeated = false;
  for (const engine::Ref<KeyValueShader>& pair : m_keyValueArr) {
    if (!pair) continue;
    if (m_dict.find(pair->key) == m_dict.end()) {
      Add(pair->key, pair->shader);
      continue;
    }
    // A repeated key still leaves a fallback entry to ask for.
    if (pair->key != "default") Add("default", std::string());
    repeated = true;
  }
  // The list is rewritten to match the table: a=X, a=Y becomes a=X plus an empty "default". This
  // waits until the loop above has finished iterating over the list.
  if (repeated) {
    m_keyValueArr.clear();
    for (const std::string& key : order_) m_keyValueArr.push_back(engine::MakeRef<KeyValueShader>(key, m_dict[key]));
  }
  for (const std::string& key : order_) engine::Debug::Log("ShaderMap:refresh key " + key + "value " + m_dict[key]);
  setInstance(this);
}

void ShaderMapSO::OnDeath() {
  m_keyValueArr.clear();
  if (Current().get() == this) Current() = nullptr;
}
