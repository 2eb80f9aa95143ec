#pragma once
// Host objects as Lua userdata. Each userdata starts with an ObjectBox: a magic word, the object
// pointer, the class (the type tag), and what keeps the object valid: a LifeRef for objects the
// host owns, the object itself (inline or on the heap) for objects the script owns, or a share
// of a std::shared_ptr. Every use checks the box, so a script can never reach freed memory.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "common/trackable.h"
#include "script/bind/env_state.h"
#include "script/bind/lua_api.h"

namespace ruvo::bind::detail {

using UpcastFn = void* (*)(void*);

/// An ancestor class and the pointer adjustments that lead to it. Through non-virtual bases
/// the adjustment is a constant offset, learnt from the first object cast.
struct Ancestor {
  const void* key;
  const ClassInfo* cls;
  std::vector<UpcastFn> steps;
  bool fixed = false;  // every step is to a non-virtual base
  mutable bool offset_known = false;
  mutable std::ptrdiff_t offset = 0;

  void* Cast(void* p) const noexcept {
    if (offset_known) return static_cast<char*>(p) + offset;
    return CastSlow(p);
  }
  void* CastSlow(void* p) const noexcept;
};

/// An instance or static property: its getter and (unless read-only) its setter.
struct PropertyInfo {
  std::string name;
  const Member* get = nullptr;
  const Member* set = nullptr;
};

/// One bound class of one environment.
struct ClassInfo {
  enum class SlotKind : std::uint8_t { kFunction, kProperty, kValue, kNested };
  struct Slot {
    SlotKind kind;
    bool own;                            // defined by this class, not inherited
    const PropertyInfo* prop = nullptr;  // for properties
  };

  std::string name;  // full name, "Ruvo.CEntity"
  const void* key = nullptr;
  const std::type_info* type = nullptr;
  std::vector<Ancestor> ancestors;  // every base, transitively, nearest first
  std::vector<ClassInfo*> derived;  // direct subclasses registered so far

  // Registry references of the class's tables.
  int class_table = LUA_NOREF;   // the table scripts see at the class's path
  int class_meta = LUA_NOREF;    // its metatable (__index statics, __newindex, __call)
  int statics = LUA_NOREF;       // static functions, methods, constants, nested classes
  int members = LUA_NOREF;       // instance methods (functions) and properties (indices)
  int meta = LUA_NOREF;          // metatable of instances
  int meta_nogc = LUA_NOREF;     // same without __gc, for trivially destructible inline objects
  int static_props = LUA_NOREF;  // static property name -> index into static_properties

  std::vector<const PropertyInfo*> properties;
  std::vector<const PropertyInfo*> static_properties;
  std::map<std::string, Slot, std::less<>> instance_slots;
  std::map<std::string, Slot, std::less<>> static_slots;
  std::map<std::string, Member*, std::less<>> functions;  // own functions and methods
  Member* constructor = nullptr;
  bool has_properties = false;
  void (*destroy_inline)(void*) = nullptr;  // runs the destructor of an object in a userdata
  void (*destroy_heap)(void*) = nullptr;    // deletes a heap object of this class

  /// True when `k` is this class or one of its ancestors.
  bool Is(const void* k) const noexcept;
  /// `p` (an object of this class) as a pointer to ancestor `k`; null when unrelated.
  void* Upcast(void* p, const void* k) const noexcept;
};

inline constexpr std::uint32_t kBoxMagic = 0x786f4252u;  // "RBox"

enum class Ownership : std::uint8_t {
  kNone,    // gone: destroyed, or handed to the host for good
  kInline,  // the script owns it; it lives in the userdata after the box
  kHeap,    // the script owns it; on the heap
  kShared,  // co-owned through a std::shared_ptr
  kHost,    // the host owns it; a LifeRef tells whether it still exists
};
using DestroyFn = void (*)(void*);

/// The header of every userdata of a bound object (32 bytes; an inline object follows).
struct ObjectBox {
  std::uint32_t magic = kBoxMagic;
  Ownership own = Ownership::kNone;
  void* ptr = nullptr;  // the object as a pointer to cls's type; null once gone
  const ClassInfo* cls = nullptr;
  union Ext {
    Ext() : shared(nullptr) {}
    ~Ext() {}
    LifeRef life;                   // kHost
    std::shared_ptr<void>* shared;  // kShared
  } ext;

  /// The liveness token of a host-owned object, else null.
  const LifeToken* Token() const noexcept {
    return own == Ownership::kHost ? ext.life.Token() : nullptr;
  }
  /// Makes the box show a host-owned object.
  void SetHost(void* p, LifeRef life) noexcept {
    ptr = p;
    own = Ownership::kHost;
    new (&ext.life) LifeRef(std::move(life));
  }
};

inline constexpr std::size_t kInlineOffset =
    (sizeof(ObjectBox) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

/// The box of the userdata at `idx`, or null when the value is not one of ours.
inline ObjectBox* ToBox(lua_State* L, int idx) noexcept {
  void* p = lua_touserdata(L, idx);
  // Light userdata has raw length 0, so only our full userdata passes both checks.
  if (p == nullptr || lua_rawlen(L, idx) < sizeof(ObjectBox)) return nullptr;
  auto* b = static_cast<ObjectBox*>(p);
  return b->magic == kBoxMagic ? b : nullptr;
}

inline bool Alive(const ObjectBox& b) noexcept {
  return b.ptr != nullptr && (b.own != Ownership::kHost || b.ext.life.Alive());
}

/// Frees what the box owns and marks it gone; safe to call again.
void ReleaseBox(ObjectBox& b) noexcept;

template <class T>
inline constexpr char kTypeKey = 0;
/// The identity of a C++ class across environments.
template <class T>
constexpr const void* KeyOf() noexcept {
  return &kTypeKey<std::remove_cv_t<T>>;
}

/// The class bound for `T` in this environment, or null.
template <class T>
ClassInfo* ClassOf(EnvState& st) noexcept {
  // Per-thread cache of the last environment's answer; serials are never reused.
  static thread_local std::uint64_t serial = 0;
  static thread_local ClassInfo* info = nullptr;
  if (serial != st.serial) {
    ClassInfo* c = st.FindClass(KeyOf<T>());
    if (c == nullptr) return nullptr;
    info = c;
    serial = st.serial;
  }
  return info;
}

[[noreturn]] void ThrowUnregistered(const std::type_info& type);
[[noreturn]] void ThrowNotObject(lua_State* L, int idx, const void* key,
                                 const std::type_info& type);
[[noreturn]] void ThrowDestroyed(const ObjectBox& b);
/// Name of the class bound for `key`, or the C++ type name when unbound.
std::string ClassName(lua_State* L, const void* key, const std::type_info& type);

template <class T>
ClassInfo& RequireClass(lua_State* L) {
  ClassInfo* c = ClassOf<T>(EnvState::From(L));
  if (c == nullptr) ThrowUnregistered(typeid(T));
  return *c;
}

/// The live object at `idx` as a `T*`; throws ConversionError or DestroyedObjectError.
template <class T>
T* ToObject(lua_State* L, int idx) {
  ObjectBox* b = ToBox(L, idx);
  if (b == nullptr) ThrowNotObject(L, idx, KeyOf<T>(), typeid(T));
  if (b->cls->key == KeyOf<T>()) {
    if (!Alive(*b)) ThrowDestroyed(*b);
    return static_cast<T*>(b->ptr);
  }
  for (const Ancestor& a : b->cls->ancestors) {
    if (a.key != KeyOf<T>()) continue;
    if (!Alive(*b)) ThrowDestroyed(*b);
    return static_cast<T*>(a.Cast(b->ptr));
  }
  ThrowNotObject(L, idx, KeyOf<T>(), typeid(T));
}

/// How well the value at `idx` fits a `T` parameter: 3 exact class, 2 subclass, 0 not at all.
int MatchObject(lua_State* L, int idx, const void* key) noexcept;

/// A new userdata with an empty box and `extra` bytes of inline storage; no metatable yet.
inline ObjectBox* NewBox(lua_State* L, std::size_t extra) {
  NoThrowAlloc guard(L);
  void* mem = lua_newuserdatauv(L, kInlineOffset + extra, 0);
  return new (mem) ObjectBox();
}
/// Gives the box at the top of the stack its class's metatable and, for objects that have an
/// identity outside the box, enters it in the identity cache.
void FinishBox(lua_State* L, ObjectBox& b, bool gc, bool cache);
/// Gives the box at `idx` its class's metatable with a finalizer (a value that needed none
/// owns a holder from now on).
void UseCollectableMeta(lua_State* L, int idx);
/// Pushes the cached userdata of `p` as `ci` if it is still current; false when there is none.
bool PushCached(lua_State* L, const ClassInfo& ci, const void* p, const LifeToken* token);

/// The class to show `obj` as: its dynamic class when that is bound and derives from T.
template <class T>
std::pair<const ClassInfo*, void*> Resolve(lua_State* L, T* obj) {
  using U = std::remove_cv_t<T>;
  ClassInfo& ci = RequireClass<U>(L);
  U* o = const_cast<U*>(obj);
  if constexpr (std::is_polymorphic_v<U>) {
    if (!ci.derived.empty() && typeid(*o) != typeid(U)) {
      ClassInfo* d = EnvState::From(L).FindClassByType(typeid(*o));
      if (d != nullptr && d->Is(ci.key)) return {d, dynamic_cast<void*>(o)};
    }
  }
  return {&ci, static_cast<void*>(o)};
}

template <class T>
void DestroyInline(void* p) noexcept {
  static_cast<T*>(p)->~T();
}
template <class T>
void DestroyHeap(void* p) noexcept {
  delete static_cast<T*>(p);
}
template <class T>
constexpr DestroyFn InlineDestructor() noexcept {
  if constexpr (std::is_trivially_destructible_v<T> || !std::is_destructible_v<T>) {
    return nullptr;
  } else {
    return &DestroyInline<T>;
  }
}
template <class T>
constexpr DestroyFn HeapDestructor() noexcept {
  if constexpr (std::is_destructible_v<T>) {
    return &DestroyHeap<T>;
  } else {
    return nullptr;
  }
}

template <class T>
inline constexpr bool kTracked = std::is_base_of_v<Trackable, T>;

/// Pushes an object the host owns; T must be Trackable so the script can tell it is gone.
template <class T>
void PushHostObject(lua_State* L, T* obj) {
  static_assert(kTracked<std::remove_cv_t<T>>,
                "objects the host owns reach scripts only as ruvo::Trackable; pass other "
                "classes by value, std::unique_ptr or std::shared_ptr");
  if (obj == nullptr) {
    lua_pushnil(L);
    return;
  }
  auto [ci, p] = Resolve(L, obj);
  if (PushCached(L, *ci, p, obj->Token())) return;
  ObjectBox* b = NewBox(L, 0);
  b->cls = ci;
  b->SetHost(p, obj->Life());
  FinishBox(L, *b, true, true);
}

/// Pushes a script-owned object constructed in the userdata (on the heap for Trackable ones,
/// whose identity must survive a hand-over to the host).
template <class T, class... A>
void PushNewObject(lua_State* L, const ClassInfo& ci, A&&... args) {
  if constexpr (kTracked<T> || alignof(T) > alignof(std::max_align_t)) {
    auto up = std::make_unique<T>(std::forward<A>(args)...);
    ObjectBox* b = NewBox(L, 0);
    b->ptr = up.release();
    b->cls = &ci;
    b->own = Ownership::kHeap;
    FinishBox(L, *b, true, kTracked<T>);
  } else {
    ObjectBox* b = NewBox(L, sizeof(T));
    b->ptr = new (reinterpret_cast<char*>(b) + kInlineOffset) T(std::forward<A>(args)...);
    b->cls = &ci;
    b->own = Ownership::kInline;
    FinishBox(L, *b, !std::is_trivially_destructible_v<T>, false);
  }
}

/// Pushes a script-owned heap object (from a std::unique_ptr); it is deleted as its class.
template <class T>
void PushUniqueObject(lua_State* L, std::unique_ptr<T> up) {
  if (!up) {
    lua_pushnil(L);
    return;
  }
  static_assert(std::has_virtual_destructor_v<T> || !std::is_polymorphic_v<T>,
                "a polymorphic class handed to scripts needs a virtual destructor");
  auto [ci, p] = Resolve(L, up.get());
  ObjectBox* b = NewBox(L, 0);
  up.release();
  b->ptr = p;
  b->cls = ci;
  b->own = Ownership::kHeap;
  FinishBox(L, *b, true, kTracked<T>);
}

/// Pushes an object shared with the host.
template <class T>
void PushSharedObject(lua_State* L, const std::shared_ptr<T>& sp) {
  if (!sp) {
    lua_pushnil(L);
    return;
  }
  auto [ci, p] = Resolve(L, sp.get());
  const LifeToken* token = nullptr;
  if constexpr (kTracked<std::remove_cv_t<T>>) token = sp->Token();
  if (PushCached(L, *ci, p, token)) return;
  auto holder =
      std::make_unique<std::shared_ptr<void>>(std::const_pointer_cast<std::remove_cv_t<T>>(sp));
  ObjectBox* b = NewBox(L, 0);
  b->ptr = p;
  b->cls = ci;
  b->own = Ownership::kShared;
  b->ext.shared = holder.release();
  FinishBox(L, *b, true, true);
}

/// Takes a script-owned object out of its box for the host (a std::unique_ptr parameter).
template <class T>
std::unique_ptr<T> TakeObject(lua_State* L, int idx);
/// Shares a script-owned object with the host (a std::shared_ptr parameter).
template <class T>
std::shared_ptr<T> ShareObject(lua_State* L, int idx);

[[noreturn]] void ThrowNotTransferable(lua_State* L, int idx, const char* what);
/// Enters the userdata at `idx` in the identity cache under its object pointer.
void CacheBox(lua_State* L, int idx);

template <class T>
std::unique_ptr<T> TakeObject(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return nullptr;
  T* p = ToObject<T>(L, idx);
  ObjectBox& b = *ToBox(L, idx);
  if (b.own == Ownership::kHeap) {
    // Deleting through T* is only sound for the exact class or a virtual destructor.
    if (b.cls->key != KeyOf<T>() && !std::has_virtual_destructor_v<T>)
      ThrowNotTransferable(L, idx, "cannot be taken as its base class");
    if constexpr (kTracked<T>) {
      b.SetHost(b.ptr, p->Life());  // stays usable while the host keeps it
    } else {
      b.ptr = nullptr;
      b.own = Ownership::kNone;
    }
    return std::unique_ptr<T>(p);
  }
  if constexpr (std::is_move_constructible_v<T>) {
    if (b.own == Ownership::kInline && b.cls->key == KeyOf<T>()) {
      auto up = std::make_unique<T>(std::move(*p));
      ReleaseBox(b);
      return up;
    }
  }
  ThrowNotTransferable(L, idx, "is not owned by the script");
}

template <class T>
std::shared_ptr<T> ShareObject(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return nullptr;
  T* p = ToObject<T>(L, idx);
  ObjectBox& b = *ToBox(L, idx);
  switch (b.own) {
    case Ownership::kShared:
      return std::shared_ptr<T>(*b.ext.shared, p);
    case Ownership::kHeap: {
      if (b.cls->destroy_heap == nullptr) break;
      auto holder = std::make_unique<std::shared_ptr<void>>(b.ptr, b.cls->destroy_heap);
      std::shared_ptr<T> out(*holder, p);
      b.ext.shared = holder.release();
      b.own = Ownership::kShared;
      CacheBox(L, idx);  // pushing the host's shared_ptr back finds this userdata
      return out;
    }
    case Ownership::kInline:
      if constexpr (std::is_move_constructible_v<T>) {
        if (b.cls->key == KeyOf<T>()) {
          auto sp = std::make_shared<T>(std::move(*p));
          auto holder = std::make_unique<std::shared_ptr<void>>(sp);
          ReleaseBox(b);
          b.ptr = sp.get();
          b.own = Ownership::kShared;
          b.ext.shared = holder.release();
          CacheBox(L, idx);
          UseCollectableMeta(L, idx);  // the holder must be freed with the userdata
          return sp;
        }
      }
      break;
    default:
      break;
  }
  ThrowNotTransferable(L, idx, "cannot be shared with the host");
}

}  // namespace ruvo::bind::detail
