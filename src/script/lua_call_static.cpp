#include "script/lua_call_static.h"

#include <memory>

#include "common/errors.h"
#include "core/game.h"
#include "framework/event_component.h"
#include "framework/event_handler.h"
#include "script/lua_send_event_args.h"

namespace Ruvo {
namespace fw = ruvo::framework;
using ruvo::bind::LuaFunction;
using ruvo::bind::LuaValue;

namespace {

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
        const auto* scriptSender = sender.As<const LuaValue>();
        const LuaValue senderValue = scriptSender ? *scriptSender : LuaValue();
        // Records reach scripts as the host objects they are; scripts read them during the call.
        if (const auto* record = dynamic_cast<const LuaSendEventArgs*>(&args)) {
          function.Call(senderValue, const_cast<LuaSendEventArgs*>(record));
        } else {
          function.Call(senderValue, LuaValue());
        }
      });
}

}  // namespace

void LuaCallStatic::AddEvent(std::int32_t eventId, const LuaFunction& handler) {
  if (!handler) throw ruvo::NullReferenceError("LuaCallStatic.AddEvent: handler is nil");
  Pool().Subscribe(eventId, ScriptHandler(handler));
}

void LuaCallStatic::RemoveEvent(std::int32_t eventId, const LuaFunction& handler) {
  if (!handler) throw ruvo::NullReferenceError("LuaCallStatic.RemoveEvent: handler is nil");
  Pool().Unsubscribe(eventId, ScriptHandler(handler));
}

void LuaCallStatic::FireEvent(std::int32_t eventType, LuaValue sender, LuaValue param) {
  auto& pool = Pool();
  pool.Fire(fw::EventSender::Shared(std::make_shared<const LuaValue>(std::move(sender))),
            LuaSendEventArgs::Create(eventType, std::move(param)));
}

}  // namespace Ruvo
