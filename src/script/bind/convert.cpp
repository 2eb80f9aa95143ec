/*
 * Builds the error texts for failed Lua-to-C++ conversions. The throwing helpers put the wanted
 * type or range next to what the stack holds and raise ConversionError with the stack index;
 * container converters catch that and rethrow it with the element's position in front.
 */
#include "script/bind/convert.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ruvo::bind {

namespace detail {

// Avoids lua_tolstring, which would turn the number in its stack slot into a string and confuse
// lua_next while map keys are being read.
std::string NumberText(lua_State* L, int idx) {
  if (lua_isinteger(L, idx)) return std::to_string(lua_tointeger(L, idx));
  // Same form as Lua's tostring: "%.14g", with ".0" when it looks like an integer.
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, LUA_NUMBER_FMT, static_cast<double>(lua_tonumber(L, idx)));
  std::string out(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  // 3.0 prints as "3" and becomes "3.0"; "1e+20" and "inf" contain other characters and stay as
  // they are.
  if (out.find_first_not_of("-0123456789") == std::string::npos) out += ".0";
  return out;
}

// The new error carries the container's idx, not the element's temporary slot. Nested tables stack
// prefixes: "element 2: element 1: expected integer, got nil".
void RethrowElement(lua_State*, int idx, const ConversionError& e, const char* what,
                    std::string_view where) {
  std::string msg = what;
  if (!where.empty()) {
    msg += ' ';
    msg += where;
  }
  msg += ": ";
  msg += e.what();
  throw ConversionError(idx, msg);
}

}  // namespace detail

void DescribeValue(lua_State* L, int idx, std::string& out) {
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
      out += "no value";
      break;
    case LUA_TNUMBER:
      out += lua_isinteger(L, idx) ? "integer" : "number";
      break;
    case LUA_TUSERDATA:
      // A null box means userdata that is not a bound object.
      if (const detail::ObjectBox* b = detail::ToBox(L, idx)) {
        out += b->cls->name;
        if (!detail::Alive(*b)) out += " (destroyed)";
      } else {
        out += "userdata";
      }
      break;
    case LUA_TLIGHTUSERDATA:
      out += "light userdata";
      break;
    default:
      out += lua_typename(L, lua_type(L, idx));
      break;
  }
}

void ThrowMismatch(lua_State* L, int idx, std::string_view expected) {
  std::string msg = "expected ";
  msg += expected;
  msg += ", got ";
  DescribeValue(L, idx, msg);
  throw ConversionError(idx, msg);
}

// Reading 300 as std::uint8_t gives "expected integer in [0, 255], got 300".
void ThrowRange(lua_State* L, int idx, lua_Integer lo, lua_Integer hi) {
  throw ConversionError(idx, "expected integer in [" + std::to_string(lo) + ", " +
                                 std::to_string(hi) + "], got " + detail::NumberText(L, idx));
}

void ThrowFloatRange(lua_State* L, int idx) {
  throw ConversionError(
      idx, "expected number in single-precision range, got " + detail::NumberText(L, idx));
}

}  // namespace ruvo::bind
