#pragma once
// The procedure state machine as scripts see it: the handle that "ClientEnter", "ClientUpdate"
// and "ClientLeave" receive and that scripts pass back to ChangeLuaState. The machine itself is
// the framework's; this handle is owned by the procedure that hands it out, which the machine
// owns, so a script that keeps the handle past the machine's destruction gets a script error.
#include "common/trackable.h"
#include "framework/procedure/fsm.h"

namespace Ruvo {

class ProcedureOwner : public ruvo::Trackable {
 public:
  /// A handle of `fsm`, which must outlive it.
  explicit ProcedureOwner(ruvo::framework::Fsm& fsm) : fsm_(&fsm) {}
  ProcedureOwner(const ProcedureOwner&) = delete;
  ProcedureOwner& operator=(const ProcedureOwner&) = delete;

  /// The machine.
  ruvo::framework::Fsm& Fsm() const { return *fsm_; }

 private:
  ruvo::framework::Fsm* fsm_;
};

}  // namespace Ruvo
