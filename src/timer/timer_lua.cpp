#include "timer/timer_lua.h"

#include <limits>
#include <string>
#include <utility>

#include "common/errors.h"
#include "script/bind/bind.h"
#include "timer/timer_component.h"
#include "timer/timer_helper.h"

namespace Ruvo {
namespace {

/// A handler's result: the next delay in ms; nil and nothing count as 0.
struct NextDelay {
  int ms;
};

}  // namespace
}  // namespace Ruvo

namespace ruvo::bind {

template <>
struct Converter<Ruvo::NextDelay> {
  static constexpr bool kPushAllocates = false;
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TNUMBER) | detail::kNilBits;
  static Ruvo::NextDelay Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {0};
    // Numbers only: a numeric string is almost surely a mistake in a handler.
    lua_Integer v = 0;
    if (!detail::ToInteger(L, idx, v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max()) {
      ThrowMismatch(L, idx, "a delay in ms (an int) or nil");
    }
    return {static_cast<int>(v)};
  }
  static int Match(lua_State* L, int idx) noexcept {
    return lua_isnoneornil(L, idx) ? 2 : Converter<int>::Match(L, idx);
  }
  static int Push(lua_State* L, const Ruvo::NextDelay& d) noexcept {
    lua_pushinteger(L, d.ms);
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "delay"; }
};

}  // namespace ruvo::bind

namespace Ruvo {
namespace bind = ruvo::bind;
namespace {

TimerHandler ScriptHandler(bind::LuaFunction fn, const char* operation) {
  if (!fn) throw ruvo::NullReferenceError(std::string(operation) + ": the handler is nil");
  return [fn = std::move(fn)](int sn) -> int {
    if (!fn.Valid()) return 0;  // the scripts are gone: nothing is left to call
    try {
      return fn.Call<NextDelay>(sn).ms;
    } catch (const bind::ConversionError& e) {
      throw bind::ConversionError(0, "timer " + std::to_string(sn) + ": " + e.what());
    }
  };
}

}  // namespace

void BindTimer(bind::LuaEnv& env) {
  // Counts are properties: live timers of each clock, and the scaled count as the service
  // last took it before its tick.
  bind::Class<TimerComponent>(env, "Ruvo.TimerComponent")
      .Method("Add",
              [](TimerComponent& self, int delay, int cycle, bind::LuaFunction handler) {
                return self.Add(delay, cycle, ScriptHandler(std::move(handler), "TimerComponent.Add"));
              })
      .Method("AddUnscaled",
              [](TimerComponent& self, int delay, int cycle, bind::LuaFunction handler) {
                return self.AddUnscaled(
                    delay, cycle, ScriptHandler(std::move(handler), "TimerComponent.AddUnscaled"));
              })
      .Method("Delete", &TimerComponent::Delete)
      .Method("DeleteUnscaled", &TimerComponent::DeleteUnscaled)
      .Method("DeleteAll", &TimerComponent::DeleteAll)
      .Property("Count", [](const TimerComponent& self) { return self.Helper().Count(); })
      .Property("UnscaledCount",
                [](const TimerComponent& self) { return self.UnscaledHelper().Count(); })
      .Property("mTimerCount", &TimerComponent::TimerCount);

  // A clock of the scripts' own: its timers are added and ticked by the host only.
  bind::Class<TimerHelper>(env, "Ruvo.TimerHelper")
      .Constructor<>()
      .Method("init", &TimerHelper::init)
      .Method("del", &TimerHelper::del)
      .Method("release", &TimerHelper::release)
      .Property("Count", &TimerHelper::Count);
}

}  // namespace Ruvo
