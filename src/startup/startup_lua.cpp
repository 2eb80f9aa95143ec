/*
 * Exposes the start-up procedures to Lua through the class binder. The machine handle and the
 * common base are registered first, then the six concrete classes that name that base, and finally
 * the version data from its own binder.
 */
#include "startup/startup_lua.h"

#include "script/bind/bind.h"
#include "startup/host_procedure_base.h"
#include "startup/procedure_check_version.h"
#include "startup/procedure_launch.h"
#include "startup/procedure_lua.h"
#include "startup/procedure_owner.h"
#include "startup/procedure_preload.h"
#include "startup/procedure_splash.h"
#include "startup/procedure_update_resource.h"
#include "startup/version_data_lua.h"

namespace Ruvo {
namespace bind = ruvo::bind;

void BindProcedures(bind::LuaEnv& env) {
  // The machine handle is opaque to scripts: they only pass it back.
  bind::Class<ProcedureOwner>(env, "Ruvo.ProcedureOwner");
  // No constructor is registered for the base, so scripts meet it just as the shared parent of the
  // classes below.
  bind::Class<ProcedureBase>(env, "Ruvo.ProcedureBase");
  // Constructible, and nothing else offered: a script-made procedure is not in the machine.
  bind::Class<ProcedureLaunch, ProcedureBase>(env, "Ruvo.ProcedureLaunch").Constructor<>();
  bind::Class<ProcedureSplash, ProcedureBase>(env, "Ruvo.ProcedureSplash").Constructor<>();
  bind::Class<ProcedureCheckVersion, ProcedureBase>(env, "Ruvo.ProcedureCheckVersion")
      .Constructor<>();
  bind::Class<ProcedureUpdateResource, ProcedureBase>(env, "Ruvo.ProcedureUpdateResource")
      .Constructor<>();
  bind::Class<ProcedurePreload, ProcedureBase>(env, "Ruvo.ProcedurePreload").Constructor<>();
  bind::Class<ProcedureLua, ProcedureBase>(env, "Ruvo.ProcedureLua")
      .Constructor<>()
      .Method("ChangeLuaState", [](ProcedureLua& self, ProcedureOwner& procedureOwner) {
        // Scripts hold the opaque handle, so the lambda unwraps it with Fsm() before it forwards
        // to the C++ method.
        self.ChangeLuaState(procedureOwner.Fsm());
      });
  // Called from here so that one BindProcedures call also registers Ruvo.VersionData.
  BindVersionData(env);
}

}  // namespace Ruvo
