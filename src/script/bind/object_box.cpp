/*
 * Turns C++ objects into Lua userdata and back: it casts object pointers to their bases, ends a
 * box's ownership, attaches metatables and keeps a per-environment cache from object address to
 * userdata. The push templates for host and shared objects try PushCached first; on a miss they
 * create a box, fill in its pointer, class and ownership, and call FinishBox, which reads those
 * fields and so must come last. ReleaseBox leaves the cache entry in place, which is why
 * PushCached rechecks whatever it finds.
 */
#include "script/bind/object_box.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "script/bind/bind_error.h"
#include "script/bind/convert.h"
#include "script/bind/stack_guard.h"

namespace ruvo::bind::detail {

bool ClassInfo::Is(const void* k) const noexcept {
  if (k == key) return true;
  for (const Ancestor& a : ancestors)
    if (a.key == k) return true;
  return false;
}

void* ClassInfo::Upcast(void* p, const void* k) const noexcept {
  if (k == key) return p;
  for (const Ancestor& a : ancestors)
    if (a.key == k) return a.Cast(p);
  return nullptr;
}

// Runs the steps in order, each taking the previous result. If p is 0x1000 and the last step
// yields 0x1010, offset becomes 16 and later calls to Cast just add 16.
void* Ancestor::CastSlow(void* p) const noexcept {
  void* q = p;
  for (UpcastFn f : steps) q = f(q);
  // A path through a virtual base depends on the object, so its offset is not kept; a null pointer
  // has no distance to learn from.
  if (fixed && p != nullptr) {
    offset = static_cast<char*>(q) - static_cast<char*>(p);
    offset_known = true;
  }
  return q;
}

// A second call finds kNone and does nothing.
void ReleaseBox(ObjectBox& b) noexcept {
  // Mark the box gone before any destructor runs, so re-entrant uses see a destroyed object.
  const Ownership own = b.own;
  void* p = b.ptr;
  b.ptr = nullptr;
  b.own = Ownership::kNone;
  switch (own) {
    case Ownership::kInline:
      // Only the destructor runs here, since the storage belongs to the userdata; the pointer is
      // null for trivially destructible classes.
      if (b.cls->destroy_inline != nullptr) b.cls->destroy_inline(p);
      break;
    case Ownership::kHeap:
      if (b.cls->destroy_heap != nullptr) b.cls->destroy_heap(p);
      break;
    case Ownership::kShared:
      delete std::exchange(b.ext.shared, nullptr);
      break;
    case Ownership::kHost:
      // A union does not destroy its members, so the LifeRef has to be ended by hand.
      b.ext.life.~LifeRef();
      b.ext.shared = nullptr;
      break;
    case Ownership::kNone:
      break;
  }
}

namespace {
std::string Demangle(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name != nullptr ? name : type.name();
  // __cxa_demangle allocates with malloc, so the text is copied first and then freed; free accepts
  // the null left by a failure.
  std::free(name);
  return out;
}
}  // namespace

std::string ClassName(lua_State* L, const void* key, const std::type_info& type) {
  if (L != nullptr) {
    if (const ClassInfo* c = EnvState::From(L).FindClass(key)) return c->name;
  }
  return "unbound class " + Demangle(type);
}

void ThrowUnregistered(const std::type_info& type) {
  throw InvalidOperationError("C++ class " + Demangle(type) +
                              " is not bound in this script environment");
}

void ThrowNotObject(lua_State* L, int idx, const void* key, const std::type_info& type) {
  ThrowMismatch(L, idx, ClassName(L, key, type));
}

void ThrowDestroyed(const ObjectBox& b) {
  throw DestroyedObjectError("attempt to use a destroyed " + b.cls->name);
}

void ThrowNotTransferable(lua_State* L, int idx, const char* what) {
  const ObjectBox* b = ToBox(L, idx);
  throw ConversionError(idx, (b != nullptr ? b->cls->name : std::string("object")) + " " + what);
}

// Looks at the class only, so a destroyed object still matches; ToObject is what rejects it.
int MatchObject(lua_State* L, int idx, const void* key) noexcept {
  const ObjectBox* b = ToBox(L, idx);
  if (b == nullptr) return 0;
  if (b->cls->key == key) return 3;
  return b->cls->Is(key) ? 2 : 0;
}

// Expects the box on top of the stack and leaves it there.
void FinishBox(lua_State* L, ObjectBox& b, bool gc, bool cache) {
  EnvState& st = EnvState::From(L);
  NoThrowAlloc guard(st);
  lua_rawgeti(L, LUA_REGISTRYINDEX, gc ? b.cls->meta : b.cls->meta_nogc);
  lua_setmetatable(L, -2);
  if (cache) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, st.cache_ref);
    lua_pushvalue(L, -2);
    lua_rawsetp(L, -2, b.ptr);
    lua_pop(L, 1);
  }
}

void UseCollectableMeta(lua_State* L, int idx) {
  const ObjectBox* b = ToBox(L, idx);
  if (b == nullptr || !lua_checkstack(L, 1)) return;
  idx = lua_absindex(L, idx);
  NoThrowAlloc guard(EnvState::From(L));
  lua_rawgeti(L, LUA_REGISTRYINDEX, b->cls->meta);
  lua_setmetatable(L, idx);
}

void CacheBox(lua_State* L, int idx) {
  EnvState& st = EnvState::From(L);
  const ObjectBox* b = ToBox(L, idx);
  if (b == nullptr || b->ptr == nullptr || !lua_checkstack(L, 3)) return;
  // The pushes below would shift a relative index.
  idx = lua_absindex(L, idx);
  const StackGuard balanced(L);
  NoThrowAlloc guard(st);
  lua_rawgeti(L, LUA_REGISTRYINDEX, st.cache_ref);
  lua_pushvalue(L, idx);
  lua_rawsetp(L, -2, b->ptr);
  lua_pop(L, 1);
}

// On true the userdata is left on top; on false the stack is as before.
bool PushCached(lua_State* L, const ClassInfo& ci, const void* p, const LifeToken* token) {
  EnvState& st = EnvState::From(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, st.cache_ref);
  if (lua_rawgetp(L, -1, p) == LUA_TUSERDATA) {
    const ObjectBox* b = ToBox(L, -1);
    // A cached box is reused only while it still shows this very object.
    // Only a host-owned object can be replaced by another at the same address behind our back.
    if (b != nullptr && b->ptr == p && b->cls == &ci && Alive(*b) &&
        (b->own != Ownership::kHost || b->Token() == token)) {
      lua_remove(L, -2);
      return true;
    }
  }
  // Drops the looked-up value, nil included, and the cache table.
  lua_pop(L, 2);
  return false;
}

}  // namespace ruvo::bind::detail
