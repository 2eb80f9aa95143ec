#include "startup/procedure_splash.h"

#include "game/game.h"
#include "framework/service/base_component.h"
#include "framework/procedure/fsm.h"
#include "framework/log/log.h"
#include "framework/resource/resource_component.h"
#include "startup/procedure_check_version.h"
#include "startup/procedure_preload.h"
#include "startup/startup_services.h"

namespace Ruvo {

using ruvo::framework::Log;
using ruvo::framework::ResourceMode;

void ProcedureSplash::OnEnter(ruvo::framework::Fsm& /*owner*/) { refused_ = false; }

void ProcedureSplash::OnUpdate(ruvo::framework::Fsm& owner, float /*elapseSeconds*/,
                               float /*realElapseSeconds*/) {
  mProcedureOwner = &owner;
  auto* base = Game::Base();
  if (base != nullptr && base->EditorResourceMode()) {
    ChangeState<ProcedurePreload>(owner);
    return;
  }
  if (refused_) return;
  auto* resource = Game::Resource();
  if (resource == nullptr) {
    refused_ = true;
    RefuseAndQuit("Resource service is missing, the start-up path can not be chosen.");
    return;
  }
  const ResourceMode mode = resource->GetResourceMode();
  if (mode == ResourceMode::Updatable) {
    ChangeState<ProcedureCheckVersion>(owner);
    return;
  }
  if (mode != ResourceMode::Package) {
    refused_ = true;
    RefuseAndQuit(Log::Format("Resource mode '{0}' is not supported.",
                              ruvo::framework::ResourceModeName(mode)));
    return;
  }
  if (resource->ResourcesInitialized()) {
    // Initialised before this procedure asked (by the host): nothing will call back.
    ChangeState<ProcedurePreload>(owner);
    return;
  }
  // The resource manager refuses a second request, so ask once and wait for the callback.
  if (resource->InitResourcesStarted()) return;
  ruvo::LifeRef life = Life();
  resource->InitResources([this, life] {
    if (life.Alive()) OnInitResourcesComplete();
  });
}

void ProcedureSplash::OnInitResourcesComplete() {
  ruvo::framework::Fsm* owner = mProcedureOwner;
  // The machine may have moved on or be shutting down by the time the drain runs the callback.
  if (owner == nullptr || !owner->IsRunning() || owner->CurrentState() != this) return;
  ChangeState<ProcedurePreload>(*owner);
}

}  // namespace Ruvo
