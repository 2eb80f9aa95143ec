/*
 * Opens the script class for Tools and fills it with the text, number, time, hash and system
 * functions, then lets the geometry module add its own to the same class. Two wrapper types, each
 * with a converter, give characters and dates a script form: a string of one character and a
 * number of milliseconds. A value is checked when it enters through Get, so the bound lambdas
 * receive only valid ones. Binding ends by placing a sentinel in the Lua registry, whose finalizer
 * drops pending address lookups when the environment closes.
 */
#include "core/tools_lua.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "core/tools.h"
#include "core/tools_geometry_lua.h"
#include "core/tools_unicode.h"
#include "script/bind/bind.h"

namespace Ruvo {
namespace {

/// A "char" argument: scripts write it as a string of one character.
struct ScriptChar {
  // A whole Unicode code point, not a byte, so characters outside ASCII fit as well.
  char32_t value;
};

/// A date: scripts see milliseconds from 1970-01-01, the number GetUtcMilliseconds gives.
struct ScriptDate {
  DateTime value;
};

// A tick is 100 nanoseconds, so 1.5 ms is 15,000 ticks.
constexpr double kTicksPerMillisecond = 10'000.0;
// 0001-01-01 00:00:00 and 9999-12-31 23:59:59.9999999 in ticks from 1970-01-01.
constexpr std::int64_t kMinTicks = -621'355'968'000'000'000;
constexpr std::int64_t kMaxTicks = 2'534'023'007'999'999'999;

}  // namespace
}  // namespace Ruvo

namespace ruvo::bind {

// Turns a script string into one code point and back. Length is counted in characters, not in
// bytes.
template <>
struct Converter<Ruvo::ScriptChar> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TSTRING);
  static constexpr const char* kExpected = "a one-character string";
  static Ruvo::ScriptChar Get(lua_State* L, int idx) {
    // Tests the exact type because lua_tolstring would also accept a number and change it into a
    // string in place.
    if (lua_type(L, idx) != LUA_TSTRING) ThrowMismatch(L, idx, kExpected);
    // The length is fetched explicitly, since a Lua string may contain zero bytes.
    std::size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    const std::string_view text(s, n);
    // "é" is two bytes but decodes to one character and passes; "" and "ab" decode to zero and two
    // and are refused.
    const std::u32string chars = Ruvo::Unicode::DecodeUtf8(text);
    // A broken sequence decodes to U+FFFD; only a real U+FFFD is that character.
    if (chars.size() != 1 || (chars[0] == U'\uFFFD' && text != "\xEF\xBF\xBD")) {
      ThrowMismatch(L, idx, kExpected);
    }
    return {chars[0]};
  }
  // Looks only at the Lua type. A longer string therefore still counts as a match and is refused
  // later by Get, with the message that says what was expected.
  static int Match(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TSTRING ? 3 : 0;
  }
  static int Push(lua_State* L, const Ruvo::ScriptChar& c) {
    std::string text;
    Ruvo::Unicode::AppendUtf8(text, c.value);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "character"; }
};

// Carries dates as plain numbers. Get and Push use the same factor in opposite directions, so a
// change to one needs the same change in the other.
template <>
struct Converter<Ruvo::ScriptDate> {
  // Push places a bare number on the stack, which needs no heap memory in Lua.
  static constexpr bool kPushAllocates = false;
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TNUMBER);
  static constexpr const char* kExpected =
      "a date in milliseconds from 1970-01-01, within 0001-01-01 to 9999-12-31";
  static Ruvo::ScriptDate Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TNUMBER) ThrowMismatch(L, idx, kExpected);
    // Rounds to whole ticks instead of cutting off, since a product such as 0.0003 × 10,000 could
    // land just below 3 and lose a tick.
    const double ticks = std::round(lua_tonumber(L, idx) * Ruvo::kTicksPerMillisecond);
    // Checked in double first: converting a value beyond int64 would be undefined.
    if (!std::isfinite(ticks) || std::fabs(ticks) >= 9.0e18) ThrowMismatch(L, idx, kExpected);
    // The bound of 9.0e18 lies under the int64 limit of about 9.22e18, so the cast is defined for
    // both signs.
    const auto t = static_cast<std::int64_t>(ticks);
    // The exact range is checked on integers, with both ends included. They lie well inside the
    // bound above, so that check turns away no valid date.
    if (t < Ruvo::kMinTicks || t > Ruvo::kMaxTicks) ThrowMismatch(L, idx, kExpected);
    return {Ruvo::DateTime(Ruvo::DateTimeTicks(t))};
  }
  static int Match(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TNUMBER ? 3 : 0;
  }
  static int Push(lua_State* L, const Ruvo::ScriptDate& d) noexcept {
    // Reverses Get: 15,000 ticks become 1.5. A double holds each whole number only up to 2^53,
    // about 28 years of ticks, so the finest ticks of dates further from 1970 are rounded.
    lua_pushnumber(L, static_cast<lua_Number>(d.value.time_since_epoch().count()) /
                          Ruvo::kTicksPerMillisecond);
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "date"; }
};

}  // namespace ruvo::bind

namespace Ruvo {
namespace bind = ruvo::bind;
namespace {

// The registry key of the sentinel whose finalizer runs when the environment closes.
const char kLookupSentinel = 0;

// Called by Lua as the sentinel's `__gc`. The userdata it receives is not needed, because the
// pending lookups are kept by Tools.
int CancelLookupsOnClose(lua_State*) {
  try {
    Tools::CancelIpAddressLookups();
  } catch (...) {
    // Nothing may be thrown through Lua; dropping callbacks does not fail in practice.
  }
  return 0;
}

// Runs protected, so a memory error cannot jump over C++ frames.
int InstallLookupSentinel(lua_State* L) {
  // The address of the constant serves as the key, so no other module can collide with it. The
  // value pushed by this lookup is discarded when the function returns 0.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kLookupSentinel) != LUA_TNIL) return 0;  // once only
  // The userdata has no size because only its finalizer matters.
  lua_newuserdatauv(L, 0, 0);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, &CancelLookupsOnClose);
  // Must be set before lua_setmetatable: Lua marks an object for finalization only if the
  // metatable has `__gc` at that moment.
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  // The registry keeps the sentinel alive until the state closes. Without this reference the
  // garbage collector could finalize it early and cancel lookups that are still wanted.
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kLookupSentinel);
  return 0;
}

// Pending lookups hold script functions of this environment: they are dropped when it closes,
// while the lookups' results can no longer reach it.
void CancelLookupsWhenClosed(bind::LuaEnv& env) {
  lua_State* L = env.State();
  if (L == nullptr) throw ruvo::InvalidOperationError("BindTools: the environment is disposed");
  // The push functions of Lua do not check for room themselves, so it is reserved first.
  if (!lua_checkstack(L, 4)) throw ruvo::InvalidOperationError("Lua stack overflow");
  lua_pushcfunction(L, &InstallLookupSentinel);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    // An error value need not be a string, and lua_tostring gives null for some types, which
    // std::string must not receive. The text is copied before the pop, after which Lua may free
    // it.
    std::string message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "unknown error";
    lua_pop(L, 1);
    throw ruvo::ScriptError("BindTools: " + message);
  }
}

// Scripts have no C++ stream, so the script form of MD5_Stream takes the content itself and wraps
// it in one.
std::string Md5OfContent(std::string content) {
  std::istringstream stream(std::move(content));
  return Tools::MD5_Stream(stream);
}

// Reads only `AddressList` from the script's table. A missing list counts as an empty one, while a
// nil entry is an error.
std::optional<std::string> AddressOfEntry(const bind::LuaTable& entry) {
  if (!entry) throw ruvo::NullReferenceError("GetIpAddressFromIpHostEntry: the host entry is nil");
  IpHostEntry host;
  host.AddressList =
      entry.Get<std::optional<std::vector<std::string>>>("AddressList").value_or(
          std::vector<std::string>{});
  return Tools::GetIpAddressFromIpHostEntry(host);
}

void BindText(bind::Class<Tools>& tools) {
  tools.StaticFunction("HumanizeNumber", &Tools::HumanizeNumber)
      .StaticFunction("HumanizeTimeString", &Tools::HumanizeTimeString)
      .StaticFunction("NumberFormatTo3", &Tools::NumberFormatTo3)
      .StaticFunction("ToTitleCase", &Tools::ToTitleCase)
      .StaticFunction("ToSentenceCase", &Tools::ToSentenceCase)
      // nil is the null text: false with the warning, as for the empty text.
      .StaticFunction("IsNumber",
                      [](std::optional<std::string_view> text) {
                        return Tools::IsNumber(text.value_or(std::string_view{}));
                      })
      .StaticFunction("IsContains",
                      [](std::optional<std::string_view> numberStr, std::string_view testValue,
                         ScriptChar sp) {
                        // A nil `numberStr` is read as empty text too; `testValue` is not optional
                        // and has no such fallback.
                        return Tools::IsContains(numberStr.value_or(std::string_view{}), testValue,
                                                 sp.value);
                      })
      .StaticFunction("Match", &Tools::Match)
      .StaticFunction("FormatToAssetUrl", &Tools::FormatToAssetUrl);
}

// The casts at Probability are needed because the name is overloaded and a bare address would not
// say which form is meant.
void BindNumbers(bind::Class<Tools>& tools) {
  // Lua integers pick the byte form, other numbers the float form.
  tools.StaticFunction("GetNearestPower2", &Tools::GetNearestPower2)
      .StaticFunction("CheckPow2", &Tools::CheckPow2)
      .StaticFunction("GetGCD", &Tools::GetGCD)
      .StaticFunction("IntLerp", &Tools::IntLerp)
      .StaticFunction("Probability",
                      bind::Overloads(static_cast<bool (*)(float)>(&Tools::Probability),
                                      static_cast<bool (*)(std::uint8_t)>(&Tools::Probability)))
      .StaticFunction("MakeDword", &Tools::MakeDword)
      .StaticFunction("LoWord", &Tools::LoWord)
      .StaticFunction("HiWord", &Tools::HiWord)
      .StaticFunction("MakeLong",
                      [](std::uint32_t high, std::uint32_t low) {
                        // Lua integers are signed, so the 64 bits cross unchanged and large values
                        // look negative: all bits set appears as -1.
                        return static_cast<std::int64_t>(Tools::MakeLong(high, low));
                      })
      .StaticFunction("HiInt",
                      [](std::int64_t value) {
                        // Undoes the cast made for MakeLong, so -1 becomes all bits set again
                        // before the value is split.
                        return Tools::HiInt(static_cast<std::uint64_t>(value));
                      })
      .StaticFunction("LowInt",
                      [](std::int64_t value) {
                        return Tools::LowInt(static_cast<std::uint64_t>(value));
                      })
      .StaticFunction("BitNot", &Tools::BitNot)
      .StaticFunction("BitAnd", &Tools::BitAnd)
      .StaticFunction("BitOr", &Tools::BitOr)
      .StaticFunction("BitXor", &Tools::BitXor)
      .StaticFunction("BitLShift", &Tools::BitLShift)
      .StaticFunction("BitRShift", &Tools::BitRShift);
}

// Dates pass through ScriptDate in both directions, so scripts can store a result and hand it back
// to the other functions of this group.
void BindTime(bind::Class<Tools>& tools) {
  tools.StaticFunction("GetUtcDay", &Tools::GetUtcDay)
      .StaticFunction("GetDeltaMinutes",
                      [](ScriptDate origin) { return Tools::GetDeltaMinutes(origin.value); })
      .StaticFunction("GetDeltaHours",
                      [](ScriptDate origin) { return Tools::GetDeltaHours(origin.value); })
      .StaticFunction("GetDeltaDay",
                      [](ScriptDate origin) { return Tools::GetDeltaDay(origin.value); })
      .StaticFunction("GetDateTimeByUtcMilliseconds",
                      [](std::int64_t ms, int zone) {
                        return ScriptDate{Tools::GetDateTimeByUtcMilliseconds(ms, zone)};
                      })
      .StaticFunction("GetDateTimeByUtcSeconds",
                      [](double seconds, int zone) {
                        // The input is in seconds, yet the date returned is in milliseconds like
                        // each ScriptDate. Scripts must not mix the two units.
                        return ScriptDate{Tools::GetDateTimeByUtcSeconds(seconds, zone)};
                      })
      .StaticFunction("GetUtcMilliseconds",
                      bind::Overloads([] { return Tools::GetUtcMilliseconds(); },
                                      [](ScriptDate date) {
                                        // The two forms differ in argument count: a call without
                                        // arguments takes the first, a call with a date this one.
                                        return Tools::GetUtcMilliseconds(date.value);
                                      }))
      .StaticFunction("GetUtcSeconds",
                      bind::Overloads([] { return Tools::GetUtcSeconds(); },
                                      [](ScriptDate date) {
                                        return Tools::GetUtcSeconds(date.value);
                                      }));
}

// MD5_Stream and GetIpAddressFromIpHostEntry go through local adapters because their C++
// parameters have no direct script form. GetIpAddress keeps a script callback beyond the call,
// which is why the sentinel is needed.
void BindHashAndSystem(bind::Class<Tools>& tools) {
  tools.StaticFunction("MD5_Stream", &Md5OfContent)
      .StaticFunction("MD5_File", &Tools::MD5_File)
      .StaticFunction("MD5_bytes", &Tools::MD5_bytes)
      .StaticFunction("MD5_16bit", &Tools::MD5_16bit)
      .StaticFunction("IsWifi", &Tools::IsWifi)
      .StaticFunction("HandheldVibrate", &Tools::HandheldVibrate)
      .StaticFunction("HasWriteAccessToFolder", &Tools::HasWriteAccessToFolder)
      .StaticFunction("GetIpAddress",
                      static_cast<void (*)(const std::string&, Tools::IpAddressCallback)>(
                          &Tools::GetIpAddress))
      .StaticFunction("GetIpAddressFromIpHostEntry", &AddressOfEntry);
}

}  // namespace

// Each group adds to the one class object created here. The sentinel is installed before this
// returns, so it is in place when a script calls GetIpAddress afterwards; repeated binding finds
// the existing one and leaves it.
void BindTools(bind::LuaEnv& env) {
  bind::Class<Tools> tools(env, "Ruvo.Tools");
  BindText(tools);
  BindNumbers(tools);
  BindTime(tools);
  BindHashAndSystem(tools);
  BindToolsGeometry(env, tools);
  CancelLookupsWhenClosed(env);
}

}  // namespace Ruvo
