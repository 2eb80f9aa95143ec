#pragma once
// Calling C++ from Lua. A bound member is a Member with one or more Overloads; each overload is
// an Invoker instantiated for the callable's type, so signatures are deduced at compile time.
// The lua_CFunction entry of a member with one overload calls that Invoker directly; with
// several, OverloadEntry picks one by argument count, then by how well each argument fits.
#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/bind/convert.h"
#include "script/bind/env_state.h"
#include "script/bind/guard.h"
#include "script/bind/lua_api.h"
#include "script/bind/object_box.h"
#include "script/bind/stack_guard.h"

namespace ruvo::bind {

/// Return type of a callable that pushed its results itself: the number of values pushed.
struct Pushed {
  int count;
};

namespace detail {

enum class MemberKind : std::uint8_t {
  kFunction,      // static function: arguments from 1
  kMethod,        // instance method: self at 1, arguments from 2
  kConstructor,   // __call of the class table: class at 1, arguments from 2
  kGetter,        // __index(self, key)
  kSetter,        // __newindex(self, key, value)
  kStaticGetter,  // __index(statics, key)
  kStaticSetter,  // __newindex(class, key, value)
};

constexpr bool HasSelf(MemberKind k) {
  return k == MemberKind::kMethod || k == MemberKind::kGetter || k == MemberKind::kSetter;
}
constexpr int FirstArg(MemberKind k) {
  return k == MemberKind::kFunction                                  ? 1
         : k == MemberKind::kMethod || k == MemberKind::kConstructor ? 2
                                                                     : 3;
}

struct Overload {
  int (*invoke)(lua_State* L, const Overload& ov) = nullptr;  // converts, calls, pushes
  int (*score)(lua_State* L) noexcept = nullptr;              // 0: does not fit
  void (*signature)(lua_State* L, std::string& out) = nullptr;
  lua_CFunction single = nullptr;   // entry while this is the member's only overload
  const unsigned* masks = nullptr;  // exact Lua types (TypeBit) per argument
  int min_args = 0;
  int max_args = 0;
  const void* target = nullptr;  // the callable, owned by the environment
};

/// A named member of a class (or a free function) with its overloads.
struct Member {
  std::string name;  // full name for messages: "Ruvo.Crypt.EnMD5"
  MemberKind kind = MemberKind::kFunction;
  int first = 1;
  std::vector<Overload> overloads;
  std::vector<std::vector<std::uint16_t>> by_count;  // candidate overloads per argument count
  // Recent resolutions by the arguments' Lua types, for choices those types decide alone.
  static constexpr int kCacheSize = 4;
  mutable std::uint32_t cache_key[kCacheSize] = {};
  mutable const Overload* cache_hit[kCacheSize] = {};
  mutable int cache_next = 0;

  void Add(const Overload& ov);
  /// The entry to install: the single overload's own, or the dispatcher.
  lua_CFunction Entry() const noexcept;
};

/// Dispatcher of members with several overloads (upvalue 1: the Member).
int OverloadEntry(lua_State* L);
/// Raises the wrong-argument-count error, or the bad-self one for a method called without its
/// object (the likelier mistake: '.' for ':').
[[noreturn]] void ThrowArity(lua_State* L, const Member& m, int nargs);
/// Whether argument 1 is an object of the method's class (destroyed or not); true for other
/// kinds of member. Looks the class up by name: for failed calls only.
bool SelfFits(lua_State* L, const Member& m) noexcept;
/// Appends "calling <method>: self is not a <class> (use ':')".
void AppendBadSelf(const Member& m, std::string& out);

// ---- callable signatures --------------------------------------------------------------------

template <class... T>
struct TypeList {
  static constexpr std::size_t kSize = sizeof...(T);
};
template <std::size_t I, class L>
struct At;
template <std::size_t I, class H, class... T>
struct At<I, TypeList<H, T...>> : At<I - 1, TypeList<T...>> {};
template <class H, class... T>
struct At<0, TypeList<H, T...>> {
  using type = H;
};
template <class L>
struct Rest;
template <class H, class... T>
struct Rest<TypeList<H, T...>> {
  using type = TypeList<T...>;
};

template <class F, class = void>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R(A...)> {
  using Ret = R;
  using Params = TypeList<A...>;
  using Class = void;
  static constexpr bool kMemberPtr = false;
};
template <class R, class... A>
struct FnTraits<R (*)(A...)> : FnTraits<R(A...)> {};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R(A...)> {};

#define RUVO_BIND_PMF(QUAL)                                  \
  template <class R, class C, class... A>                    \
  struct FnTraits<R (C::*)(A...) QUAL> : FnTraits<R(A...)> { \
    using Class = C;                                         \
    static constexpr bool kMemberPtr = true;                 \
  };
RUVO_BIND_PMF()
RUVO_BIND_PMF(const)
RUVO_BIND_PMF(noexcept)
RUVO_BIND_PMF(const noexcept)
RUVO_BIND_PMF(&)
RUVO_BIND_PMF(const&)
RUVO_BIND_PMF(&noexcept)
RUVO_BIND_PMF(const& noexcept)
#undef RUVO_BIND_PMF

template <class F>
struct FnTraits<F, std::void_t<decltype(&F::operator())>> : FnTraits<decltype(&F::operator())> {
  using Class = void;
  static constexpr bool kMemberPtr = false;
};

// ---- parameters -----------------------------------------------------------------------------

/// How one C++ parameter is read from the stack.
template <class P, class = void>
struct Arg {
  using D = std::remove_cv_t<std::remove_reference_t<P>>;
  static_assert(!std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>> ||
                    kIsObject<D>,
                "non-const reference parameters are supported for bound classes only");
  static_assert(!std::is_rvalue_reference_v<P> || !kIsObject<D>,
                "take bound objects by reference, pointer or value");
  static constexpr int kSlots = 1;
  static constexpr bool kOptional = kIsOptional<D>;
  static constexpr unsigned kTypes = TypesOf<D>::value;
  using Storage = std::conditional_t<kIsObject<D>, D*, D>;
  static Storage Get(lua_State* L, int idx) { return Converter<D>::Get(L, idx); }
  static decltype(auto) Pass(Storage& s) {
    if constexpr (kIsObject<D>) {
      return static_cast<D&>(*s);
    } else if constexpr (std::is_reference_v<P>) {
      return static_cast<const D&>(s);
    } else {
      return static_cast<D&&>(s);
    }
  }
  static int Match(lua_State* L, int idx) noexcept { return Converter<D>::Match(L, idx); }
  static void Name(lua_State* L, std::string& out) { Converter<D>::Name(L, out); }
};

/// The calling thread itself; takes no Lua value.
template <>
struct Arg<lua_State*> {
  static constexpr int kSlots = 0;
  static constexpr bool kOptional = true;
  static constexpr unsigned kTypes = kAnyType;
  using Storage = lua_State*;
  static Storage Get(lua_State* L, int) noexcept { return L; }
  static lua_State* Pass(Storage s) noexcept { return s; }
  static int Match(lua_State*, int) noexcept { return 0; }
  static void Name(lua_State*, std::string&) {}
};

/// Ownership is taken only once every argument has converted, so a failed call loses nothing.
template <class T>
struct Arg<std::unique_ptr<T>> {
  static constexpr int kSlots = 1;
  static constexpr bool kOptional = false;
  static constexpr unsigned kTypes = TypeBit(LUA_TUSERDATA) | kNilBits;
  struct Storage {
    lua_State* L;
    int idx;
  };
  static Storage Get(lua_State* L, int idx) {
    if (!lua_isnoneornil(L, idx)) ToObject<T>(L, idx);
    return Storage{L, idx};
  }
  static std::unique_ptr<T> Pass(Storage& s) { return TakeObject<T>(s.L, s.idx); }
  static int Match(lua_State* L, int idx) noexcept { return Converter<T*>::Match(L, idx); }
  static void Name(lua_State* L, std::string& out) { Converter<T*>::Name(L, out); }
};

template <class List>
struct Params;
template <class... P>
struct Params<TypeList<P...>> {
  static constexpr std::size_t kCount = sizeof...(P);
  static constexpr int kSlots[] = {Arg<P>::kSlots..., 0};
  static constexpr bool kOptional[] = {Arg<P>::kOptional..., true};
  static constexpr int Offset(std::size_t i) {
    int o = 0;
    for (std::size_t k = 0; k < i; ++k) o += kSlots[k];
    return o;
  }
  static constexpr int kMax = Offset(kCount);
  static constexpr int MinArgs() {
    // Trailing optional parameters may be left out.
    std::size_t n = kCount;
    while (n > 0 && kOptional[n - 1]) --n;
    return Offset(n);
  }
  static constexpr int kMin = MinArgs();
  // Exact Lua types per argument position, for overload resolution.
  static constexpr std::array<unsigned, kMax + 1> kMasks = [] {
    std::array<unsigned, kMax + 1> a{};
    std::size_t k = 0;
    ((Arg<P>::kSlots > 0 ? void(a[k++] = Arg<P>::kTypes) : void()), ...);
    return a;
  }();
};

/// Pushes a callable's result; pushing cannot raise a Lua error (see NoThrowAlloc).
template <class R, class V>
int PushResult(lua_State* L, V&& v) {
  using D = std::remove_cv_t<std::remove_reference_t<R>>;
  if constexpr (!kIsObject<D> && !PushAllocatesOf<D>::value) {
    return Converter<D>::Push(L, v);  // numbers and booleans need no allocation
  }
  NoThrowAlloc guard(L);
  if constexpr (std::is_lvalue_reference_v<R> && kIsObject<D>) {
    if constexpr (kTracked<D>) {
      PushHostObject(L, &v);
      return 1;
    } else {
      return Converter<D>::Push(L, v);
    }
  } else {
    return Converter<D>::Push(L, std::forward<V>(v));
  }
}

// ---- the invoker ----------------------------------------------------------------------------

template <class F, MemberKind K>
struct Invoker {
  using Traits = FnTraits<F>;
  using R = typename Traits::Ret;
  static constexpr bool kSelf = HasSelf(K);
  static constexpr bool kPmf = Traits::kMemberPtr;
  static_assert(!kPmf || kSelf, "member function pointers are bound as methods or properties");
  static_assert(kPmf || !kSelf || Traits::Params::kSize > 0, "a method takes its object first");

  // The object parameter: the class of a member pointer, or the first parameter otherwise.
  struct PmfSelf {
    using Param = typename Traits::Class&;
    using Plist = typename Traits::Params;
  };
  struct FreeSelf {
    using Param = typename At<0, typename Traits::Params>::type;
    using Plist = typename Rest<typename Traits::Params>::type;
  };
  struct NoSelf {
    using Param = void;
    using Plist = typename Traits::Params;
  };
  using SelfInfo = std::conditional_t<kPmf, PmfSelf, std::conditional_t<kSelf, FreeSelf, NoSelf>>;
  using SelfParam = typename SelfInfo::Param;
  using Plist = typename SelfInfo::Plist;
  using P = Params<Plist>;
  static constexpr int kFirst = FirstArg(K);
  static constexpr int kMin = P::kMin;
  static constexpr int kMax = P::kMax;

  template <std::size_t I>
  using ParamAt = typename At<I, Plist>::type;

  static int Call(lua_State* L, const Overload& ov) {
    if constexpr (kMax + kFirst > LUA_MINSTACK - 2) lua_checkstack(L, kMax + kFirst + 4);
    return Run(L, *static_cast<const F*>(ov.target), std::make_index_sequence<P::kCount>{});
  }

  static int Score(lua_State* L) noexcept {
    return ScoreAll(L, std::make_index_sequence<P::kCount>{});
  }

  static void Signature(lua_State* L, std::string& out) {
    out += '(';
    bool first = true;
    SignatureAll(L, out, first, std::make_index_sequence<P::kCount>{});
    out += ')';
  }

 private:
  template <std::size_t... I>
  static int Run([[maybe_unused]] lua_State* L, const F& f, std::index_sequence<I...>) {
    if constexpr (kSelf) {
      using SelfD = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<SelfParam>>>;
      static_assert(kIsObject<SelfD>, "the object parameter must be a bound class");
      SelfD* self = ToObject<SelfD>(L, 1);
      std::tuple<typename Arg<ParamAt<I>>::Storage...> args{
          Arg<ParamAt<I>>::Get(L, kFirst + P::Offset(I))...};
      return Finish(L, [&]() -> decltype(auto) {
        if constexpr (kPmf) {
          return (self->*f)(Arg<ParamAt<I>>::Pass(std::get<I>(args))...);
        } else if constexpr (std::is_pointer_v<SelfParam>) {
          return f(self, Arg<ParamAt<I>>::Pass(std::get<I>(args))...);
        } else {
          return f(*self, Arg<ParamAt<I>>::Pass(std::get<I>(args))...);
        }
      });
    } else {
      std::tuple<typename Arg<ParamAt<I>>::Storage...> args{
          Arg<ParamAt<I>>::Get(L, kFirst + P::Offset(I))...};
      return Finish(
          L, [&]() -> decltype(auto) { return f(Arg<ParamAt<I>>::Pass(std::get<I>(args))...); });
    }
  }

  template <class Do>
  static int Finish(lua_State* L, Do&& call) {
    if constexpr (std::is_void_v<R>) {
      call();
      return 0;
    } else if constexpr (std::is_same_v<std::remove_cv_t<R>, Pushed>) {
      return call().count;
    } else {
      decltype(auto) r = call();
      return PushResult<R>(L, static_cast<R&&>(r));
    }
  }

  template <std::size_t... I>
  static int ScoreAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>) noexcept {
    int total = 1;
    bool ok = (ScoreOne<I>(L, total) && ...);
    return ok ? total : 0;
  }
  template <std::size_t I>
  static bool ScoreOne(lua_State* L, int& total) noexcept {
    using A = Arg<ParamAt<I>>;
    if constexpr (A::kSlots == 0) {
      return true;
    } else {
      int m = A::Match(L, kFirst + P::Offset(I));
      total += m;
      return m > 0;
    }
  }
  template <std::size_t... I>
  static void SignatureAll([[maybe_unused]] lua_State* L, [[maybe_unused]] std::string& out,
                           [[maybe_unused]] bool& first, std::index_sequence<I...>) {
    (SignatureOne<I>(L, out, first), ...);
  }
  template <std::size_t I>
  static void SignatureOne(lua_State* L, std::string& out, bool& first) {
    using A = Arg<ParamAt<I>>;
    if constexpr (A::kSlots > 0) {
      if (!first) out += ", ";
      first = false;
      A::Name(L, out);
    }
  }
};

/// Entry of a member with a single overload (upvalue 1: the Member).
template <class Inv>
int SingleEntry(lua_State* L) {
  const auto* m = static_cast<const Member*>(lua_touserdata(L, lua_upvalueindex(1)));
#ifndef NDEBUG
  const int top = lua_gettop(L);
#endif
  const int r = Guard(m, [L, m]() {
    const int n = lua_gettop(L) - (Inv::kFirst - 1);
    if (n < Inv::kMin || n > Inv::kMax) ThrowArity(L, *m, n);
    return Inv::Call(L, m->overloads.front());
  });
  if (r < 0) RaisePending(L, r);
  assert(lua_gettop(L) >= top + r && "bound call pushed fewer results than it returned");
  return r;
}

template <class F, MemberKind K>
Overload MakeOverload(const F* target) {
  using Inv = Invoker<F, K>;
  Overload ov;
  ov.invoke = &Inv::Call;
  ov.score = &Inv::Score;
  ov.signature = &Inv::Signature;
  ov.single = &SingleEntry<Inv>;
  ov.masks = Inv::P::kMasks.data();
  ov.min_args = Inv::kMin;
  ov.max_args = Inv::kMax;
  ov.target = target;
  return ov;
}

/// Calls a getter or setter member from a metamethod; raises on failure.
int CallAccessor(lua_State* L, const Member& m);

}  // namespace detail

/// A set of overloads for one name: `Method("Encrypt", Overloads(&A::F, &A::G))`.
template <class... F>
struct OverloadSet {
  std::tuple<F...> fns;
};

template <class... F>
OverloadSet<std::decay_t<F>...> Overloads(F&&... f) {
  return OverloadSet<std::decay_t<F>...>{std::tuple<std::decay_t<F>...>(std::forward<F>(f)...)};
}

}  // namespace ruvo::bind
