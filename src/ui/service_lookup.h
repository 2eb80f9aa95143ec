#pragma once
// The services the built-in forms use, from the entry component's registry when it holds them
// and otherwise from the framework's service list (the registry is filled only once the entry
// component has started, and forms may be shown before that).
#include "game/game.h"
#include "framework/service/service_list.h"

namespace Ruvo::detail {

/// `fromRegistry`, or else the first listed service of type T; null when there is none.
template <class T>
T* ServiceOr(T* fromRegistry) {
  return fromRegistry != nullptr ? fromRegistry : ruvo::framework::ServiceList::Get<T>();
}

}  // namespace Ruvo::detail
