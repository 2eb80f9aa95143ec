#pragma once
// The last procedure: it hands every frame to the scripts. Entering, updating, leaving and
// destroying call the script globals "ClientEnter", "ClientUpdate", "ClientLeave" and
// "ClientDestroy", looked up on the first enter (and again while "ClientEnter" is missing);
// a missing global is skipped. A script error propagates to the machine's caller.
#include <memory>

#include "script/bind/lua_value.h"
#include "startup/host_procedure_base.h"
#include "startup/procedure_owner.h"

namespace Ruvo {

class ProcedureLua : public ProcedureBase {
 public:
  ProcedureLua();
  ~ProcedureLua() override;

  /// Requests a change of `procedureOwner` to ProcedureLua itself: it is left and entered again.
  void ChangeLuaState(ruvo::framework::Fsm& procedureOwner);
  /// True between entering and leaving.
  bool IsEntered() const { return isEntered; }

 protected:
  void OnEnter(ruvo::framework::Fsm& owner) override;
  void OnUpdate(ruvo::framework::Fsm& owner, float elapseSeconds,
                float realElapseSeconds) override;
  void OnLeave(ruvo::framework::Fsm& owner, bool isShutdown) override;
  void OnDestroy(ruvo::framework::Fsm& owner) override;

 private:
  // The handle scripts receive for `owner`, made on first use.
  ProcedureOwner& OwnerHandle(ruvo::framework::Fsm& owner);
  void LookUpScriptFunctions();

  bool isEntered = false;
  ruvo::bind::LuaFunction luaOnEnter;
  ruvo::bind::LuaFunction luaOnLeave;
  ruvo::bind::LuaFunction luaOnUpdate;
  ruvo::bind::LuaFunction luaonDestroy;
  std::unique_ptr<ProcedureOwner> owner_;
};

}  // namespace Ruvo
