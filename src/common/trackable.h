#pragma once
// Liveness of host objects that outside holders (scripts, callbacks) may still name after the
// host has destroyed them. An object derives from Trackable; a holder keeps a LifeRef, which
// outlives the object and answers whether it still exists. Checking costs one load.
#include <atomic>
#include <cstdint>
#include <utility>

namespace ruvo {

/// Shared liveness flag of one object; freed when neither the object nor any LifeRef needs it.
class LifeToken {
 public:
  bool Alive() const noexcept { return alive_.load(std::memory_order_relaxed); }

 private:
  friend class Trackable;
  friend class LifeRef;
  void Retain() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  std::atomic<bool> alive_{true};
  std::atomic<std::int32_t> refs_{1};  // the object's own reference
};

/// A counted reference to an object's LifeToken.
class LifeRef {
 public:
  LifeRef() = default;
  explicit LifeRef(LifeToken* t) noexcept : token_(t) {
    if (token_) token_->Retain();
  }
  LifeRef(const LifeRef& o) noexcept : LifeRef(o.token_) {}
  LifeRef(LifeRef&& o) noexcept : token_(std::exchange(o.token_, nullptr)) {}
  LifeRef& operator=(LifeRef o) noexcept {
    std::swap(token_, o.token_);
    return *this;
  }
  ~LifeRef() {
    if (token_) token_->Release();
  }
  /// True while the object this reference was taken from exists.
  bool Alive() const noexcept { return token_ && token_->Alive(); }
  LifeToken* Token() const noexcept { return token_; }

 private:
  LifeToken* token_ = nullptr;
};

/// Base of host objects whose destruction outside holders must be able to observe. The token is
/// made at the first request, so objects nobody outside ever names cost no allocation; the
/// first request may come from any thread.
class Trackable {
 public:
  Trackable() = default;
  // A copy is a different object with its own liveness.
  Trackable(const Trackable&) noexcept {}
  Trackable& operator=(const Trackable&) noexcept { return *this; }
  virtual ~Trackable() {
    if (LifeToken* t = token_.load(std::memory_order_acquire)) {
      t->alive_.store(false, std::memory_order_relaxed);
      t->Release();
    }
  }
  /// A reference that tells whether this object still exists.
  LifeRef Life() const { return LifeRef(Token()); }
  LifeToken* Token() const {
    LifeToken* t = token_.load(std::memory_order_acquire);
    if (t != nullptr) return t;
    auto* made = new LifeToken;
    if (token_.compare_exchange_strong(t, made, std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
      return made;
    }
    delete made;  // another thread made it first; `t` holds theirs
    return t;
  }

 protected:
  /// Ends the liveness every outstanding LifeRef sees and starts a new one, for records that
  /// are reused (pooled) rather than destroyed: holders of the old use read it as gone.
  void RenewLife() {
    if (LifeToken* old = token_.exchange(nullptr, std::memory_order_acq_rel)) {
      old->alive_.store(false, std::memory_order_relaxed);
      old->Release();
    }  // the next request makes the new use's token
  }

 private:
  mutable std::atomic<LifeToken*> token_{nullptr};
};

}  // namespace ruvo
