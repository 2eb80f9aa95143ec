#pragma once
// Starts the script environment when entered (the main script and "ClientInit" run within the
// enter call) and moves on to ProcedureLua on its first update.
#include "startup/host_procedure_base.h"

namespace Ruvo {

class ProcedurePreload : public ProcedureBase {
 protected:
  void OnEnter(ruvo::framework::Fsm& owner) override;
  void OnUpdate(ruvo::framework::Fsm& owner, float elapseSeconds,
                float realElapseSeconds) override;
};

}  // namespace Ruvo
