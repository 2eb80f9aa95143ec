/*
 * Creates the six procedures of the start-up chain, hands their ownership to the procedure service
 * and then selects the one that runs first.
 */
#include "startup/startup_procedures.h"

#include "framework/procedure/procedure_component.h"
#include "startup/procedure_check_version.h"
#include "startup/procedure_launch.h"
#include "startup/procedure_lua.h"
#include "startup/procedure_preload.h"
#include "startup/procedure_splash.h"
#include "startup/procedure_update_resource.h"

namespace Ruvo {

void RegisterStartupProcedures(ruvo::framework::ProcedureComponent& procedure,
                               std::unique_ptr<ILaunchForms> forms) {
  // The forms move into the launch procedure, and a null pointer is passed on unchanged.
  procedure.Add(std::make_unique<ProcedureLaunch>(std::move(forms)));
  procedure.Add(std::make_unique<ProcedureSplash>());
  procedure.Add(std::make_unique<ProcedureCheckVersion>());
  procedure.Add(std::make_unique<ProcedureUpdateResource>());
  procedure.Add(std::make_unique<ProcedurePreload>());
  procedure.Add(std::make_unique<ProcedureLua>());
  // The entrance is chosen by type, after that type has been added.
  procedure.SetEntranceProcedure<ProcedureLaunch>();
}

}  // namespace Ruvo
