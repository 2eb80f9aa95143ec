/*
 * Runs registered procedures one at a time through their hooks. Start, Update, Settle and Destroy
 * run every hook through Call, which tracks callback depth, so a change requested inside a hook
 * only waits in pending_. Start and Update run Settle once their hook returns, and ChangeState
 * runs it at once when no hook is active. Settle alone moves from one procedure to another; Start
 * sets the first and Destroy clears the last.
 */
#include "framework/procedure/fsm.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <utility>

#include "common/errors.h"
#include "framework/log/log.h"
#include "framework/procedure/fsm_procedure_base.h"

namespace ruvo::framework {

Fsm::Fsm() = default;

Fsm::~Fsm() {
  // Destroy rethrows a hook's error, and an exception leaving a destructor would end the program.
  try {
    Destroy();
  } catch (const std::exception& e) {
    Log::Error("Destroying the procedure state machine failed: {0}", e.what());
  } catch (...) {
    Log::Error("Destroying the procedure state machine failed.");
  }
}

std::string Fsm::TypeName(std::type_index type) {
  int status = 0;
  // The demangled name is malloc'ed, so it is copied and then freed; on failure the raw name is
  // used and free gets null.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

void Fsm::Add(std::unique_ptr<ProcedureBase> procedure) {
  if (!procedure) throw NullReferenceError("Procedure is invalid.");
  if (started_ || destroyed_) {
    throw InvalidOperationError("Procedures cannot be added once the state machine has started.");
  }
  const std::type_index type = typeid(*procedure);
  if (GetState(type) != nullptr) {
    throw InvalidOperationError(
        Log::Format("Procedure '{0}' is already registered.", TypeName(type)));
  }
  procedures_.push_back({type, std::move(procedure)});
}

ProcedureBase* Fsm::GetState(std::type_index type) const {
  for (const Entry& e : procedures_)
    if (e.type == type) return e.procedure.get();
  return nullptr;
}

ProcedureBase& Fsm::Require(std::type_index type) const {
  ProcedureBase* p = GetState(type);
  if (p == nullptr) {
    throw InvalidOperationError(Log::Format("Procedure '{0}' is not registered.", TypeName(type)));
  }
  return *p;
}

// Runs one procedure callback. Changes requested inside it wait in pending_; if it throws,
// its request goes with it.
template <typename F>
void Fsm::Call(F&& callback) {
  // A destructor lowers the depth, so a throwing hook cannot leave the machine refusing Update and
  // Destroy.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(callbackDepth_);
  try {
    callback();
  } catch (...) {
    pending_.reset();
    throw;
  }
}

void Fsm::Start() {
  if (destroyed_) throw InvalidOperationError("The procedure state machine is destroyed.");
  if (started_) throw InvalidOperationError("The procedure state machine has already started.");
  if (!entrance_) throw InvalidOperationError("The entrance procedure is not set.");
  ProcedureBase& entrance = Require(*entrance_);
  started_ = true;
  for (Entry& e : procedures_) {
    Call([&] { e.procedure->OnInit(*this); });
    // Counted only after OnInit returns: if the third one throws, the count stays 2 and Destroy
    // calls OnDestroy on the first two only.
    ++initialised_;
  }
  current_ = &entrance;
  currentTime_ = 0.0f;
  Log::Info("Entering procedure '{0}'.", TypeName(typeid(entrance)));
  Call([&] { entrance.OnEnter(*this); });
  Settle();
}

void Fsm::Update(float elapseSeconds, float realElapseSeconds) {
  if (!IsRunning() || current_ == nullptr) return;
  if (callbackDepth_ > 0) {
    throw InvalidOperationError("The procedure state machine cannot update from a procedure.");
  }
  // Added before the hook, so OnUpdate sees a time that includes this frame.
  currentTime_ += elapseSeconds;
  ProcedureBase& procedure = *current_;
  Call([&] { procedure.OnUpdate(*this, elapseSeconds, realElapseSeconds); });
  Settle();
}

void Fsm::ChangeState(std::type_index type) {
  if (destroyed_) throw InvalidOperationError("The procedure state machine is destroyed.");
  if (!started_) throw InvalidOperationError("The procedure state machine has not started.");
  Require(type);
  // Only when an OnInit threw (or while OnInit runs) is there nothing to leave.
  if (current_ == nullptr) {
    throw InvalidOperationError("The procedure state machine has no current procedure.");
  }
  pending_ = type;
  if (callbackDepth_ == 0) Settle();
}

// Makes the pending change, and those its callbacks request in turn, until none is left.
void Fsm::Settle() {
  for (int made = 0; pending_; ++made) {
    // The check comes before the change: 64 changes are made, and a request still waiting after
    // them is dropped.
    if (made == kMaxChainedChanges) {
      pending_.reset();
      throw InvalidOperationError(
          Log::Format("Procedure changes did not settle after {0} changes; '{1}' stays current.",
                      kMaxChainedChanges, TypeName(typeid(*current_))));
    }
    ProcedureBase& next = Require(*pending_);
    // Emptied before the hooks run, so what they request is kept as the next change. If A leaves
    // for B and requests C in OnLeave, B is entered first, then C, unless B's OnEnter requests
    // another or throws.
    pending_.reset();
    ProcedureBase& leaving = *current_;
    // A request made while leaving applies after the change being made.
    Call([&] { leaving.OnLeave(*this, false); });
    current_ = &next;
    currentTime_ = 0.0f;
    Log::Info("Entering procedure '{0}'.", TypeName(typeid(next)));
    Call([&] { next.OnEnter(*this); });
  }
}

void Fsm::Destroy() {
  if (destroyed_) return;
  if (callbackDepth_ > 0) {
    throw InvalidOperationError(
        "The procedure state machine cannot be destroyed from a procedure.");
  }
  // Set before any hook runs, so a ChangeState from OnLeave or OnDestroy throws, and that error is
  // handled like any other from the hook.
  destroyed_ = true;
  pending_.reset();
  std::exception_ptr first;
  // The first error is rethrown at the end; later ones would be lost, so they are logged.
  auto run = [&](auto&& callback) {
    try {
      Call(callback);
    } catch (const std::exception& e) {
      if (!first)
        first = std::current_exception();
      else
        Log::Error("Destroying a procedure failed: {0}", e.what());
    } catch (...) {
      if (!first)
        first = std::current_exception();
      else
        Log::Error("Destroying a procedure failed.");
    }
  };
  // CurrentState is already null while this last OnLeave runs, but the state time is still
  // readable until the reset below.
  if (ProcedureBase* leaving = std::exchange(current_, nullptr)) {
    run([&] { leaving->OnLeave(*this, true); });
  }
  for (std::size_t i = 0; i < initialised_; ++i) {
    ProcedureBase& p = *procedures_[i].procedure;
    run([&] { p.OnDestroy(*this); });
  }
  currentTime_ = 0.0f;
  if (first) std::rethrow_exception(first);
}

}  // namespace ruvo::framework
