/*
 * Carries a message's name, type and body, moved in at construction. The accessors return
 * references into the object, so copy whatever must outlive the message.
 */
#pragma once

#include <string>

#include "host/boot/IMessageLua.h"

namespace Corvane {

class Message final : public IMessageLua {
 public:
  Message(std::string name, engine::Value body = {}, std::string type = {})
      : m_name(std::move(name)), m_type(std::move(type)), m_body(std::move(body)) {}

  const std::string& Name() const override { return m_name; }
  const std::string& Type() const override { return m_type; }
  const engine::Value& Body() const override { return m_body; }

 private:
  std::string m_name;
  std::string m_type;
  engine::Value m_body;
};

}  // namespace Corvane
