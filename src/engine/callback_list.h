#pragma once
// An ordered list of callbacks raised together (a button's click, a widget's hover). Adding
// returns a handle for removal. Raising walks the callbacks registered when it began, in order;
// one removed meanwhile is not called, one added meanwhile waits for the next raise. What a
// callback throws propagates to the raiser after the callback, and stops the raise.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/errors.h"

namespace ruvo::engine {

template <class... Args>
class CallbackList {
 public:
  using Callback = std::function<void(Args...)>;

  /// Adds `callback` at the end; returns its handle (never 0). An empty function raises
  /// ArgumentError.
  std::uint64_t AddListener(Callback callback) {
    if (!callback) throw ArgumentError("AddListener: the callback is empty");
    auto entry = std::make_shared<Entry>(Entry{nextId_++, std::move(callback), false});
    entries_.push_back(entry);
    return entry->id;
  }
  /// Removes the callback with `handle`; false when there is none.
  bool RemoveListener(std::uint64_t handle) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id != handle) continue;
      (*it)->removed = true;
      entries_.erase(it);
      return true;
    }
    return false;
  }
  /// Removes every callback.
  void RemoveAllListeners() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }
  /// Number of callbacks.
  std::size_t Count() const { return entries_.size(); }
  /// Calls every callback in order with `args`.
  void Invoke(Args... args) const {
    auto snapshot = entries_;  // shared entries: a callback may change the list
    for (const auto& e : snapshot) {
      if (!e->removed) e->fn(args...);
    }
  }

 private:
  struct Entry {
    std::uint64_t id;
    Callback fn;
    bool removed;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  std::uint64_t nextId_ = 1;
};

}  // namespace ruvo::engine
