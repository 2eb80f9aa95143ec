#pragma once
// The event pool (the registry's Game.Event): handlers subscribe by numeric event id, records
// are fired with a sender and delivered to every handler of the record's Id().
//
// Fire queues the record (from any thread); the pool delivers what was queued once a frame, in
// its Update on the main thread, in the order fired. FireNow delivers at once on the main
// thread. Either way the pool owns the record from the call on and releases it to the
// ReferencePool after delivery (or when it is dropped), so a record must come from
// ReferencePool::Acquire and must not be used once its delivery is over.
//
// During a delivery handlers may subscribe and unsubscribe freely: a handler removed before
// its turn is not called, one added is first called for the next record. A handler that throws
// is logged at error level; the others still run and the record is still released. Records
// fired while the queue is delivered wait for the next frame. Subscription, Check, Count and
// FireNow are main-thread only; Fire and EventCount are thread-safe.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/event/event_handler.h"
#include "framework/event/event_sender.h"
#include "framework/event/game_event_args.h"
#include "framework/service/service_component.h"

namespace ruvo::framework {

class EventComponent : public ServiceComponent {
 public:
  EventComponent();
  /// Releases records that were never delivered.
  ~EventComponent() override;

  /// True when an equal handler may be subscribed more than once for an id; false by default.
  bool AllowDuplicateHandler() const noexcept { return allowDuplicateHandler_; }
  /// Allows or refuses duplicate subscriptions from now on.
  void SetAllowDuplicateHandler(bool allow) noexcept { allowDuplicateHandler_ = allow; }

  /// Number of handlers subscribed for `id`.
  std::size_t Count(std::int32_t id) const;
  /// True when a handler equal to `handler` is subscribed for `id`.
  bool Check(std::int32_t id, const EventHandler& handler) const;
  /// Number of fired records waiting for delivery. Thread-safe.
  std::size_t EventCount() const;
  /// True once the pool has shut down (its service was destroyed). Thread-safe.
  bool ShutDown() const;

  /// Subscribes `handler` for `id`. An empty handler is a NullReferenceError; an equal handler
  /// already subscribed for `id` is an InvalidOperationError unless duplicates are allowed.
  void Subscribe(std::int32_t id, EventHandler handler);
  /// Unsubscribes one handler equal to `handler` (the earliest subscribed) from `id`; an
  /// InvalidOperationError when none is subscribed, a NullReferenceError for an empty one.
  /// Once the pool has shut down it dropped every handler, so this does nothing.
  void Unsubscribe(std::int32_t id, const EventHandler& handler);

  /// Queues `args` for the next delivery; false when the pool is shut down (the record is then
  /// released at once). A null record is a NullReferenceError. Thread-safe.
  bool Fire(EventSender sender, GameEventArgs* args);
  /// Delivers `args` now, then releases it. A null record is a NullReferenceError.
  void FireNow(EventSender sender, GameEventArgs* args);

 protected:
  /// Delivers the records queued before this frame's delivery began.
  void Update() override;
  /// Drops the queue (releasing its records), refuses later Fire calls, drops every handler.
  void OnServiceDestroy() override;

 private:
  struct Subscription {
    EventHandler handler;
    bool removed = false;  // unsubscribed during a delivery; erased once none is running
  };
  struct Queued {
    EventSender sender;
    GameEventArgs* args;
  };
  using SubscriptionList = std::vector<std::unique_ptr<Subscription>>;

  void Deliver(const EventSender& sender, GameEventArgs& args);
  void Compact();
  void DropQueue() noexcept;
  const SubscriptionList* Find(std::int32_t id) const;

  // Main thread. Entries are held by pointer so that the handler being called stays in place
  // while a nested subscription grows the list; removal during a delivery only marks them.
  std::unordered_map<std::int32_t, SubscriptionList> handlers_;
  int deliveryDepth_ = 0;
  bool needsCompact_ = false;
  bool delivering_ = false;
  bool allowDuplicateHandler_ = false;
  std::vector<Queued> batch_;  // the queue being delivered; kept for its capacity

  mutable std::mutex mutex_;  // guards queue_ and closed_
  std::vector<Queued> queue_;
  bool closed_ = false;
};

}  // namespace ruvo::framework
