/*
 * Interface through which the controller delivers messages to subscribed views.
 */
#pragma once

namespace Corvane {

class IMessageLua;

class IView {
 public:
  virtual ~IView() = default;
  virtual void OnMessage(const IMessageLua& message) = 0;
};

}  // namespace Corvane
