#pragma once
// Records of the load events that scripts make themselves: pooled apart from the ones the event
// pool carries (as their own type Owned), so a record a handler kept is never handed to a
// script as its own, and given back to the pool when the script's last reference goes.
#include <memory>

#include "framework/pool/reference_pool.h"

namespace Ruvo::detail {

/// A pooled record of type Owned (derived from T), released to the pool by its last owner.
template <class T, class Owned>
std::shared_ptr<T> OwnRecord() {
  T* record = ruvo::framework::ReferencePool::Acquire<Owned>();
  return std::shared_ptr<T>(record,
                            [](T* r) noexcept { ruvo::framework::ReferencePool::TryRelease(r); });
}

}  // namespace Ruvo::detail
