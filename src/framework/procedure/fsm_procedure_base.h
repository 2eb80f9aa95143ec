#pragma once
// Base of every procedure of the procedure state machine. The machine calls the hooks; a
// procedure moves the machine on by requesting a change through the owner it was given.
#include "framework/procedure/fsm.h"

namespace ruvo::framework {

class ProcedureBase {
 public:
  virtual ~ProcedureBase() = default;
  ProcedureBase(const ProcedureBase&) = delete;
  ProcedureBase& operator=(const ProcedureBase&) = delete;

 protected:
  ProcedureBase() = default;

  /// Runs once, when the machine starts.
  virtual void OnInit(Fsm& /*owner*/) {}
  /// Runs each time the procedure becomes current.
  virtual void OnEnter(Fsm& /*owner*/) {}
  /// Runs once a frame while current, with game (scaled) and real elapsed seconds.
  virtual void OnUpdate(Fsm& /*owner*/, float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
  /// Runs when the procedure stops being current; isShutdown when the machine is destroyed.
  virtual void OnLeave(Fsm& /*owner*/, bool /*isShutdown*/) {}
  /// Runs once, when the machine is destroyed.
  virtual void OnDestroy(Fsm& /*owner*/) {}

  /// Requests a change of `owner` to procedure T.
  template <typename T>
  void ChangeState(Fsm& owner) {
    owner.ChangeState<T>();
  }

 private:
  friend class Fsm;
};

}  // namespace ruvo::framework
