#pragma once
// Event records of the event pool. Every record class has one event id, handed out from a
// process-wide counter the first time the class asks for it: fixed for the run, distinct per
// class, and not stable between runs (nothing may store it). Records are pooled: the pool
// acquires them from the ReferencePool and releases them after delivery, which clears them.
#include <cstdint>

#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

namespace detail {
/// The next unused event id (1, 2, 3, ...). Thread-safe.
std::int32_t NextEventId() noexcept;
}  // namespace detail

/// The event id of record class T, assigned at its first use.
template <typename T>
std::int32_t EventIdOf() noexcept {
  static const std::int32_t id = detail::NextEventId();
  return id;
}

/// Base of every event record: a poolable record that names its event id.
class GameEventArgs : public IReference {
 public:
  /// The event id under which handlers of this record are subscribed.
  virtual std::int32_t Id() const = 0;
};

/// Convenience base that gives record class Derived its own event id.
template <typename Derived>
class GameEventArgsOf : public GameEventArgs {
 public:
  /// The event id of Derived.
  static std::int32_t EventId() noexcept { return EventIdOf<Derived>(); }
  /// Returns EventId().
  std::int32_t Id() const override { return EventId(); }
};

}  // namespace ruvo::framework
