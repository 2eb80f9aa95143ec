#pragma once
// The engine's value types between host and scripts. Scripts write them as tables of named
// numbers, {x=, y=, z=} (Color: {r=, g=, b=, a=}); the host's values reach scripts the same
// way, as fresh tables, so a script may change v.x freely and pass the table back, and no
// value ever refers to host memory. Missing fields are 0, except Quaternion.w and Color.a,
// which are 1 ({} is the identity rotation, {r=1} is opaque red). Fields are read raw: a
// table's metatable is not consulted.
#include <string>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector2_int.h"
#include "engine/math/vector3.h"
#include "script/bind/convert.h"

namespace ruvo::bind {

#define RUVO_BIND_ENGINE_VALUE(Type)                                 \
  template <>                                                        \
  struct Converter<engine::Type> {                                   \
    static constexpr unsigned kTypes = detail::TypeBit(LUA_TTABLE);  \
    static engine::Type Get(lua_State* L, int idx);                  \
    static int Match(lua_State* L, int idx) noexcept {               \
      return lua_type(L, idx) == LUA_TTABLE ? 2 : 0;                 \
    }                                                                \
    static int Push(lua_State* L, const engine::Type& v);            \
    static void Name(lua_State*, std::string& out) { out += #Type; } \
  };

RUVO_BIND_ENGINE_VALUE(Vector2)
RUVO_BIND_ENGINE_VALUE(Vector2Int)
RUVO_BIND_ENGINE_VALUE(Vector3)
RUVO_BIND_ENGINE_VALUE(Quaternion)
RUVO_BIND_ENGINE_VALUE(Color)

#undef RUVO_BIND_ENGINE_VALUE

}  // namespace ruvo::bind
