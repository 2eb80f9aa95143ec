#pragma once
// The sender of an event: an opaque object pointer with its type, so a handler can ask for the
// type it expects and gets null otherwise. A borrowed sender must outlive the event's delivery;
// a shared one is kept alive by the event until it has been delivered, which is what a queued
// event from a short-lived object (or a script value) needs. Copies name the same object.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace ruvo::framework {

class EventSender {
 public:
  /// No sender.
  EventSender() noexcept = default;
  /// No sender.
  EventSender(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)

  /// Borrows `object`; the caller keeps it alive until the event has been delivered.
  template <typename T>
  EventSender(T* object) noexcept  // NOLINT(google-explicit-constructor)
      : address_(object),
        type_(object ? &typeid(std::remove_cv_t<T>) : nullptr),
        const_(std::is_const_v<T>) {}

  /// Shares `object`: the event keeps it alive until it has been delivered.
  template <typename T>
  static EventSender Shared(std::shared_ptr<T> object) noexcept {
    EventSender s(object.get());
    s.keep_ = std::move(object);
    return s;
  }

  /// The sender as a T when it was given as exactly that type (a const one only as const T);
  /// null otherwise.
  template <typename T>
  T* As() const noexcept {
    if (type_ == nullptr || *type_ != typeid(std::remove_cv_t<T>)) return nullptr;
    if (const_ && !std::is_const_v<T>) return nullptr;
    return static_cast<T*>(const_cast<void*>(address_));
  }

  /// The sender's address; null when there is none.
  const void* Address() const noexcept { return address_; }
  /// The sender's type; typeid(void) when there is none.
  const std::type_info& Type() const noexcept { return type_ ? *type_ : typeid(void); }
  /// True when there is a sender.
  explicit operator bool() const noexcept { return address_ != nullptr; }

  /// Senders are equal when they name the same object as the same type.
  friend bool operator==(const EventSender& a, const EventSender& b) noexcept {
    return a.address_ == b.address_ && a.Type() == b.Type();
  }

 private:
  const void* address_ = nullptr;
  const std::type_info* type_ = nullptr;
  bool const_ = false;
  std::shared_ptr<const void> keep_;
};

}  // namespace ruvo::framework
