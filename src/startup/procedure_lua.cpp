/*
 * Forwards the procedure's life cycle to Lua functions through handles looked up in the script
 * environment. OnEnter fills the handles, OnUpdate and OnLeave pass the scripts the owner handle
 * kept in owner_, and OnDestroy makes the last call before the handles are dropped. The
 * environment has to exist before the enter call, otherwise the lookup finds nothing and the calls
 * are skipped.
 */
#include "startup/procedure_lua.h"

#include "game/game.h"
#include "framework/procedure/fsm.h"
#include "script/lua_component.h"

namespace Ruvo {

ProcedureLua::ProcedureLua() = default;
ProcedureLua::~ProcedureLua() = default;

void ProcedureLua::ChangeLuaState(ruvo::framework::Fsm& procedureOwner) {
  ChangeState<ProcedureLua>(procedureOwner);
}

// The same handle is reused as long as the machine is the same. A different machine replaces it,
// which destroys the handle that scripts received before.
ProcedureOwner& ProcedureLua::OwnerHandle(ruvo::framework::Fsm& owner) {
  if (!owner_ || &owner_->Fsm() != &owner) owner_ = std::make_unique<ProcedureOwner>(owner);
  return *owner_;
}

// All four handles are read together, and OnEnter repeats this only while luaOnEnter is empty.
// Once "ClientEnter" is found, redefining a global in the scripts no longer changes what is
// called.
void ProcedureLua::LookUpScriptFunctions() {
  auto* lua = Game::Lua();
  if (lua == nullptr || !lua->HasEnv()) return;
  const auto& env = lua->Env();
  luaOnEnter = env.GetGlobal<ruvo::bind::LuaValue>("ClientEnter").AsFunction();
  luaOnUpdate = env.GetGlobal<ruvo::bind::LuaValue>("ClientUpdate").AsFunction();
  luaOnLeave = env.GetGlobal<ruvo::bind::LuaValue>("ClientLeave").AsFunction();
  luaonDestroy = env.GetGlobal<ruvo::bind::LuaValue>("ClientDestroy").AsFunction();
}

void ProcedureLua::OnEnter(ruvo::framework::Fsm& owner) {
  ruvo::framework::ProcedureBase::OnEnter(owner);
  if (!luaOnEnter) LookUpScriptFunctions();
  // Entered before the call: a script error in "ClientEnter" still lets "ClientUpdate" run.
  isEntered = true;
  // "ClientEnter" alone also receives this procedure, the object on which ChangeLuaState is
  // called.
  if (luaOnEnter) luaOnEnter.Call(*this, OwnerHandle(owner));
}

void ProcedureLua::OnUpdate(ruvo::framework::Fsm& owner, float elapseSeconds,
                            float realElapseSeconds) {
  ruvo::framework::ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  if (isEntered && luaOnUpdate) {
    luaOnUpdate.Call(OwnerHandle(owner), elapseSeconds, realElapseSeconds);
  }
}

void ProcedureLua::OnLeave(ruvo::framework::Fsm& owner, bool isShutdown) {
  // A handle of an environment already disposed (shutdown order) is skipped like a missing one.
  if (luaOnLeave && luaOnLeave.Valid()) luaOnLeave.Call(OwnerHandle(owner), isShutdown);
  ruvo::framework::ProcedureBase::OnLeave(owner, isShutdown);
  isEntered = false;
}

void ProcedureLua::OnDestroy(ruvo::framework::Fsm& owner) {
  // The handles go whatever "ClientDestroy" does: the machine is gone either way.
  struct DropHandles {
    ProcedureLua& self;
    // Being a destructor, this runs on a normal return, after the base class's OnDestroy, and also
    // when the script call throws.
    ~DropHandles() {
      self.luaOnEnter = {};
      self.luaOnUpdate = {};
      self.luaOnLeave = {};
      self.luaonDestroy = {};
    }
  } drop{*this};
  if (luaonDestroy && luaonDestroy.Valid()) luaonDestroy.Call();
  ruvo::framework::ProcedureBase::OnDestroy(owner);
}

}  // namespace Ruvo
