#pragma once
// Hand-written lua_CFunction bindings doing the same work as the bound classes of the
// benchmark: "checked" tests its arguments as cheaply as possible while staying sound for any
// value (a type tag in a userdata of the right size, luaL_checknumber), "unchecked" is the
// physical limit (lua_touserdata, lua_tonumber, no checks at all).
#include "script/bind/lua_api.h"

namespace ruvo::bench {

struct Counter {
  double v = 0;
  double p[20] = {};
  double Add(double x) { return v += x; }
};
struct Plain {
  double v = 0;
  double Add(double x) { return v += x; }
};
struct Vec {
  double x = 0;
  double y = 0;
};
struct Res {
  explicit Res(int i) : id(i) {}
  ~Res() { ++destroyed; }
  int id;
  static inline long destroyed = 0;
};
struct Base {
  double v = 1;
  double Get() const { return v; }
};
struct Derived : Base {};

/// Installs globals BC (checked) and BU (unchecked) with the baseline functions, and the
/// baseline objects cm/um (Plain: methods in an __index table), cp/up (Counter: an __index
/// function that finds methods first, then properties), cd/ud (Derived).
void InstallBaselines(lua_State* L);

}  // namespace ruvo::bench
