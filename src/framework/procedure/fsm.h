#pragma once
// The procedure state machine: the procedures registered by type, one of them current. It is
// the handle every procedure callback receives (the "procedure owner").
//
// Lifecycle: Add the procedures and set the entrance, then Start: OnInit of every procedure in
// the order added, then OnEnter of the entrance. Update passes the frame's game (scaled) and
// real elapsed seconds to the current procedure's OnUpdate. Destroy leaves the current one
// with isShutdown = true, then calls OnDestroy of every initialised procedure.
//
// Changes: ChangeState from outside any procedure callback leaves the current procedure and
// enters the new one at once. Requested from inside a callback (OnEnter, OnUpdate, OnLeave),
// the change is made as soon as that callback returns; the last request of one callback wins.
// Changing to the current type leaves it and enters it again. A chain of changes made from
// OnEnter stops with an InvalidOperationError after kMaxChainedChanges.
//
// Errors from callbacks propagate to the caller. The machine stays usable: a throwing OnLeave
// cancels its change (the procedure stays current), a throwing OnEnter leaves the new
// procedure current, and a change requested by a throwing callback is dropped. Main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace ruvo::framework {

class ProcedureBase;

class Fsm {
 public:
  /// Longest chain of changes that one change may set off.
  static constexpr int kMaxChainedChanges = 64;

  Fsm();
  /// Destroys the machine if it is running (errors are logged).
  ~Fsm();
  Fsm(const Fsm&) = delete;
  Fsm& operator=(const Fsm&) = delete;

  /// Registers `procedure` under its dynamic type. Null is a NullReferenceError; a type already
  /// registered, or adding after Start, is an InvalidOperationError.
  void Add(std::unique_ptr<ProcedureBase> procedure);
  /// Makes T the entrance procedure (checked at Start).
  template <typename T>
  void SetEntrance() {
    SetEntrance(typeid(T));
  }
  /// Makes the procedure of `type` the entrance procedure (checked at Start).
  void SetEntrance(std::type_index type) { entrance_ = type; }
  /// The entrance procedure's type, if one is set.
  std::optional<std::type_index> Entrance() const { return entrance_; }

  /// Initialises every procedure and enters the entrance. An InvalidOperationError when already
  /// started or destroyed, or when the entrance is not set or not registered.
  void Start();
  /// Updates the current procedure; does nothing unless running. Calling it from inside a
  /// procedure callback is an InvalidOperationError.
  void Update(float elapseSeconds, float realElapseSeconds);
  /// Leaves the current procedure (shutting down) and destroys every initialised procedure;
  /// the first error is rethrown after all have run. Later calls do nothing; a call from inside
  /// a procedure callback is an InvalidOperationError.
  void Destroy();

  /// Requests a change to procedure T (see the header comment).
  template <typename T>
  void ChangeState() {
    ChangeState(typeid(T));
  }
  /// Requests a change to the procedure of `type`. An InvalidOperationError when the type is
  /// not registered, or the machine is not started, has no current procedure (its start
  /// failed) or is being destroyed.
  void ChangeState(std::type_index type);

  /// The current procedure; null before Start and after Destroy.
  ProcedureBase* CurrentState() const { return current_; }
  /// Game seconds since the current procedure was entered.
  float CurrentStateTime() const { return currentTime_; }
  /// True when a procedure of exactly type T is registered.
  template <typename T>
  bool HasState() const {
    return GetState(typeid(T)) != nullptr;
  }
  /// The procedure of exactly type T, or null.
  template <typename T>
  T* GetState() const {
    static_assert(std::is_base_of_v<ProcedureBase, T>, "procedures derive from ProcedureBase");
    return static_cast<T*>(GetState(typeid(T)));
  }
  /// The procedure of `type`, or null.
  ProcedureBase* GetState(std::type_index type) const;
  /// Number of registered procedures.
  std::size_t Count() const { return procedures_.size(); }

  /// True between Start and Destroy.
  bool IsRunning() const { return started_ && !destroyed_; }
  /// True once Destroy has begun.
  bool IsDestroyed() const { return destroyed_; }

  /// A readable name of a procedure type, for messages.
  static std::string TypeName(std::type_index type);

 private:
  struct Entry {
    std::type_index type;
    std::unique_ptr<ProcedureBase> procedure;
  };

  template <typename F>
  void Call(F&& callback);
  void Settle();
  ProcedureBase& Require(std::type_index type) const;

  std::vector<Entry> procedures_;
  std::optional<std::type_index> entrance_;
  ProcedureBase* current_ = nullptr;
  float currentTime_ = 0.0f;
  std::optional<std::type_index> pending_;
  std::size_t initialised_ = 0;  // procedures whose OnInit ran, counted from the first
  int callbackDepth_ = 0;
  bool started_ = false;
  bool destroyed_ = false;
};

}  // namespace ruvo::framework
