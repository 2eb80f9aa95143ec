// The two procedures of the updatable path, both refusing until that path is built.
#include "startup/procedure_check_version.h"
#include "startup/procedure_update_resource.h"
#include "startup/startup_services.h"

namespace Ruvo {

void ProcedureCheckVersion::OnEnter(ruvo::framework::Fsm& /*owner*/) {
  RefuseAndQuit("Version check: updatable resource mode is not supported yet.");
}

void ProcedureUpdateResource::OnEnter(ruvo::framework::Fsm& /*owner*/) {
  RefuseAndQuit("Resource update: updatable resource mode is not supported yet.");
}

}  // namespace Ruvo
