#pragma once
// The start-up chain as the procedure service runs it.
#include <memory>

#include "startup/launch_forms.h"

namespace ruvo::framework {
class ProcedureComponent;
}

namespace Ruvo {

/// Adds the six start-up procedures to `procedure` and makes ProcedureLaunch the entrance; the
/// launch procedure uses `forms` (null: those of Game.GameData).
void RegisterStartupProcedures(ruvo::framework::ProcedureComponent& procedure,
                               std::unique_ptr<ILaunchForms> forms = nullptr);

}  // namespace Ruvo
