#pragma once
// A subscriber of the event pool: a callable of (sender, record) that carries an identity, so
// that unsubscribing finds the handler that was subscribed. Handlers are equal when their
// identities are: copies of one handler, the same plain function, the same member function
// of the same object, or equal identity values (a script binding passes the script function
// itself, whose equality says whether two handles name the same function).
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "framework/event/event_sender.h"
#include "framework/event/game_event_args.h"

namespace ruvo::framework {

/// What makes two handlers equal; subclass it for identities that need more than ==.
class EventHandlerKey {
 public:
  virtual ~EventHandlerKey() = default;
  /// True when `other` names the same handler.
  virtual bool Equals(const EventHandlerKey& other) const = 0;
};

namespace detail {

// An identity that is a value compared with ==; values of different types never match.
template <typename V>
class ValueHandlerKey final : public EventHandlerKey {
 public:
  explicit ValueHandlerKey(V value) : value_(std::move(value)) {}
  bool Equals(const EventHandlerKey& other) const override {
    const auto* o = dynamic_cast<const ValueHandlerKey*>(&other);
    return o != nullptr && static_cast<bool>(o->value_ == value_);
  }

 private:
  V value_;
};

// The identity of a member function bound to an object.
template <auto Method>
struct BoundMethod {
  const void* object;
  bool operator==(const BoundMethod&) const = default;
};

}  // namespace detail

class EventHandler {
 public:
  using Function = std::function<void(const EventSender&, const GameEventArgs&)>;
  using Pointer = void (*)(const EventSender&, const GameEventArgs&);

  /// An empty handler; the pool refuses it.
  EventHandler() = default;

  /// Wraps a callable under a new identity: equal only to copies of this handler, so keep a
  /// copy to unsubscribe with.
  template <typename F,
            typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, EventHandler> &&
                                        !std::is_same_v<std::decay_t<F>, Pointer> &&
                                        std::is_constructible_v<Function, F&&>>>
  explicit EventHandler(F&& function)
      : EventHandler(nullptr, Function(std::forward<F>(function))) {}

  /// Wraps a plain function; its address is its identity.
  EventHandler(Pointer function);  // NOLINT(google-explicit-constructor)

  /// Wraps `function` under the identity `key` (a null key gives a new identity).
  EventHandler(std::shared_ptr<const EventHandlerKey> key, Function function);

  /// Wraps `function` under the identity `value`: handlers with equal values of the same type
  /// are equal.
  template <typename V>
  static EventHandler WithIdentity(V value, Function function) {
    return EventHandler(std::make_shared<detail::ValueHandlerKey<V>>(std::move(value)),
                        std::move(function));
  }

  /// Calls member function Method of `object`; the object and the method are the identity.
  /// The object must stay alive while the handler is subscribed.
  template <auto Method, typename C>
  static EventHandler Bind(C* object) {
    static_assert(
        std::is_invocable_v<decltype(Method), C*, const EventSender&, const GameEventArgs&>,
        "the method takes (const EventSender&, const GameEventArgs&)");
    return WithIdentity(detail::BoundMethod<Method>{object},
                        [object](const EventSender& sender, const GameEventArgs& args) {
                          (object->*Method)(sender, args);
                        });
  }

  /// Calls the handler; a NullReferenceError when it is empty.
  void operator()(const EventSender& sender, const GameEventArgs& args) const;

  /// True when there is something to call.
  explicit operator bool() const noexcept { return static_cast<bool>(function_); }

  /// Handlers are equal when their identities are; two empty handlers are equal.
  friend bool operator==(const EventHandler& a, const EventHandler& b);

 private:
  std::shared_ptr<const EventHandlerKey> key_;
  Function function_;
};

}  // namespace ruvo::framework
