/*
 * Builds event handlers and decides when two are the same subscriber. Each non-empty handler pairs
 * a callable with an identity key: a plain function's address, a key the caller supplies, or a
 * fresh serial number when none is given.
 */
#include "framework/event/event_handler.h"

#include <atomic>

#include "common/errors.h"

namespace ruvo::framework {
namespace {

// A fresh identity per handler made from a bare callable.
struct UniqueIdentity {
  std::uint64_t serial;
  bool operator==(const UniqueIdentity&) const = default;
};

std::shared_ptr<const EventHandlerKey> NewIdentity() {
  static std::atomic<std::uint64_t> next{1};
  return std::make_shared<detail::ValueHandlerKey<UniqueIdentity>>(
      UniqueIdentity{next.fetch_add(1, std::memory_order_relaxed)});
}

}  // namespace

EventHandler::EventHandler(Pointer function) {
  if (function == nullptr) return;
  key_ = std::make_shared<detail::ValueHandlerKey<Pointer>>(function);
  function_ = function;
}

EventHandler::EventHandler(std::shared_ptr<const EventHandlerKey> key, Function function)
    : key_(key ? std::move(key) : NewIdentity()), function_(std::move(function)) {}

void EventHandler::operator()(const EventSender& sender, const GameEventArgs& args) const {
  if (!function_) throw NullReferenceError("Event handler is empty.");
  function_(sender, args);
}

bool operator==(const EventHandler& a, const EventHandler& b) {
  const bool aEmpty = !a.function_, bEmpty = !b.function_;
  // Emptiness is settled first because an empty handler may have no key to dereference. Copies
  // share one key object, so the pointer test answers for them without the virtual Equals.
  if (aEmpty || bEmpty) return aEmpty && bEmpty;
  return a.key_ == b.key_ || a.key_->Equals(*b.key_);
}

}  // namespace ruvo::framework
