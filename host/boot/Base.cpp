/*
 * Gives each manager or view its own cached path to the facade and the Lua host, and passes view
 * registrations to the shared Controller. The facade pointer is fetched once per object, while the
 * Lua host is checked for life on every call.
 */
#include "host/boot/Base.h"

#include "host/boot/AppFacade.h"
#include "host/boot/ManagerName.h"
#include "engine/core/Debug.h"

namespace Corvane {

AppFacade& Base::facade() {
  if (m_Facade == nullptr) m_Facade = &AppFacade::Instance();
  return *m_Facade;
}

engine::Component* Base::luaManagerComponent(engine::TypeId hostType) {
  if (!m_LuaMgr || !m_LuaMgr->IsAlive()) {
    m_LuaMgr = engine::Ref<engine::Component>(facade().GetManager<engine::Component>(ManagerName::Lua));
  }
  if (!m_LuaMgr) return nullptr;
  // luaManager() does an unchecked static_cast on the result, so another type must end here as
  // null.
  if (!engine::TypeIds::IsA(m_LuaMgr->GetTypeId(), hostType)) {
    engine::Debug::LogError("manager " + std::string(ManagerName::Lua) + " is of another type");
    return nullptr;
  }
  return m_LuaMgr.get();
}

void Base::RegisterMessage(IView* view, const std::vector<std::string>& messages) {
  Controller::Instance().RegisterViewCommand(view, messages);
}

void Base::RemoveMessage(IView* view, const std::vector<std::string>& messages) {
  Controller::Instance().RemoveViewCommand(view, messages);
}

}  // namespace Corvane
