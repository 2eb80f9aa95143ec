/*
 * Registers two parallel sets of Lua C functions, one that validates its arguments and one that
 * uses them as they come, plus ready-made global objects to call them on. Objects live in full
 * userdata laid out as a tag followed by the C++ value: the checked side compares the tag, the
 * unchecked side goes straight to the value. Install picks a set by a flag and builds the tables
 * and metatables on the Lua stack, leaving it balanced. Functions that need a lookup table or
 * metatable find it in upvalue 1.
 */
#include "baselines.h"

#include <new>
#include <string>

namespace ruvo::bench {
namespace {

// Each type has its own nonzero value, which leaves 0 free to mark a Res that CResGc has
// destroyed.
enum Tag : unsigned { kPlain = 0x51, kCounter, kVec, kRes, kBase, kDerived };

template <class T>
struct Ud {
  unsigned tag;
  T obj;
};

// The cheapest check that is sound for every Lua value: a light userdata or a smaller full
// userdata must not be read as a tagged block.
template <class T>
T* Check(lua_State* L, int idx, unsigned tag) {
  auto* u = static_cast<Ud<T>*>(lua_touserdata(L, idx));
  // The order matters: the tag is read only once the size is known to cover it. lua_rawlen gives 0
  // for a light userdata, so that fails here too. luaL_typeerror does not return.
  if (u == nullptr || lua_rawlen(L, idx) < sizeof(Ud<T>) || u->tag != tag)
    luaL_typeerror(L, idx, "object");
  return &u->obj;
}
// The caller must know that idx holds a block made for T, as the pointer is used without a look at
// the tag.
template <class T>
T* Raw(lua_State* L, int idx) {
  return &static_cast<Ud<T>*>(lua_touserdata(L, idx))->obj;
}

// ---- checked ----
int CAdd(lua_State* L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
  return 1;
}
int CPlainAdd(lua_State* L) {
  lua_pushnumber(L, Check<Plain>(L, 1, kPlain)->Add(luaL_checknumber(L, 2)));
  return 1;
}
int CCounterAdd(lua_State* L) {
  lua_pushnumber(L, Check<Counter>(L, 1, kCounter)->Add(luaL_checknumber(L, 2)));
  return 1;
}
int CUse(lua_State* L) {
  lua_pushnumber(L, Check<Plain>(L, 1, kPlain)->v);
  return 1;
}
// upvalue 1: name -> method, or index of a property
int CIndex(lua_State* L) {
  // The name is looked up first: a method is returned without touching the object, while a number
  // leads to the object check and then into p, so P3 gives 2 and reads p[2].
  lua_pushvalue(L, 2);
  const int t = lua_rawget(L, lua_upvalueindex(1));
  if (t == LUA_TFUNCTION) return 1;
  Counter* c = Check<Counter>(L, 1, kCounter);
  if (t != LUA_TNUMBER) return luaL_error(L, "no member");
  lua_pushnumber(L, c->p[lua_tointeger(L, -1)]);
  return 1;
}
int CNewIndex(lua_State* L) {
  Counter* c = Check<Counter>(L, 1, kCounter);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNUMBER) return luaL_error(L, "no member");
  c->p[lua_tointeger(L, -1)] = luaL_checknumber(L, 3);
  return 0;
}
int CVec(lua_State* L) {  // upvalue 1: metatable
  double x = luaL_checknumber(L, 1), y = luaL_checknumber(L, 2);
  auto* u = static_cast<Ud<Vec>*>(lua_newuserdatauv(L, sizeof(Ud<Vec>), 0));
  u->tag = kVec;
  u->obj = Vec{x, y};
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setmetatable(L, -2);
  return 1;
}
int CRes(lua_State* L) {
  int i = static_cast<int>(luaL_checkinteger(L, 1));
  auto* u = static_cast<Ud<Res>*>(lua_newuserdatauv(L, sizeof(Ud<Res>), 0));
  u->tag = kRes;
  // The Res is built before the metatable goes on, so a collection cannot run __gc on raw memory.
  new (&u->obj) Res(i);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setmetatable(L, -2);
  return 1;
}
int CResGc(lua_State* L) {
  auto* u = static_cast<Ud<Res>*>(lua_touserdata(L, 1));
  if (u != nullptr && lua_rawlen(L, 1) >= sizeof(Ud<Res>) && u->tag == kRes) {
    u->obj.~Res();
    // Clearing the tag turns a second call, say a script invoking __gc by hand, into a no-op, so
    // destroyed counts the object once.
    u->tag = 0;
  }
  return 0;
}
int COv(lua_State* L) {
  switch (lua_type(L, 1)) {
    case LUA_TSTRING:
      lua_pushnumber(L, 1);
      return 1;
    case LUA_TBOOLEAN:
      lua_pushnumber(L, 2);
      return 1;
    // Numbers land here: (3, 2) gives 5, whereas ("3", 2) gives 1 because the first argument's
    // type is string.
    default:
      lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
      return 1;
  }
}
int CBaseGet(lua_State* L) {
  auto* u = static_cast<Ud<Derived>*>(lua_touserdata(L, 1));
  if (u == nullptr || lua_rawlen(L, 1) < sizeof(Ud<Base>) ||
      (u->tag != kBase && u->tag != kDerived))
    luaL_typeerror(L, 1, "Base");
  lua_pushnumber(L, static_cast<Base&>(u->obj).Get());
  return 1;
}

// ---- unchecked ----
int UAdd(lua_State* L) {
  lua_pushnumber(L, lua_tonumber(L, 1) + lua_tonumber(L, 2));
  return 1;
}
int UPlainAdd(lua_State* L) {
  lua_pushnumber(L, Raw<Plain>(L, 1)->Add(lua_tonumber(L, 2)));
  return 1;
}
int UUse(lua_State* L) {
  lua_pushnumber(L, Raw<Plain>(L, 1)->v);
  return 1;
}
int UCounterAdd(lua_State* L) {
  lua_pushnumber(L, Raw<Counter>(L, 1)->Add(lua_tonumber(L, 2)));
  return 1;
}
int UIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  // The name must be in the table: lua_tointeger would turn nil into 0 and select P1.
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) return 1;
  lua_pushnumber(L, Raw<Counter>(L, 1)->p[lua_tointeger(L, -1)]);
  return 1;
}
int UNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  Raw<Counter>(L, 1)->p[lua_tointeger(L, -1)] = lua_tonumber(L, 3);
  return 0;
}
int UVec(lua_State* L) {
  auto* u = static_cast<Ud<Vec>*>(lua_newuserdatauv(L, sizeof(Ud<Vec>), 0));
  u->tag = kVec;
  u->obj = Vec{lua_tonumber(L, 1), lua_tonumber(L, 2)};
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setmetatable(L, -2);
  return 1;
}
int URes(lua_State* L) {
  auto* u = static_cast<Ud<Res>*>(lua_newuserdatauv(L, sizeof(Ud<Res>), 0));
  u->tag = kRes;
  new (&u->obj) Res(static_cast<int>(lua_tointeger(L, 1)));
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setmetatable(L, -2);
  return 1;
}
int UResGc(lua_State* L) {
  static_cast<Ud<Res>*>(lua_touserdata(L, 1))->obj.~Res();
  return 0;
}
int UOv(lua_State* L) { return UAdd(L); }
int UBaseGet(lua_State* L) {
  lua_pushnumber(L, Raw<Derived>(L, 1)->Get());
  return 1;
}

// Creates a metatable whose __index is a table of methods.
void MethodMeta(lua_State* L, const char* name, lua_CFunction f) {
  lua_newtable(L);
  lua_newtable(L);
  lua_pushcfunction(L, f);
  lua_setfield(L, -2, name);
  // Pops the method table and leaves the metatable on top, where NewObject expects it.
  lua_setfield(L, -2, "__index");
}

// These objects get no __gc, so T must not need its destructor run.
template <class T>
void NewObject(lua_State* L, unsigned tag, const char* global) {  // metatable on top: consumed
  auto* u = static_cast<Ud<T>*>(lua_newuserdatauv(L, sizeof(Ud<T>), 0));
  u->tag = tag;
  new (&u->obj) T();
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  lua_setglobal(L, global);
}

void PropertyMeta(lua_State* L, lua_CFunction add, lua_CFunction index, lua_CFunction newindex) {
  lua_newtable(L);
  lua_newtable(L);  // name -> index
  // P1 maps to 0 and P20 to 19, so a number found in this table is a valid subscript of
  // Counter::p.
  for (int i = 0; i < 20; ++i) {
    lua_pushinteger(L, i);
    std::string name = "P";
    name += std::to_string(i + 1);
    lua_setfield(L, -2, name.c_str());
  }
  lua_pushcfunction(L, add);
  lua_setfield(L, -2, "Add");
  // The copy becomes the upvalue of index and the original that of newindex, so both closures
  // share one name table.
  lua_pushvalue(L, -1);
  lua_pushcclosure(L, index, 1);
  lua_setfield(L, -3, "__index");
  lua_pushcclosure(L, newindex, 1);
  lua_setfield(L, -2, "__newindex");
}

void Install(lua_State* L, const char* global, bool checked) {
  lua_newtable(L);  // BC / BU
  lua_newtable(L);  // .Bench
  lua_pushcfunction(L, checked ? CAdd : UAdd);
  lua_setfield(L, -2, "Add");
  lua_pushcfunction(L, checked ? CUse : UUse);
  lua_setfield(L, -2, "Use");
  lua_pushcfunction(L, checked ? COv : UOv);
  lua_setfield(L, -2, "Ov");
  lua_setfield(L, -2, "Bench");
  lua_newtable(L);  // Vec metatable
  lua_pushcclosure(L, checked ? CVec : UVec, 1);
  lua_setfield(L, -2, "Vec");
  lua_newtable(L);  // Res metatable with __gc
  lua_pushcfunction(L, checked ? CResGc : UResGc);
  // __gc has to be in the metatable before lua_setmetatable uses it, or Lua will not mark the
  // objects for finalization.
  lua_setfield(L, -2, "__gc");
  lua_pushcclosure(L, checked ? CRes : URes, 1);
  lua_setfield(L, -2, "Res");
  lua_setglobal(L, global);

  MethodMeta(L, "Add", checked ? CPlainAdd : UPlainAdd);
  NewObject<Plain>(L, kPlain, checked ? "cm" : "um");
  PropertyMeta(L, checked ? CCounterAdd : UCounterAdd, checked ? CIndex : UIndex,
               checked ? CNewIndex : UNewIndex);
  NewObject<Counter>(L, kCounter, checked ? "cp" : "up");
  MethodMeta(L, "Get", checked ? CBaseGet : UBaseGet);
  NewObject<Derived>(L, kDerived, checked ? "cd" : "ud");
}

}  // namespace

void InstallBaselines(lua_State* L) {
  Install(L, "BC", true);
  Install(L, "BU", false);
}

}  // namespace ruvo::bench
