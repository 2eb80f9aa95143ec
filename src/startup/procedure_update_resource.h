#pragma once
// The resource update of the updatable path. Not supported yet: entering it logs an error and
// asks the application to quit, and it never moves the machine on.
#include "startup/host_procedure_base.h"

namespace Ruvo {

class ProcedureUpdateResource : public ProcedureBase {
 protected:
  void OnEnter(ruvo::framework::Fsm& owner) override;
};

}  // namespace Ruvo
