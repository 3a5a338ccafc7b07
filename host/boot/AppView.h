#pragma once

#include <string>
#include <vector>

#include "host/boot/View.h"

namespace Corvane {

// The message view of the "GlobalGenerator" object: hears the four update
// messages and keeps the fixed help labels it shows. There is no UI layer
// yet, so it records what it would draw.
class AppView : public View {
  ENGINE_OBJECT(Corvane::AppView, Corvane::View)

 public:
  void Awake() override;
  void OnDestroy() override;
  void OnMessage(const IMessageLua& message) override;

  // The labels as they would be drawn this frame.
  const std::vector<std::string>& labels() const noexcept { return labels_; }
  // Names of the messages heard, in order.
  const std::vector<std::string>& heard() const noexcept { return heard_; }

  static const std::vector<std::string>& MessageList();

 private:
  std::vector<std::string> labels_;
  std::vector<std::string> heard_;
};

}  // namespace Corvane
