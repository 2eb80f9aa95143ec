/*
 * Starts the scripts inside the enter call and moves on to ProcedureLua at the next update,
 * whether or not they started.
 */
#include "startup/procedure_preload.h"

#include "game/game.h"
#include "framework/procedure/fsm.h"
#include "framework/log/log.h"
#include "framework/resource/resource_component.h"
#include "script/lua_component.h"
#include "startup/procedure_lua.h"

namespace Ruvo {

void ProcedurePreload::OnEnter(ruvo::framework::Fsm& /*owner*/) {
  auto* lua = Game::Lua();
  if (lua == nullptr) {
    ruvo::framework::Log::Error("Script service is missing, the scripts are not started.");
    return;
  }
  // A freshly updated resource set counts as good only once its main script has started.
  auto* resource = Game::Resource();
  const bool updatable =
      resource != nullptr && resource->GetResourceMode() == ruvo::framework::ResourceMode::Updatable;
  // The begin and end calls must enclose Initialize, so that the updater learns the outcome of
  // this very start. Only the status Ran is reported as success; any other status is passed on as
  // false.
  if (updatable) resource->Updater().BeginScriptStart();
  const ScriptRunStatus status = lua->Initialize();
  if (updatable) resource->Updater().EndScriptStart(status == ScriptRunStatus::Ran);
}

void ProcedurePreload::OnUpdate(ruvo::framework::Fsm& owner, float /*elapseSeconds*/,
                                float /*realElapseSeconds*/) {
  ChangeState<ProcedureLua>(owner);
}

}  // namespace Ruvo
