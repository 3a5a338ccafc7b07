#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Corvane {

class AppFacade;
class IView;
class LuaManager;

// Base of every manager and view: cached facade and Lua host.
class Base : public engine::Behaviour {
  ENGINE_OBJECT(Corvane::Base, engine::Behaviour)

 public:
  AppFacade& facade();
  // The Lua host; asks the registry again while it is not there yet. A
  // template only so that this library, below the Lua host's, needs nothing
  // of it: the cast is made where LuaManager is known.
  template <class Host = LuaManager>
  Host* luaManager() {
    engine::Component* host = luaManagerComponent(Host::StaticTypeId());
    return host != nullptr ? static_cast<Host*>(host) : nullptr;
  }

  void RegisterMessage(IView* view, const std::vector<std::string>& messages);
  void RemoveMessage(IView* view, const std::vector<std::string>& messages);

 private:
  // The cached Lua host when it is alive and of `hostType`, else nullptr.
  engine::Component* luaManagerComponent(engine::TypeId hostType);

  AppFacade* m_Facade = nullptr;
  // Held as a Component so this header needs no LuaManager.
  engine::Ref<engine::Component> m_LuaMgr;
};

}  // namespace Corvane
