#pragma once
// Declarative registration of a C++ class for scripts, once per environment:
//
//   bind::Class<Crypt>(env, "Ruvo.Crypt")
//       .StaticFunction("EnMD5", &Crypt::EnMD5)
//       .StaticFunction("AESEncrypt", bind::Overloads(
//            static_cast<Bytes (*)(const std::string&, const std::string&)>(&Crypt::AESEncrypt),
//            static_cast<Bytes (*)(const Bytes&, const std::string&)>(&Crypt::AESEncrypt)))
//       .StaticProperty("ABPassWord", &Crypt::GetABPassWord, &Crypt::SetABPassWord)
//       .Constant("LuaHeadName", Crypt::kLuaHeadName);
//   bind::Class<Fighter, Actor>(env, "Ruvo.CombatLogic.Fighter")   // Actor registered first
//       .Constructor<int>()
//       .Method("Run", &Fighter::Run)
//       .Property("Name", &Fighter::GetName, &Fighter::SetName)
//       .Field("Speed", &Fighter::mSpeed);
//
// Scripts then write `Ruvo.Crypt.EnMD5("x")`, `local f = Ruvo.CombatLogic.Fighter(3)`,
// `f:Run()`, `f.Speed = 2`. A class named inside another one's path (`Ruvo.CEntity.Config`) is
// reached as a field of the outer class table. Members of bases are copied down to derived
// classes, including those a base adds later; a derived class's own member of the same name
// wins. Naming the same member again adds an overload. Registering under a name already taken
// by another class throws InvalidOperationError.
//
// Objects: a constructor makes an object the script owns (garbage collection destroys it);
// a Trackable object the host returns by pointer or reference stays the host's, and a script
// using it after the host destroyed it gets "attempt to use a destroyed <class>". Classes
// that are not Trackable are values: returning one copies it. A std::unique_ptr parameter
// takes a script-owned object over (a Trackable one stays usable, others become unusable to
// the script); a std::shared_ptr parameter shares it.
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "script/bind/convert.h"
#include "script/bind/env_state.h"
#include "script/bind/invoke.h"
#include "script/bind/lua_env.h"
#include "script/bind/object_box.h"

namespace ruvo::bind {

namespace detail {

struct BaseLink {
  const void* key;
  UpcastFn up;
  bool fixed;  // a non-virtual base: the pointer adjustment is a constant
};

/// Downcasting is ill-formed exactly when B is a virtual base of D.
template <class D, class B>
inline constexpr bool kNonVirtualBase = requires(B* b) {
  static_cast<D*>(b);
};

ClassInfo& OpenClass(EnvState& st, std::string_view full_name, const void* key,
                     const std::type_info& type, const BaseLink* bases, std::size_t nbases,
                     DestroyFn destroy_inline, DestroyFn destroy_heap);
/// Adds an overload to function, method or constructor `name` of the class.
void AddOverload(EnvState& st, ClassInfo& ci, std::string_view name, MemberKind kind,
                 const Overload& ov);
/// Adds a property; `set` is null for a read-only one.
void AddProperty(EnvState& st, ClassInfo& ci, std::string_view name, bool is_static,
                 const Overload& get, const Overload* set);
/// Adds the value on top of the stack (popped) as a static read-only value.
void AddConstant(EnvState& st, ClassInfo& ci, std::string_view name);
/// Adds an overload of the free function at a global path.
void AddFreeFunction(EnvState& st, std::string_view path, const Overload& ov);

template <class D, class B>
void* Upcast(void* p) {
  return static_cast<B*>(static_cast<D*>(p));
}

template <class T, class... A>
struct ConstructInPlace {
  const ClassInfo* ci;
  Pushed operator()(lua_State* L, A... a) const {
    PushNewObject<T>(L, *ci, std::forward<A>(a)...);
    return Pushed{1};
  }
};

template <class F>
inline constexpr bool kIsOverloadSet = false;
template <class... F>
inline constexpr bool kIsOverloadSet<OverloadSet<F...>> = true;

}  // namespace detail

template <class T, class... Bases>
class Class {
  static_assert(std::is_class_v<T>, "only classes are bound");
  static_assert((std::is_base_of_v<Bases, T> && ...),
                "Class<T, Bases...>: T must derive from Bases");

 public:
  /// Opens the class `full_name` ("Ruvo.CombatLogic.Fighter") in `env`; bases come first.
  Class(LuaEnv& env, std::string_view full_name) : st_(env.Internal()), ci_(&Open(full_name)) {}

  /// A constructor taking `A...` (overloads accumulate).
  template <class... A>
  Class& Constructor() {
    using F = detail::ConstructInPlace<T, A...>;
    const F* f = st_.Keep(F{ci_});
    detail::AddOverload(st_, *ci_, "", detail::MemberKind::kConstructor,
                        detail::MakeOverload<F, detail::MemberKind::kConstructor>(f));
    return *this;
  }
  /// A constructor made of a factory returning T, std::unique_ptr<T> or std::shared_ptr<T>.
  template <class F>
  Class& Constructor(F factory) {
    return Add<detail::MemberKind::kConstructor>("", std::move(factory));
  }
  /// An instance method: a member function pointer, or a callable taking the object first.
  template <class F>
  Class& Method(std::string_view name, F f) {
    return Add<detail::MemberKind::kMethod>(name, std::move(f));
  }
  /// A static function called with '.'.
  template <class F>
  Class& StaticFunction(std::string_view name, F f) {
    return Add<detail::MemberKind::kFunction>(name, std::move(f));
  }
  /// A read-only instance property from a getter (member function or callable(const T&)).
  template <class G>
  Class& Property(std::string_view name, G get) {
    detail::AddProperty(st_, *ci_, name, false, Accessor<detail::MemberKind::kGetter>(get),
                        nullptr);
    return *this;
  }
  /// A read-write instance property.
  template <class G, class S>
  Class& Property(std::string_view name, G get, S set) {
    const detail::Overload s = Accessor<detail::MemberKind::kSetter>(set);
    detail::AddProperty(st_, *ci_, name, false, Accessor<detail::MemberKind::kGetter>(get), &s);
    return *this;
  }
  /// A data member; read-only when it is const.
  template <class M, class C>
  Class& Field(std::string_view name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    auto get = [member](C& self) -> M& { return self.*member; };
    if constexpr (std::is_const_v<M> || !std::is_copy_assignable_v<M>) {
      return Property(name, get);
    } else {
      return Property(name, get, [member](C& self, const M& v) { self.*member = v; });
    }
  }
  /// A data member scripts may read but not assign.
  template <class M, class C>
  Class& ReadOnlyField(std::string_view name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    return Property(name, [member](C& self) -> const M& { return self.*member; });
  }
  /// A read-only static property from a getter callable().
  template <class G>
  Class& StaticProperty(std::string_view name, G get) {
    detail::AddProperty(st_, *ci_, name, true, Accessor<detail::MemberKind::kStaticGetter>(get),
                        nullptr);
    return *this;
  }
  /// A read-write static property.
  template <class G, class S>
  Class& StaticProperty(std::string_view name, G get, S set) {
    const detail::Overload s = Accessor<detail::MemberKind::kStaticSetter>(set);
    detail::AddProperty(st_, *ci_, name, true, Accessor<detail::MemberKind::kStaticGetter>(get),
                        &s);
    return *this;
  }
  /// A static variable, read live; read-only when it is const.
  template <class V>
  Class& StaticField(std::string_view name, V* var) {
    auto get = [var]() -> V& { return *var; };
    if constexpr (std::is_const_v<V>) {
      return StaticProperty(name, get);
    } else {
      return StaticProperty(name, get, [var](const V& v) { *var = v; });
    }
  }
  /// A static read-only value or constant, converted once now.
  template <class V>
  Class& Constant(std::string_view name, const V& value) {
    lua_State* L = st_.L;
    detail::NoThrowAlloc guard(st_);
    if (!lua_checkstack(L, 4) || detail::PushArg(L, value) != 1) {
      throw InvalidOperationError("a constant is one value");
    }
    detail::AddConstant(st_, *ci_, name);
    return *this;
  }

 private:
  detail::ClassInfo& Open(std::string_view full_name) {
    const detail::BaseLink bases[] = {
        {detail::KeyOf<Bases>(), &detail::Upcast<T, Bases>, detail::kNonVirtualBase<T, Bases>}...,
        {nullptr, nullptr, false}};
    return detail::OpenClass(st_, full_name, detail::KeyOf<T>(), typeid(T), bases, sizeof...(Bases),
                             detail::InlineDestructor<T>(), detail::HeapDestructor<T>());
  }

  template <detail::MemberKind K, class F>
  Class& Add(std::string_view name, F f) {
    if constexpr (detail::kIsOverloadSet<F>) {
      std::apply([&](auto&... g) { (Add<K>(name, std::move(g)), ...); }, f.fns);
    } else {
      const F* p = st_.Keep(std::move(f));
      detail::AddOverload(st_, *ci_, name, K, detail::MakeOverload<F, K>(p));
    }
    return *this;
  }

  template <detail::MemberKind K, class F>
  detail::Overload Accessor(F f) {
    return detail::MakeOverload<F, K>(st_.Keep(std::move(f)));
  }

  detail::EnvState& st_;
  detail::ClassInfo* ci_;
};

/// Binds a free function at a global path ("Ruvo.Log" or "print2"); naming it again adds an
/// overload. Inside a class's path it becomes a static function of that class.
template <class F>
void Function(LuaEnv& env, std::string_view path, F f) {
  detail::EnvState& st = env.Internal();
  if constexpr (detail::kIsOverloadSet<F>) {
    std::apply([&](auto&... g) { (Function(env, path, std::move(g)), ...); }, f.fns);
  } else {
    const F* p = st.Keep(std::move(f));
    detail::AddFreeFunction(st, path, detail::MakeOverload<F, detail::MemberKind::kFunction>(p));
  }
}

}  // namespace ruvo::bind
