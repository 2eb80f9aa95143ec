#pragma once
// The scripts' door to the framework's event pool: subscribe a script function to any event id,
// and raise numbered events of their own.
#include <cstdint>
#include <functional>
#include <typeindex>

#include "framework/event/game_event_args.h"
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

  /// Makes records of type T reach script handlers as the bound class T (other modules' event
  /// records); records of an unknown type reach them as nil. T must be bound in every
  /// environment whose scripts subscribe to it.
  template <class T>
  static void RegisterRecordType() {
    RegisterRecordCall(typeid(T), [](const ruvo::bind::LuaFunction& handler,
                                     const ruvo::bind::LuaValue& sender,
                                     const ruvo::framework::GameEventArgs& record) {
      handler.Call(sender, const_cast<T*>(static_cast<const T*>(&record)));
    });
  }

  /// How a record of one type is handed to a script handler.
  using RecordCall = void (*)(const ruvo::bind::LuaFunction&, const ruvo::bind::LuaValue&,
                              const ruvo::framework::GameEventArgs&);
  /// Registers `call` for records of `type` (RegisterRecordType does this for a bound class).
  static void RegisterRecordCall(std::type_index type, RecordCall call);
};

}  // namespace Ruvo
