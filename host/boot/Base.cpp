/*
 * Gives managers and views lazy access to the facade and the Lua host, and passes view
 * subscriptions straight to the controller.
 */
#include "host/boot/Base.h"

#include "host/boot/AppFacade.h"
#include "host/boot/ManagerName.h"
#include "host/luahost/LuaManager.h"

namespace Corvane {

AppFacade& Base::facade() {
  if (m_Facade == nullptr) m_Facade = &AppFacade::Instance();
  return *m_Facade;
}

LuaManager* Base::luaManager() {
  // A Ref can be set while its component is already destroyed, so both are tested; a failed lookup
  // stays empty and is repeated next call.
  if (!m_LuaMgr || !m_LuaMgr->IsAlive()) {
    m_LuaMgr = engine::Ref<engine::Component>(facade().GetManager<LuaManager>(ManagerName::Lua));
  }
  return m_LuaMgr ? static_cast<LuaManager*>(m_LuaMgr.get()) : nullptr;
}

void Base::RegisterMessage(IView* view, const std::vector<std::string>& messages) {
  Controller::Instance().RegisterViewCommand(view, messages);
}

void Base::RemoveMessage(IView* view, const std::vector<std::string>& messages) {
  Controller::Instance().RemoveViewCommand(view, messages);
}

}  // namespace Corvane
