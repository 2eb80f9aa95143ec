/*
 * Keeps handlers by event id and delivers event records to them, either at once through FireNow or
 * from a queue that Update empties. Both paths go through Deliver, and each record goes back to
 * ReferencePool afterwards. The mutex covers only queue_ and closed_; the handler lists and
 * delivery state are used without it, so subscribing and delivering must stay on one thread. While
 * a delivery runs, removed handlers are only marked, and Compact erases them when the outermost
 * delivery ends.
 */
#include "framework/event/event_component.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <utility>

#include "common/errors.h"
#include "framework/log/log.h"

namespace ruvo::framework {
namespace {

std::string Message(std::string_view format, std::int32_t id) { return Log::Format(format, id); }

}  // namespace

EventComponent::EventComponent() = default;

EventComponent::~EventComponent() {
  {
    std::lock_guard lock(mutex_);
    // Closing comes before the queue is dropped, so a later Fire is refused instead of adding a
    // record that nothing would release.
    closed_ = true;
  }
  DropQueue();
}

std::size_t EventComponent::Count(std::int32_t id) const {
  const SubscriptionList* list = Find(id);
  if (list == nullptr) return 0;
  return static_cast<std::size_t>(
      std::count_if(list->begin(), list->end(), [](const auto& s) { return !s->removed; }));
}

bool EventComponent::Check(std::int32_t id, const EventHandler& handler) const {
  const SubscriptionList* list = Find(id);
  if (list == nullptr) return false;
  // Entries marked as removed do not count, so a handler that unsubscribed during a delivery can
  // subscribe again before Compact has run.
  return std::any_of(list->begin(), list->end(),
                     [&](const auto& s) { return !s->removed && s->handler == handler; });
}

bool EventComponent::ShutDown() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::size_t EventComponent::EventCount() const {
  std::lock_guard lock(mutex_);
  // Records that Update has already moved to batch_ are not included.
  return queue_.size();
}

void EventComponent::Subscribe(std::int32_t id, EventHandler handler) {
  if (!handler) throw NullReferenceError("Event handler is invalid.");
  if (!allowDuplicateHandler_ && Check(id, handler)) {
    throw InvalidOperationError(
        Message("Event handler for event id {0} is already subscribed.", id));
  }
  handlers_[id].push_back(std::make_unique<Subscription>(Subscription{std::move(handler)}));
}

void EventComponent::Unsubscribe(std::int32_t id, const EventHandler& handler) {
  if (!handler) throw NullReferenceError("Event handler is invalid.");
  // Holders unsubscribe as they shut down, which may be after the pool did.
  if (ShutDown()) return;
  auto it = handlers_.find(id);
  if (it != handlers_.end()) {
    SubscriptionList& list = it->second;
    // Takes the first live match only: a handler subscribed twice under allowDuplicateHandler_
    // needs two calls.
    auto s = std::find_if(list.begin(), list.end(),
                          [&](const auto& e) { return !e->removed && e->handler == handler; });
    if (s != list.end()) {
      if (deliveryDepth_ > 0) {
        // The entry may be the one running; it is erased once no delivery walks the list.
        (*s)->removed = true;
        needsCompact_ = true;
      } else {
        list.erase(s);
        if (list.empty()) handlers_.erase(it);
      }
      return;
    }
  }
  throw InvalidOperationError(Message("Event handler for event id {0} is not subscribed.", id));
}

// Takes over `args` unless it is null: the record is queued, or released if it cannot be. False
// means the pool was closed and the record is already back in ReferencePool, so the caller must
// not use it again.
bool EventComponent::Fire(EventSender sender, GameEventArgs* args) {
  if (args == nullptr) throw NullReferenceError("Event args is invalid.");
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      try {
        queue_.push_back({std::move(sender), args});
      } catch (...) {
        ReferencePool::TryRelease(args);
        throw;
      }
      return true;
    }
  }
  Log::Warning("Event {0} was fired after the event pool shut down; it is dropped.", args->Id());
  ReferencePool::TryRelease(args);
  return false;
}

void EventComponent::FireNow(EventSender sender, GameEventArgs* args) {
  if (args == nullptr) throw NullReferenceError("Event args is invalid.");
  // Releases the record on every way out, so the caller must not touch `args` after this call.
  struct ReleaseAtExit {
    GameEventArgs* args;
    ~ReleaseAtExit() { ReferencePool::TryRelease(args); }
  } release{args};
  Deliver(sender, *args);
}

void EventComponent::Update() {
  // A handler may call Update; a nested run would swap batch_ while the outer loop still holds
  // references into it.
  if (delivering_) return;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return;
    // Swapping keeps the lock short and fixes the set for this run. If the first of two records
    // makes a handler fire a third, that one lands in queue_ and waits for the next Update.
    batch_.swap(queue_);
  }
  delivering_ = true;
  std::size_t next = 0;
  // Handlers cannot escape Deliver; this only matters if logging itself fails, and then
  // the records not yet delivered still go back to the pool.
  struct FinishAtExit {
    EventComponent& self;
    std::size_t& next;
    ~FinishAtExit() {
      for (std::size_t i = next; i < self.batch_.size(); ++i)
        ReferencePool::TryRelease(self.batch_[i].args);
      self.batch_.clear();
      self.delivering_ = false;
    }
  } finish{*this, next};
  while (next < batch_.size()) {
    Queued& q = batch_[next];
    ++next;  // from here on this record is released below, whatever Deliver does
    struct ReleaseAtExit {
      Queued& q;
      ~ReleaseAtExit() {
        ReferencePool::TryRelease(q.args);
        q.sender = {};  // a shared sender lives only until its event is delivered
      }
    } release{q};
    Deliver(q.sender, *q.args);
  }
}

void EventComponent::OnServiceDestroy() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  DropQueue();
  // When a handler triggers the shutdown, Deliver is still walking a list, so the entries are
  // marked instead of freed. The remaining handlers are skipped, and the lists go when the
  // outermost delivery ends.
  if (deliveryDepth_ > 0) {
    for (auto& [id, list] : handlers_)
      for (auto& s : list) s->removed = true;
    needsCompact_ = true;
  } else {
    handlers_.clear();
  }
}

void EventComponent::Deliver(const EventSender& sender, GameEventArgs& args) {
  const std::int32_t id = args.Id();
  auto it = handlers_.find(id);
  if (it == handlers_.end()) return;
  // Map nodes stay put while new ids are added; lists are only erased by Compact, which runs
  // once the outermost delivery is over.
  SubscriptionList& list = it->second;
  struct DepthGuard {
    EventComponent& self;
    explicit DepthGuard(EventComponent& s) : self(s) { ++self.deliveryDepth_; }
    ~DepthGuard() {
      // FireNow inside a handler takes the depth from 1 to 2 and back to 1; compacting there would
      // erase entries the outer loop is still walking, so it waits for 0.
      if (--self.deliveryDepth_ == 0 && self.needsCompact_) self.Compact();
    }
  } depth(*this);
  // Handlers added during this delivery sit past `count` and wait for the next record.
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A handler that subscribes may make the vector reallocate, but each Subscription is its own
    // heap object, so `s` stays valid during the call.
    const Subscription& s = *list[i];
    if (s.removed) continue;
    // Catching per handler lets the remaining handlers still receive the record when one throws.
    try {
      s.handler(sender, args);
    } catch (const std::exception& e) {
      Log::Error("Event handler for event id {0} threw: {1}", id, e.what());
    } catch (...) {
      Log::Error("Event handler for event id {0} threw an unknown exception.", id);
    }
  }
}

void EventComponent::Compact() {
  needsCompact_ = false;
  for (auto it = handlers_.begin(); it != handlers_.end();) {
    auto& list = it->second;
    std::erase_if(list, [](const auto& s) { return s->removed; });
    // Lists left empty are erased too, so an id without handlers has no map entry.
    it = list.empty() ? handlers_.erase(it) : std::next(it);
  }
}

void EventComponent::DropQueue() noexcept {
  std::vector<Queued> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
  }
  // Released after the lock is given up, so returning many records does not block a concurrent
  // Fire.
  for (Queued& q : dropped) ReferencePool::TryRelease(q.args);
}

const EventComponent::SubscriptionList* EventComponent::Find(std::int32_t id) const {
  auto it = handlers_.find(id);
  return it == handlers_.end() ? nullptr : &it->second;
}

}  // namespace ruvo::framework
