// The Lua side of bound classes. For each class:
//   class table  (at the class's path) holds static functions, methods (for Class.Method(obj))
//                and nested classes as plain fields, so calling them costs one table lookup;
//                a script may replace them, as it may any function of a plain table.
//     metatable: __index = statics, __newindex = StaticNewIndex, __call = constructor
//   statics      constants; its metatable's __index (StaticIndex) serves static properties and
//                reports unknown names; assigning a constant or unknown name is an error
//   members      instance methods (functions) and properties (indices into `properties`)
//   meta         metatable of instances: __index is `members` itself while the class has no
//                properties (plain table lookups for methods), InstanceIndex otherwise.
#include <string>
#include <vector>

#include "script/bind/bind_error.h"
#include "script/bind/class_builder.h"
#include "script/bind/guard.h"
#include "script/bind/lua_value.h"
#include "script/bind/stack_guard.h"

namespace ruvo::bind::detail {
namespace {

using SlotKind = ClassInfo::SlotKind;

// `up` is the upvalue position of the ClassInfo. PushClosure puts it last, so it is one more than
// the number of table upvalues before it.
const ClassInfo& UpClass(lua_State* L, int up) {
  return *static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(up)));
}

void KeyText(lua_State* L, int idx, std::string& out) {
  // The type is tested first because lua_tostring would accept a number too and convert it in
  // place; a number key is described by its type instead.
  if (lua_type(L, idx) == LUA_TSTRING) {
    out += '\'';
    out += lua_tostring(L, idx);
    out += '\'';
  } else {
    out += "of key type ";
    DescribeValue(L, idx, out);
  }
}

// Each Raise* composes its message in a frame of its own, so nothing is alive at lua_error.
void ComposeNoMember(lua_State* L, const ClassInfo& ci, int key) noexcept {
  // Building the text can run out of memory. The function is noexcept and runs just before a Lua
  // error, so a failure falls back to a fixed message.
  try {
    std::string msg = ci.name + " has no member ";
    KeyText(L, key, msg);
    SetPending(msg);
  } catch (...) {
    SetPending("no such member");
  }
}
[[noreturn]] void RaiseNoMember(lua_State* L, const ClassInfo& ci, int key) {
  ComposeNoMember(L, ci, key);
  RaisePending(L, kRaiseWhere);
}

void ComposeNotAssignable(const ClassInfo& ci, lua_State* L, int key, const char* why) noexcept {
  try {
    std::string msg =
        ci.name + "." + (lua_type(L, key) == LUA_TSTRING ? lua_tostring(L, key) : "?");
    msg += why;
    SetPending(msg);
  } catch (...) {
    SetPending("member cannot be assigned");
  }
}
[[noreturn]] void RaiseNotAssignable(lua_State* L, const ClassInfo& ci, int key, const char* why) {
  ComposeNotAssignable(ci, L, key, why);
  RaisePending(L, kRaiseWhere);
}

// The property whose index is on top of the stack. The index stays there: accessors read
// their arguments at fixed positions and return what they push last.
bool PropertyAt(lua_State* L, const std::vector<const PropertyInfo*>& props,
                const PropertyInfo*& out) {
  // The number is a position in `props`: the first property installed has 0, the third has 2. The
  // range check keeps a bad number from reading outside the vector.
  const lua_Integer i = lua_tointeger(L, -1);
  if (i < 0 || static_cast<std::size_t>(i) >= props.size()) return false;
  out = props[static_cast<std::size_t>(i)];
  return true;
}

// (obj, key); upvalues: members, ClassInfo.
int InstanceIndex(lua_State* L) {
  // The lookup is raw so that a missing name comes back as nil and is reported here, instead of
  // running the __index that `members` carries for classes without properties.
  lua_pushvalue(L, 2);
  const int t = lua_rawget(L, lua_upvalueindex(1));
  // A method is handed back as a plain value for the script to call; a property is evaluated at
  // once through its getter.
  if (t == LUA_TFUNCTION) return 1;
  const ClassInfo& ci = UpClass(L, 2);
  const PropertyInfo* p = nullptr;
  if (t == LUA_TNUMBER && PropertyAt(L, ci.properties, p)) return CallAccessor(L, *p->get);
  RaiseNoMember(L, ci, 2);
}

// (obj, key, value); upvalues: members, ClassInfo.
int InstanceNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  const int t = lua_rawget(L, lua_upvalueindex(1));
  const ClassInfo& ci = UpClass(L, 2);
  const PropertyInfo* p = nullptr;
  if (t == LUA_TNUMBER && PropertyAt(L, ci.properties, p)) {
    // A property without a setter is read-only. Otherwise the setter finds the object at 1 and the
    // new value at 3, with the property's index left above them.
    if (p->set == nullptr) RaiseNotAssignable(L, ci, 2, " is read-only");
    CallAccessor(L, *p->set);
    return 0;
  }
  // Methods live in `members` for the whole class, so an assignment through one object is refused
  // rather than changing them for all objects.
  if (t == LUA_TFUNCTION) RaiseNotAssignable(L, ci, 2, " is a method and cannot be assigned");
  RaiseNoMember(L, ci, 2);
}

// (members, key) when `members` itself is the instances' __index; upvalue: ClassInfo.
int MembersIndex(lua_State* L) { RaiseNoMember(L, UpClass(L, 1), 2); }

// (statics, key); upvalues: static_props, ClassInfo.
int StaticIndex(lua_State* L) {
  // Reached only after two misses: the class table lacks the key, its __index leads to `statics`,
  // and `statics` lacks it too. What remains is a static property or an unknown name.
  lua_pushvalue(L, 2);
  const int t = lua_rawget(L, lua_upvalueindex(1));
  const ClassInfo& ci = UpClass(L, 2);
  const PropertyInfo* p = nullptr;
  if (t == LUA_TNUMBER && PropertyAt(L, ci.static_properties, p)) return CallAccessor(L, *p->get);
  RaiseNoMember(L, ci, 2);
}

// (class, key, value); upvalues: static_props, statics, ClassInfo.
int StaticNewIndex(lua_State* L) {
  // Lua calls this only for keys absent from the class table. Replacing an existing static
  // function or method there is a plain store and never arrives here.
  const ClassInfo& ci = UpClass(L, 3);
  lua_pushvalue(L, 2);
  const PropertyInfo* p = nullptr;
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TNUMBER && PropertyAt(L, ci.static_properties, p)) {
    if (p->set == nullptr) RaiseNotAssignable(L, ci, 2, " is read-only");
    CallAccessor(L, *p->set);
    return 0;
  }
  // Drops the result of the first lookup, so the stack is again class, key, value before the
  // second one.
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  // A hit in `statics` is a constant, which gets the read-only message; a miss means that the
  // class has no such name.
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) {
    RaiseNotAssignable(L, ci, 2, " is read-only");
  }
  RaiseNoMember(L, ci, 2);
}

// __call of a class without constructor; upvalue: ClassInfo.
int NoConstructor(lua_State* L) {
  const ClassInfo& ci = UpClass(L, 1);
  // The temporary string ends with the try block, before RaisePending leaves this function without
  // returning normally.
  try {
    SetPending(ci.name + " has no constructor");
  } catch (...) {
    SetPending("no constructor");
  }
  RaisePending(L, kRaiseWhere);
}

int ClassToString(lua_State* L) {
  lua_pushfstring(L, "class %s", UpClass(L, 1).name.c_str());
  return 1;
}

int BoxGc(lua_State* L) {
  // A userdata that is not an object box gives null here and is left alone.
  if (ObjectBox* b = ToBox(L, 1)) ReleaseBox(*b);
  return 0;
}

int BoxEq(lua_State* L) {
  const ObjectBox* a = ToBox(L, 1);
  const ObjectBox* b = ToBox(L, 2);
  bool eq = false;
  // A destroyed object equals nothing, not even another handle to the same address. Lua asks __eq
  // only when the two userdata are not already the same one.
  if (a != nullptr && b != nullptr && Alive(*a) && Alive(*b)) {
    if (a->cls == b->cls) {
      eq = a->ptr == b->ptr;
    } else if (a->cls->Is(b->cls->key)) {
      // The same object may be held once as a derived class and once as its base. With several
      // bases the two addresses can differ, so the derived pointer is converted to the base before
      // comparing. Classes where neither is an ancestor of the other compare unequal.
      eq = a->cls->Upcast(a->ptr, b->cls->key) == b->ptr;
    } else if (b->cls->Is(a->cls->key)) {
      eq = b->cls->Upcast(b->ptr, a->cls->key) == a->ptr;
    }
  }
  lua_pushboolean(L, eq ? 1 : 0);
  return 1;
}

int BoxToString(lua_State* L) {
  const ObjectBox* b = ToBox(L, 1);
  if (b == nullptr) {
    lua_pushliteral(L, "userdata");
  } else if (Alive(*b)) {
    lua_pushfstring(L, "%s: %p", b->cls->name.c_str(), b->ptr);
  } else {
    lua_pushfstring(L, "%s (destroyed)", b->cls->name.c_str());
  }
  return 1;
}

void PushRef(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

void SetField(lua_State* L, int t, const char* name) {  // value on top, t absolute
  lua_setfield(L, t, name);  // fresh tables without metatables: a raw store
}

void PushClosure(lua_State* L, lua_CFunction f, const ClassInfo& ci, int nup_before) {
  // nup_before upvalues are already on the stack; the ClassInfo comes last.
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&ci));
  // The closure keeps the bare address of the ClassInfo, so that object must neither move nor be
  // freed while a script can still call the closure.
  lua_pushcclosure(L, f, nup_before + 1);
}

// Splits at the dots: "Ruvo.Crypt" gives "Ruvo" and "Crypt". An empty segment throws, so "", ".A",
// "A..B" and "A." are all refused. The views point into `path`, which must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = path.find('.', start);
    std::string_view seg = path.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (seg.empty())
      throw InvalidOperationError("malformed script name '" + std::string(path) + "'");
    out.push_back(seg);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

void PushName(lua_State* L, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }

/// Pushes the table that holds the last segment of `segs` (creating namespace tables), and
/// returns the class whose statics that is, if any.
ClassInfo* PushContainer(lua_State* L, EnvState& st, const std::vector<std::string_view>& segs,
                         std::string_view path) {
  // The walk keeps one table on the stack, starting from the globals. Lookups are raw, since a
  // class table's own __index would raise an error for a name that is not bound yet.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  ClassInfo* outer = nullptr;
  for (std::size_t i = 0; i + 1 < segs.size(); ++i) {
    PushName(L, segs[i]);
    const int t = lua_rawget(L, -2);
    ClassInfo* next = nullptr;
    if (t == LUA_TTABLE) {
      next = st.FindClassByTable(lua_topointer(L, -1));
      // A class's nested names live in its class table itself.
    } else if (t == LUA_TNIL) {
      // The nil makes way for a new table, which is stored in its parent and also stays on the
      // stack as the next container.
      lua_pop(L, 1);
      lua_newtable(L);
      PushName(L, segs[i]);
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
      if (outer != nullptr) {
        // The raw store above bypassed Install, so the slot is recorded by hand. Marked as own, it
        // stops a base member of the same name from being copied over the nested table.
        outer->static_slots[std::string(segs[i])] = {SlotKind::kNested, true, nullptr};
      }
    } else {
      throw InvalidOperationError("cannot bind " + std::string(path) + ": '" +
                                  std::string(segs[i]) + "' is a " + lua_typename(L, t));
    }
    // Removes the parent, leaving the child as the container for the next segment.
    lua_remove(L, -2);
    outer = next;
  }
  return outer;
}

void EnableProperties(lua_State* L, ClassInfo& ci) {
  // The switch is made once and never undone. Until then __index is the `members` table itself,
  // which would hand a script the property's index instead of its value. Both instance metatables
  // need the change.
  if (ci.has_properties) return;
  ci.has_properties = true;
  for (int ref : {ci.meta, ci.meta_nogc}) {
    PushRef(L, ref);
    PushRef(L, ci.members);
    PushClosure(L, &InstanceIndex, ci, 1);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
  }
}

enum class Scope { kInstance, kStatic };

/// The table that holds static members of `kind`.
int StaticTable(const ClassInfo& ci, SlotKind kind) {
  // Constants stay out of the class table because assigning to a field already present there skips
  // __newindex and would simply overwrite it. Functions and nested classes sit in the class table
  // directly.
  return kind == SlotKind::kValue ? ci.statics : ci.class_table;
}

void ClearSlot(lua_State* L, ClassInfo& ci, std::string_view name, Scope scope) {
  // A name can change kind, for example from function to property. The old entry must go from
  // every table of the scope: a function left in the class table would be found first and hide a
  // static property of that name.
  const int tables[] = {scope == Scope::kInstance ? ci.members : ci.statics,
                        scope == Scope::kStatic ? ci.static_props : LUA_NOREF,
                        scope == Scope::kStatic ? ci.class_table : LUA_NOREF};
  for (int ref : tables) {
    if (ref == LUA_NOREF) continue;
    PushRef(L, ref);
    PushName(L, name);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
}

/// Installs `name` in `ci` and in every subclass that does not define it itself. `value` is
/// the absolute index of the function or value (0 for properties).
void Install(lua_State* L, ClassInfo& ci, std::string_view name, Scope scope, SlotKind kind,
             int value, const PropertyInfo* prop, bool own) {
  const StackGuard balanced(L);
  auto& slots = scope == Scope::kInstance ? ci.instance_slots : ci.static_slots;
  auto it = slots.find(name);
  // A class's own member stops the copy here, before the loop over subclasses below. Classes
  // further down therefore keep the version they inherited from this class.
  if (!own && it != slots.end() && it->second.own) return;
  ClearSlot(L, ci, name, scope);
  if (kind == SlotKind::kProperty) {
    auto& list = scope == Scope::kInstance ? ci.properties : ci.static_properties;
    PushRef(L, scope == Scope::kInstance ? ci.members : ci.static_props);
    PushName(L, name);
    // The index is the list size before the append, so it names the entry added next. Replacing a
    // property appends a new entry and leaves the old one in place, which keeps the indices
    // already stored valid.
    lua_pushinteger(L, static_cast<lua_Integer>(list.size()));
    lua_rawset(L, -3);
    lua_pop(L, 1);
    list.push_back(prop);
    if (scope == Scope::kInstance) EnableProperties(L, ci);
  } else {
    PushRef(L, scope == Scope::kInstance ? ci.members : StaticTable(ci, kind));
    PushName(L, name);
    lua_pushvalue(L, value);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  slots[std::string(name)] = {kind, own, prop};
  if (kind == SlotKind::kNested) return;  // nested classes are not inherited
  // `value` is an absolute index, so it still names the same stack slot in the nested calls.
  // Copies are marked as not own, so a subclass can later replace them with a member of its own.
  for (ClassInfo* d : ci.derived) Install(L, *d, name, scope, kind, value, prop, false);
}

/// Copies the members of base `b` that `ci` does not have yet.
void Inherit(lua_State* L, ClassInfo& ci, const ClassInfo& b) {
  const StackGuard balanced(L);
  for (Scope scope : {Scope::kInstance, Scope::kStatic}) {
    const auto& from = scope == Scope::kInstance ? b.instance_slots : b.static_slots;
    auto& to = scope == Scope::kInstance ? ci.instance_slots : ci.static_slots;
    for (const auto& [name, slot] : from) {
      // Names already present are kept, so with several bases the one listed first supplies a
      // member that both define.
      if (slot.kind == SlotKind::kNested || to.count(name) != 0) continue;
      if (slot.kind == SlotKind::kProperty) {
        // The PropertyInfo is shared with the base, but Install gives it a new index, because each
        // class numbers its properties in its own list.
        Install(L, ci, name, scope, slot.kind, 0, slot.prop, false);
        continue;
      }
      PushRef(L, scope == Scope::kInstance ? b.members : StaticTable(b, slot.kind));
      PushName(L, name);
      lua_rawget(L, -2);
      // The value just read is on top, so the current top is the absolute index Install needs.
      Install(L, ci, name, scope, slot.kind, lua_gettop(L), nullptr, false);
      lua_pop(L, 2);
    }
  }
}

void MakeInstanceMeta(lua_State* L, ClassInfo& ci, bool gc) {
  lua_createtable(L, 0, 8);
  const int mt = lua_gettop(L);
  PushRef(L, ci.members);
  SetField(L, mt, "__index");
  // These become upvalue 1 (`members`) and upvalue 2 (the ClassInfo), the positions
  // InstanceNewIndex reads.
  PushRef(L, ci.members);
  PushClosure(L, &InstanceNewIndex, ci, 1);
  SetField(L, mt, "__newindex");
  // Objects carrying the variant without __gc are not released through BoxGc when Lua collects
  // them.
  if (gc) {
    lua_pushcfunction(L, &BoxGc);
    SetField(L, mt, "__gc");
  }
  lua_pushcfunction(L, &BoxEq);
  SetField(L, mt, "__eq");
  lua_pushcfunction(L, &BoxToString);
  SetField(L, mt, "__tostring");
  lua_pushstring(L, ci.name.c_str());
  SetField(L, mt, "__name");
  PushRef(L, ci.class_table);
  SetField(L, mt, "__metatable");  // getmetatable(obj) gives the class, and setmetatable fails
  (gc ? ci.meta : ci.meta_nogc) = luaL_ref(L, LUA_REGISTRYINDEX);
}

// The order matters, as later tables refer to earlier ones: `statics` needs `static_props`, the
// class metatable needs both, and the instance metatables need `members` and the class table. Each
// luaL_ref pops its table and keeps it alive in the registry.
void CreateTables(lua_State* L, ClassInfo& ci) {
  // members, with the unknown-member error behind it
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  PushClosure(L, &MembersIndex, ci, 0);
  // The closure is on top and its table just below, hence the top less one as the absolute index.
  SetField(L, lua_gettop(L) - 1, "__index");
  lua_setmetatable(L, -2);
  ci.members = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);
  ci.static_props = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);
  lua_createtable(L, 0, 1);
  PushRef(L, ci.static_props);
  PushClosure(L, &StaticIndex, ci, 1);
  SetField(L, lua_gettop(L) - 1, "__index");
  lua_setmetatable(L, -2);
  ci.statics = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);
  const int cls = lua_gettop(L);
  lua_createtable(L, 0, 6);
  const int meta = lua_gettop(L);
  PushRef(L, ci.statics);
  SetField(L, meta, "__index");
  PushRef(L, ci.static_props);
  PushRef(L, ci.statics);
  PushClosure(L, &StaticNewIndex, ci, 2);
  SetField(L, meta, "__newindex");
  // This is the starting state; the first constructor added through AddOverload replaces __call.
  PushClosure(L, &NoConstructor, ci, 0);
  SetField(L, meta, "__call");
  PushClosure(L, &ClassToString, ci, 0);
  SetField(L, meta, "__tostring");
  lua_pushstring(L, ci.name.c_str());
  SetField(L, meta, "__name");
  // With false here, getmetatable(Class) gives false and setmetatable on the class fails, so
  // scripts cannot reach the tables behind it.
  lua_pushboolean(L, 0);
  SetField(L, meta, "__metatable");
  lua_pushvalue(L, meta);
  // Kept by reference so that AddOverload can set __call after the class has been opened.
  ci.class_meta = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, cls);
  lua_pushvalue(L, cls);
  ci.class_table = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);

  MakeInstanceMeta(L, ci, true);
  MakeInstanceMeta(L, ci, false);
}

}  // namespace

// Opens a class or returns the one already bound for `key`. A new class is checked against its
// bases and path, given its ancestor list and tables, filled with inherited members, and only then
// placed at its path for scripts to see.
ClassInfo& OpenClass(EnvState& st, std::string_view full_name, const void* key,
                     const std::type_info& type, const BaseLink* bases, std::size_t nbases,
                     DestroyFn destroy_inline, DestroyFn destroy_heap) {
  lua_State* L = st.L;
  if (L == nullptr) throw InvalidOperationError("the script environment has been disposed");
  if (ClassInfo* existing = st.FindClass(key)) {
    // The same C++ type may be opened again under the same name only; its tables and bases stay as
    // they were at the first opening.
    if (existing->name != full_name) {
      throw InvalidOperationError("cannot bind " + std::string(full_name) +
                                  ": the class is bound as " + existing->name);
    }
    return *existing;  // reopened to add members
  }
  std::vector<ClassInfo*> base_infos;
  for (std::size_t i = 0; i < nbases; ++i) {
    ClassInfo* b = st.FindClass(bases[i].key);
    // Bases must exist already, since their members are copied down and their ancestor lists are
    // read while this class is opened.
    if (b == nullptr) {
      throw InvalidOperationError("cannot bind " + std::string(full_name) +
                                  ": bind its base classes first");
    }
    base_infos.push_back(b);
  }
  const std::vector<std::string_view> segs = SplitPath(full_name);

  TopRestore restore(L);
  if (!lua_checkstack(L, 16)) throw InvalidOperationError("Lua stack overflow");
  NoThrowAlloc guard(st);
  ClassInfo* outer = PushContainer(L, st, segs, full_name);
  const int container = lua_gettop(L);
  PushName(L, segs.back());
  const int existing = lua_rawget(L, container);
  // A table at this path is acceptable only if it is a plain namespace. One indexed as a class
  // belongs to a different type, because the reopening case has returned above.
  if (existing == LUA_TTABLE && st.FindClassByTable(lua_topointer(L, -1)) != nullptr) {
    throw InvalidOperationError("cannot bind " + std::string(full_name) +
                                ": the name is taken by another class");
  }
  if (existing != LUA_TTABLE && existing != LUA_TNIL) {
    throw InvalidOperationError("cannot bind " + std::string(full_name) + ": the name holds a " +
                                lua_typename(L, existing));
  }
  const int adopted = lua_gettop(L);  // a namespace table of nested classes bound earlier, or nil

  auto info = std::make_unique<ClassInfo>();
  info->name = std::string(full_name);
  info->key = key;
  info->type = &type;
  info->destroy_inline = destroy_inline;
  info->destroy_heap = destroy_heap;
  for (std::size_t i = 0; i < nbases; ++i) {
    ClassInfo* b = base_infos[i];
    auto add = [&](const void* k, const ClassInfo* c, std::vector<UpcastFn> steps, bool fixed) {
      // An ancestor reached by two routes is kept once, with the steps of the route found first.
      for (const Ancestor& a : info->ancestors)
        if (a.key == k) return;
      Ancestor a{k, c, std::move(steps)};
      a.fixed = fixed;
      info->ancestors.push_back(std::move(a));
    };
    add(b->key, b, {bases[i].up}, bases[i].fixed);
    for (const Ancestor& a : b->ancestors) {
      // The base's own steps follow the step to that base. If C derives from B and B from A, C
      // stores A with two steps, C to B and then B to A. The path counts as fixed only when both
      // parts are.
      std::vector<UpcastFn> steps{bases[i].up};
      steps.insert(steps.end(), a.steps.begin(), a.steps.end());
      add(a.key, a.cls, std::move(steps), bases[i].fixed && a.fixed);
    }
  }
  // The registry owns the ClassInfo from here on. This comes before CreateTables because the
  // closures made there store its address.
  ClassInfo& ci = st.AddClass(std::move(info));
  CreateTables(L, ci);
  for (ClassInfo* b : base_infos) {
    Inherit(L, ci, *b);
    // From now on, members added to the base later also reach this class through Install.
    b->derived.push_back(&ci);
  }

  // If "Ruvo.CEntity.Config" was bound before "Ruvo.CEntity", a plain table already stands at the
  // outer path. Its entries move into the new class as own members, replacing inherited ones of
  // the same name.
  if (existing == LUA_TTABLE) {
    lua_pushnil(L);
    while (lua_next(L, adopted) != 0) {
      // Other keys are skipped; calling lua_tostring on a number key would change it in place and
      // break lua_next.
      if (lua_type(L, -2) == LUA_TSTRING) {
        const bool nested = lua_type(L, -1) == LUA_TTABLE;
        std::string name = lua_tostring(L, -2);
        // Tables stay reachable as nested names in the class table. Anything else, functions
        // included, goes to `statics` and becomes read-only.
        Install(L, ci, name, Scope::kStatic, nested ? SlotKind::kNested : SlotKind::kValue,
                lua_gettop(L), nullptr, true);
      }
      lua_pop(L, 1);
    }
  }

  PushName(L, segs.back());
  PushRef(L, ci.class_table);
  // Lets PushContainer recognise this table as a class when a longer path passes through it.
  st.IndexClassTable(lua_topointer(L, -1), &ci);
  if (outer != nullptr) {
    // Install stores the class in the outer one and records the slot, but leaves the name and
    // table on the stack for the pop below. In the other branch lua_rawset consumes both.
    Install(L, *outer, segs.back(), Scope::kStatic, SlotKind::kNested, lua_gettop(L), nullptr,
            true);
    lua_pop(L, 2);
  } else {
    lua_rawset(L, container);
  }
  return ci;
}

void AddOverload(EnvState& st, ClassInfo& ci, std::string_view name, MemberKind kind,
                 const Overload& ov) {
  lua_State* L = st.L;
  if (L == nullptr) throw InvalidOperationError("the script environment has been disposed");
  TopRestore restore(L);
  if (!lua_checkstack(L, 8)) throw InvalidOperationError("Lua stack overflow");
  NoThrowAlloc guard(st);
  // A constructor sets only this class's __call and gets no slot, so derived classes do not
  // inherit it.
  if (kind == MemberKind::kConstructor) {
    if (ci.constructor == nullptr) {
      Member& m = st.NewMember();
      m.name = ci.name;
      m.kind = kind;
      m.first = FirstArg(kind);
      ci.constructor = &m;
    }
    ci.constructor->Add(ov);
    PushRef(L, ci.class_meta);
    lua_pushlightuserdata(L, ci.constructor);
    lua_pushcclosure(L, ci.constructor->Entry(), 1);
    lua_setfield(L, -2, "__call");
    return;
  }
  Member* m = nullptr;
  // Only this class's own functions are searched. Naming a base's function in a derived class
  // therefore starts a new member that hides the inherited one, rather than adding an overload to
  // it.
  if (auto it = ci.functions.find(name); it != ci.functions.end()) {
    m = it->second;
    if (m->kind != kind) {
      throw InvalidOperationError(m->name + " cannot be both a static function and a method");
    }
  } else {
    m = &st.NewMember();
    m->name = ci.name + "." + std::string(name);
    m->kind = kind;
    m->first = FirstArg(kind);
    ci.functions.emplace(std::string(name), m);
  }
  m->Add(ov);
  lua_pushlightuserdata(L, m);
  // A new closure is made and installed after each added overload, so that it uses the entry point
  // the member gives for its current set.
  lua_pushcclosure(L, m->Entry(), 1);
  const int fn = lua_gettop(L);
  // A method is installed twice: in `members` for obj:Run() and, below, in the class table for
  // Class.Run(obj).
  if (kind == MemberKind::kMethod) {
    Install(L, ci, name, Scope::kInstance, SlotKind::kFunction, fn, nullptr, true);
  }
  Install(L, ci, name, Scope::kStatic, SlotKind::kFunction, fn, nullptr, true);
}

void AddProperty(EnvState& st, ClassInfo& ci, std::string_view name, bool is_static,
                 const Overload& get, const Overload* set) {
  lua_State* L = st.L;
  if (L == nullptr) throw InvalidOperationError("the script environment has been disposed");
  TopRestore restore(L);
  if (!lua_checkstack(L, 8)) throw InvalidOperationError("Lua stack overflow");
  NoThrowAlloc guard(st);
  // Each call makes a new property, so naming one again replaces it instead of adding an overload.
  PropertyInfo& p = st.NewProperty();
  p.name = ci.name + "." + std::string(name);
  Member& g = st.NewMember();
  g.name = p.name;
  g.kind = is_static ? MemberKind::kStaticGetter : MemberKind::kGetter;
  g.first = FirstArg(g.kind);
  g.Add(get);
  p.get = &g;
  // Without a setter the assignment handlers find null and answer that the property is read-only.
  if (set != nullptr) {
    Member& s = st.NewMember();
    s.name = p.name;
    s.kind = is_static ? MemberKind::kStaticSetter : MemberKind::kSetter;
    s.first = FirstArg(s.kind);
    s.Add(*set);
    p.set = &s;
  }
  Install(L, ci, name, is_static ? Scope::kStatic : Scope::kInstance, SlotKind::kProperty, 0, &p,
          true);
}

void AddConstant(EnvState& st, ClassInfo& ci, std::string_view name) {
  lua_State* L = st.L;
  const int value = lua_gettop(L);
  // Restoring to one below the value removes it too. With the value at index 5, the stack ends at
  // 4.
  TopRestore restore(L, value - 1);  // pops the value, also on failure
  if (!lua_checkstack(L, 8)) throw InvalidOperationError("Lua stack overflow");
  NoThrowAlloc guard(st);
  Install(L, ci, name, Scope::kStatic, SlotKind::kValue, value, nullptr, true);
}

void AddFreeFunction(EnvState& st, std::string_view path, const Overload& ov) {
  lua_State* L = st.L;
  if (L == nullptr) throw InvalidOperationError("the script environment has been disposed");
  const std::vector<std::string_view> segs = SplitPath(path);
  TopRestore restore(L);
  if (!lua_checkstack(L, 16)) throw InvalidOperationError("Lua stack overflow");
  NoThrowAlloc guard(st);
  ClassInfo* outer = PushContainer(L, st, segs, path);
  if (outer != nullptr) {
    // The container is dropped first, as AddOverload finds its tables through the ClassInfo. With
    // Ruvo.Crypt bound, the path "Ruvo.Crypt.EnMD5" ends up as a static function of that class.
    lua_settop(L, restore.Top());
    AddOverload(st, *outer, segs.back(), MemberKind::kFunction, ov);
    return;
  }
  const int container = lua_gettop(L);
  // The full path is the key, so naming the same path again finds the existing member and adds to
  // its overloads.
  Member*& m = st.free_functions[std::string(path)];
  if (m == nullptr) {
    m = &st.NewMember();
    m->name = std::string(path);
    m->kind = MemberKind::kFunction;
    m->first = 1;
  }
  m->Add(ov);
  PushName(L, segs.back());
  lua_pushlightuserdata(L, m);
  lua_pushcclosure(L, m->Entry(), 1);
  lua_rawset(L, container);
}

}  // namespace ruvo::bind::detail
