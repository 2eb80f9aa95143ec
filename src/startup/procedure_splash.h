#pragma once
// Chooses the start-up path by the resource mode: editor resource mode goes straight to
// ProcedurePreload; package mode initialises the packaged resources and moves on to
// ProcedurePreload when that completes; the updatable mode goes to the version check (which
// leads on to the resource update). Any other mode is refused with an error and a quit.
#include "common/trackable.h"
#include "startup/host_procedure_base.h"

namespace Ruvo {

class ProcedureSplash : public ProcedureBase {
 protected:
  void OnEnter(ruvo::framework::Fsm& owner) override;
  void OnUpdate(ruvo::framework::Fsm& owner, float elapseSeconds,
                float realElapseSeconds) override;

 private:
  void OnInitResourcesComplete();

  ruvo::framework::Fsm* mProcedureOwner = nullptr;
  bool refused_ = false;  // the refusal is logged once per entry
};

}  // namespace Ruvo
