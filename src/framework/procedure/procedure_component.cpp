#include "framework/procedure/procedure_component.h"

#include "engine/engine.h"

namespace ruvo::framework {

ProcedureComponent::ProcedureComponent() = default;
ProcedureComponent::~ProcedureComponent() = default;

void ProcedureComponent::Start() {
  if (startOnServiceStart_ && !fsm_.IsRunning() && !fsm_.IsDestroyed()) fsm_.Start();
}

void ProcedureComponent::Update() {
  const engine::Time& time = GetEngine().GetTime();
  fsm_.Update(time.DeltaTime(), time.UnscaledDeltaTime());
}

// Quitting leaves the current procedure while every other service still runs: a script's leave
// and destroy handlers may still unsubscribe events, stop sounds and save settings.
void ProcedureComponent::OnApplicationQuit() { fsm_.Destroy(); }

void ProcedureComponent::OnServiceDestroy() { fsm_.Destroy(); }

}  // namespace ruvo::framework
