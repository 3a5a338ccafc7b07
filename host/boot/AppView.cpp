/*
 * Subscribes to the update messages on waking and records the name of each one delivered, until it
 * is destroyed.
 */
#include "host/boot/AppView.h"

#include "host/boot/IMessageLua.h"
#include "host/boot/NotiConst.h"

namespace Corvane {

// One list serves both registration and removal, so the two cannot drift apart.
const std::vector<std::string>& AppView::MessageList() {
  static const std::vector<std::string> list = {NotiConst::UPDATE_MESSAGE, NotiConst::UPDATE_EXTRACT,
                                                NotiConst::UPDATE_DOWNLOAD, NotiConst::UPDATE_PROGRESS};
  return list;
}

void AppView::Awake() {
  labels_ = {"Corvane: host running", "Scripts: StreamingAssets/Lua (loose files) or the Lua cache"};
  RegisterMessage(this, MessageList());
}

// The controller keeps a raw pointer to this view, so it must be unregistered before the object
// goes away.
void AppView::OnDestroy() { RemoveMessage(this, MessageList()); }

void AppView::OnMessage(const IMessageLua& message) { heard_.push_back(message.Name()); }

}  // namespace Corvane
