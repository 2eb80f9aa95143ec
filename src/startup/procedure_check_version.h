#pragma once
// The version check of the updatable path. Not supported yet: entering it logs an error and
// asks the application to quit, and it never moves the machine on.
#include "startup/host_procedure_base.h"

namespace Ruvo {

class ProcedureCheckVersion : public ProcedureBase {
 protected:
  void OnEnter(ruvo::framework::Fsm& owner) override;
};

}  // namespace Ruvo
