/*
 * Converts the engine's vectors, quaternion and color to and from Lua tables of named numbers. A
 * read goes through Table, which checks the argument and fixes its stack index, then through
 * Number or Integer field by field; a write goes through PushFields. Reads leave the stack as they
 * found it, also when a field is refused, while a push leaves one new table on top.
 */
#include "script/engine_values_lua.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "script/bind/env_state.h"

namespace ruvo::bind {
namespace {

// Pushes t[name] read raw; no metamethod can run, and the key cannot fail to allocate.
int RawField(lua_State* L, int t, const char* name) {
  if (!lua_checkstack(L, 2)) throw ConversionError(t, "Lua stack overflow");
  detail::NoThrowAlloc guard(L);
  lua_pushstring(L, name);
  // The value replaces the key, so one slot stays in use and the caller has to pop it, even when
  // it is nil.
  return lua_rawget(L, t);
}

// Expects the refused value on top of the stack and describes it before popping it. The text reads
// like "field 'x' of Vector3: expected number, got ...".
[[noreturn]] void ThrowField(lua_State* L, int t, const char* type, const char* name,
                             const char* expected) {
  std::string msg =
      std::string("field '") + name + "' of " + type + ": expected " + expected + ", got ";
  DescribeValue(L, -1, msg);
  lua_pop(L, 1);
  throw ConversionError(t, msg);
}

float Number(lua_State* L, int t, const char* type, const char* name, float fallback) {
  if (RawField(L, t, name) == LUA_TNIL) {
    lua_pop(L, 1);
    return fallback;
  }
  int ok = 0;
  const lua_Number v = lua_tonumberx(L, -1, &ok);
  if (!ok) ThrowField(L, t, type, name, "number");
  // A finite double beyond float's range, such as 1e39, cannot be cast with a defined result, so
  // it is refused. Infinities and NaN skip this test and are passed on as they are.
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
    ThrowField(L, t, type, name, "number in single-precision range");
  lua_pop(L, 1);
  return static_cast<float>(v);
}

std::int32_t Integer(lua_State* L, int t, const char* type, const char* name) {
  if (RawField(L, t, name) == LUA_TNIL) {
    lua_pop(L, 1);
    return 0;
  }
  int ok = 0;
  // Accepts what Lua can turn into an integer exactly: 2.0 gives 2, while 2.5 is refused.
  const lua_Integer v = lua_tointegerx(L, -1, &ok);
  if (!ok) ThrowField(L, t, type, name, "integer");
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    ThrowField(L, t, type, name, "32-bit integer");
  lua_pop(L, 1);
  return static_cast<std::int32_t>(v);
}

int Table(lua_State* L, int idx, const char* type) {
  if (lua_type(L, idx) != LUA_TTABLE) ThrowMismatch(L, idx, type);
  // Made absolute because RawField pushes a key first: an index of -1 would then mean the key, not
  // the table.
  return lua_absindex(L, idx);
}

// Pushes a fresh table of named numbers.
template <class T, std::size_t N>
int PushFields(lua_State* L, const char* const (&names)[N], const T (&values)[N]) {
  if (!lua_checkstack(L, 3)) throw ConversionError(0, "Lua stack overflow");
  detail::NoThrowAlloc guard(L);
  lua_createtable(L, 0, static_cast<int>(N));
  for (std::size_t i = 0; i < N; ++i) {
    // Integers keep Lua's integer subtype, so a 3 prints as 3 and not 3.0.
    if constexpr (std::is_integral_v<T>) {
      lua_pushinteger(L, values[i]);
    } else {
      lua_pushnumber(L, static_cast<lua_Number>(values[i]));
    }
    lua_setfield(L, -2, names[i]);  // a fresh table: a raw store
  }
  return 1;
}

}  // namespace

engine::Vector2 Converter<engine::Vector2>::Get(lua_State* L, int idx) {
  const int t = Table(L, idx, "Vector2");
  // Braces evaluate left to right, so with two bad fields the error names x.
  return {Number(L, t, "Vector2", "x", 0), Number(L, t, "Vector2", "y", 0)};
}
int Converter<engine::Vector2>::Push(lua_State* L, const engine::Vector2& v) {
  return PushFields(L, {"x", "y"}, {v.x, v.y});
}

engine::Vector2Int Converter<engine::Vector2Int>::Get(lua_State* L, int idx) {
  const int t = Table(L, idx, "Vector2Int");
  return {Integer(L, t, "Vector2Int", "x"), Integer(L, t, "Vector2Int", "y")};
}
int Converter<engine::Vector2Int>::Push(lua_State* L, const engine::Vector2Int& v) {
  return PushFields(L, {"x", "y"}, {v.x, v.y});
}

engine::Vector3 Converter<engine::Vector3>::Get(lua_State* L, int idx) {
  const int t = Table(L, idx, "Vector3");
  return {Number(L, t, "Vector3", "x", 0), Number(L, t, "Vector3", "y", 0),
          Number(L, t, "Vector3", "z", 0)};
}
int Converter<engine::Vector3>::Push(lua_State* L, const engine::Vector3& v) {
  return PushFields(L, {"x", "y", "z"}, {v.x, v.y, v.z});
}

engine::Quaternion Converter<engine::Quaternion>::Get(lua_State* L, int idx) {
  const int t = Table(L, idx, "Quaternion");
  // No normalizing happens here: {y = 1} becomes (0, 1, 0, 1).
  return {Number(L, t, "Quaternion", "x", 0), Number(L, t, "Quaternion", "y", 0),
          Number(L, t, "Quaternion", "z", 0), Number(L, t, "Quaternion", "w", 1)};
}
int Converter<engine::Quaternion>::Push(lua_State* L, const engine::Quaternion& v) {
  return PushFields(L, {"x", "y", "z", "w"}, {v.x, v.y, v.z, v.w});
}

engine::Color Converter<engine::Color>::Get(lua_State* L, int idx) {
  const int t = Table(L, idx, "Color");
  return {Number(L, t, "Color", "r", 0), Number(L, t, "Color", "g", 0),
          Number(L, t, "Color", "b", 0), Number(L, t, "Color", "a", 1)};
}
int Converter<engine::Color>::Push(lua_State* L, const engine::Color& v) {
  return PushFields(L, {"r", "g", "b", "a"}, {v.r, v.g, v.b, v.a});
}

}  // namespace ruvo::bind
