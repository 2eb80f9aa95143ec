#pragma once
// Base of the host's start-up procedures. Scripts hold procedures (the first argument of
// "ClientEnter"), so a procedure is Trackable: a script reference to one that the machine has
// destroyed raises a script error instead of dangling.
#include "common/trackable.h"
#include "framework/procedure/fsm_procedure_base.h"

namespace Ruvo {

class ProcedureBase : public ruvo::framework::ProcedureBase, public ruvo::Trackable {
 protected:
  ProcedureBase() = default;
};

}  // namespace Ruvo
