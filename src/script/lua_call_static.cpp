/*
 * Connects script functions to the framework's event pool. AddEvent and RemoveEvent wrap a Lua
 * function in an EventHandler whose identity is that function, and FireEvent puts a script's own
 * numbered event into the pool. On delivery the wrapper turns the sender and the record into
 * script values, using a process-wide, mutex-guarded table for record types that other modules
 * registered.
 */
#include "script/lua_call_static.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "common/errors.h"
#include "game/game.h"
#include "framework/event/event_component.h"
#include "framework/event/event_handler.h"
#include "script/lua_send_event_args.h"

namespace Ruvo {
namespace fw = ruvo::framework;
using ruvo::bind::LuaFunction;
using ruvo::bind::LuaValue;

namespace {

// Record types of other modules; written when environments are built, read at delivery.
struct RecordTypes {
  std::mutex mutex;
  std::unordered_map<std::type_index, LuaCallStatic::RecordCall> calls;
};

RecordTypes& Records() {
  static RecordTypes records;
  return records;
}

// The function pointer is copied out and the lock released on return, so no script runs while the
// mutex is held.
LuaCallStatic::RecordCall FindRecordCall(std::type_index type) {
  auto& records = Records();
  std::lock_guard lock(records.mutex);
  auto it = records.calls.find(type);
  return it == records.calls.end() ? nullptr : it->second;
}

fw::EventComponent& Pool() {
  auto* pool = Game::Event();
  if (pool == nullptr) throw ruvo::NullReferenceError("LuaCallStatic: Game.Event is not set");
  return *pool;
}

// The script function is the handler's identity, so removing it with the same function finds
// the subscription.
fw::EventHandler ScriptHandler(const LuaFunction& function) {
  return fw::EventHandler::WithIdentity(
      function, [function](const fw::EventSender& sender, const fw::GameEventArgs& args) {
        // A sender that is not a script value, such as one from C++ code, reaches the script as
        // nil.
        const auto* scriptSender = sender.As<const LuaValue>();
        const LuaValue senderValue = scriptSender ? *scriptSender : LuaValue();
        // Records reach scripts as the host objects they are; scripts read them during the call.
        if (const auto* record = dynamic_cast<const LuaSendEventArgs*>(&args)) {
          // The script's own events are tested first and need no registration.
          function.Call(senderValue, const_cast<LuaSendEventArgs*>(record));
        } else if (auto call = FindRecordCall(typeid(args))) {
          // The lookup uses the exact dynamic type: a class derived from a registered one needs
          // its own registration.
          call(function, senderValue, args);
        } else {
          function.Call(senderValue, LuaValue());
        }
      });
}

}  // namespace

void LuaCallStatic::RegisterRecordCall(std::type_index type, RecordCall call) {
  auto& records = Records();
  std::lock_guard lock(records.mutex);
  // Registering a type again replaces its entry.
  records.calls[type] = call;
}

void LuaCallStatic::AddEvent(std::int32_t eventId, const LuaFunction& handler) {
  if (!handler) throw ruvo::NullReferenceError("handler is nil");
  Pool().Subscribe(eventId, ScriptHandler(handler));
}

void LuaCallStatic::RemoveEvent(std::int32_t eventId, const LuaFunction& handler) {
  if (!handler) throw ruvo::NullReferenceError("handler is nil");
  Pool().Unsubscribe(eventId, ScriptHandler(handler));
}

void LuaCallStatic::FireEvent(std::int32_t eventType, LuaValue sender, LuaValue param) {
  // Fetched first, so a missing pool throws before the sender and record are built.
  auto& pool = Pool();
  pool.Fire(fw::EventSender::Shared(std::make_shared<const LuaValue>(std::move(sender))),
            LuaSendEventArgs::Create(eventType, std::move(param)));
}

}  // namespace Ruvo
