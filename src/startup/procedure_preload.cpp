#include "startup/procedure_preload.h"

#include "game/game.h"
#include "framework/procedure/fsm.h"
#include "framework/log/log.h"
#include "script/lua_component.h"
#include "startup/procedure_lua.h"

namespace Ruvo {

void ProcedurePreload::OnEnter(ruvo::framework::Fsm& /*owner*/) {
  auto* lua = Game::Lua();
  if (lua == nullptr) {
    ruvo::framework::Log::Error("Script service is missing, the scripts are not started.");
    return;
  }
  lua->Initialize();
}

void ProcedurePreload::OnUpdate(ruvo::framework::Fsm& owner, float /*elapseSeconds*/,
                                float /*realElapseSeconds*/) {
  ChangeState<ProcedureLua>(owner);
}

}  // namespace Ruvo
