#pragma once
// The procedure service (the registry's Game.Procedure): owns the procedure state machine and
// updates it once a frame with the engine's game (scaled) and real frame times. The machine is
// started by StartProcedure, which the host calls once its registry is filled; the service
// starts it on its own at its Start only when told to. On destruction the current procedure
// is left with isShutdown = true and every procedure is destroyed.
#include <memory>

#include "framework/procedure/fsm.h"
#include "framework/procedure/fsm_procedure_base.h"
#include "framework/service/service_component.h"

namespace ruvo::framework {

class ProcedureComponent : public ServiceComponent {
 public:
  ProcedureComponent();
  ~ProcedureComponent() override;

  /// Registers a procedure under its type (see Fsm::Add).
  void Add(std::unique_ptr<ProcedureBase> procedure) { fsm_.Add(std::move(procedure)); }
  /// Makes T the entrance procedure.
  template <typename T>
  void SetEntranceProcedure() {
    fsm_.SetEntrance<T>();
  }
  /// Initialises every procedure and enters the entrance (see Fsm::Start).
  void StartProcedure() { fsm_.Start(); }
  /// True when the service starts the machine at its own Start; false by default.
  bool StartOnServiceStart() const { return startOnServiceStart_; }
  /// Makes the service start the machine at its Start (for scenes without an entry component).
  void SetStartOnServiceStart(bool start) { startOnServiceStart_ = start; }

  /// Requests a change to procedure T (see Fsm::ChangeState).
  template <typename T>
  void ChangeProcedure() {
    fsm_.ChangeState<T>();
  }
  /// The current procedure; null before the start and after destruction.
  ProcedureBase* CurrentProcedure() const { return fsm_.CurrentState(); }
  /// Game seconds since the current procedure was entered.
  float CurrentProcedureTime() const { return fsm_.CurrentStateTime(); }
  /// True when a procedure of exactly type T is registered.
  template <typename T>
  bool HasProcedure() const {
    return fsm_.HasState<T>();
  }
  /// The procedure of exactly type T, or null.
  template <typename T>
  T* GetProcedure() const {
    return fsm_.GetState<T>();
  }

  /// The state machine, the owner that procedures receive.
  Fsm& ProcedureFsm() { return fsm_; }
  /// The state machine, read only.
  const Fsm& ProcedureFsm() const { return fsm_; }

 protected:
  /// Starts the machine when StartOnServiceStart is set.
  void Start() override;
  /// Updates the current procedure with the frame's game and real elapsed seconds.
  void Update() override;
  /// Destroys the machine (the current procedure leaves with the shutdown flag).
  void OnApplicationQuit() override;
  /// Destroys the machine, when the application did not quit first.
  void OnServiceDestroy() override;

 private:
  Fsm fsm_;
  bool startOnServiceStart_ = false;
};

}  // namespace ruvo::framework
