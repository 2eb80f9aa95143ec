#pragma once
// The scripts' door to the framework's event pool: subscribe a script function to any event id,
// and raise numbered events of their own.
#include <cstdint>

#include "script/bind/lua_value.h"

namespace Ruvo {

class LuaCallStatic {
 public:
  LuaCallStatic() = delete;

  /// Subscribes `handler` (called with sender and record) for `eventId` in the event pool.
  static void AddEvent(std::int32_t eventId, const ruvo::bind::LuaFunction& handler);
  /// Unsubscribes the handler added with the same script function.
  static void RemoveEvent(std::int32_t eventId, const ruvo::bind::LuaFunction& handler);
  /// Queues LuaSendEventArgs.Create(eventType, param) with `sender` in the event pool.
  static void FireEvent(std::int32_t eventType, ruvo::bind::LuaValue sender,
                        ruvo::bind::LuaValue param);
};

}  // namespace Ruvo
