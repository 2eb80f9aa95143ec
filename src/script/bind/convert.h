#pragma once
// Conversions between Lua values and C++ types. `Converter<T>` is the extension point: another
// module offers its own type by specializing it in namespace ruvo::bind with
//
//   static T Get(lua_State* L, int idx);      // the value at idx (may be past the top: nil);
//                                             // throws ConversionError (see ThrowMismatch);
//                                             // must not call Lua functions that allocate/raise
//   static int Match(lua_State* L, int idx) noexcept;  // fit for overloads: 0 none .. 3 exact
//   static int Push(lua_State* L, const T& v); // pushes, returns the count; runs where Lua
//                                             // allocation cannot raise, may throw C++ errors
//   static void Name(lua_State* L, std::string& out);  // appends the type's script-side name
//
// Optional members: `kSlots` (stack values read and pushed, default 1), `kBorrows` (Get points
// into Lua memory and is valid only while the value stays on the stack), `kObject` (Get returns
// a pointer to a bound class), `kTypes` (detail::TypeBit mask of the Lua types that fit exactly,
// which lets overload resolution skip Match), `kPushAllocates` (false when Push never
// allocates). Every class type without its own Converter is a bound class.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/bind/bind_error.h"
#include "script/bind/lua_api.h"
#include "script/bind/object_box.h"

namespace ruvo::bind {

/// A byte array; reaches scripts as a (binary-safe) Lua string.
using Bytes = std::vector<std::uint8_t>;

/// Appends a description of the value at `idx` ("nil", "integer 3", "Ruvo.CEntity"...).
void DescribeValue(lua_State* L, int idx, std::string& out);
/// Throws ConversionError "expected <expected>, got <value at idx>".
[[noreturn]] void ThrowMismatch(lua_State* L, int idx, std::string_view expected);
/// Throws ConversionError for an integer outside [lo, hi].
[[noreturn]] void ThrowRange(lua_State* L, int idx, lua_Integer lo, lua_Integer hi);
/// Throws ConversionError for a number outside single precision.
[[noreturn]] void ThrowFloatRange(lua_State* L, int idx);

template <class T, class Enable = void>
struct Converter;

namespace detail {

template <class T, class = void>
struct SlotsOf : std::integral_constant<int, 1> {};
template <class T>
struct SlotsOf<T, std::void_t<decltype(Converter<T>::kSlots)>>
    : std::integral_constant<int, Converter<T>::kSlots> {};

template <class T, class = void>
struct BorrowsOf : std::false_type {};
template <class T>
struct BorrowsOf<T, std::void_t<decltype(Converter<T>::kBorrows)>>
    : std::bool_constant<Converter<T>::kBorrows> {};

template <class T, class = void>
struct ObjectOf : std::false_type {};
template <class T>
struct ObjectOf<T, std::void_t<decltype(Converter<T>::kObject)>>
    : std::bool_constant<Converter<T>::kObject> {};

template <class T, class = void>
struct PushAllocatesOf : std::true_type {};

/// Bit of a Lua type (LUA_TNONE included) in a type mask.
constexpr unsigned TypeBit(int t) { return 1u << (t + 1); }
constexpr unsigned kAnyType = ~0u;
template <class T, class = void>
struct TypesOf : std::integral_constant<unsigned, kAnyType> {};
template <class T>
struct TypesOf<T, std::void_t<decltype(Converter<T>::kTypes)>>
    : std::integral_constant<unsigned, Converter<T>::kTypes> {};
constexpr unsigned kNilBits = TypeBit(LUA_TNIL) | TypeBit(LUA_TNONE);
template <class T>
struct PushAllocatesOf<T, std::void_t<decltype(Converter<T>::kPushAllocates)>>
    : std::bool_constant<Converter<T>::kPushAllocates> {};

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

/// Formats a Lua number the way tostring does, without touching the Lua stack.
std::string NumberText(lua_State* L, int idx);

/// True when the value at idx is a number with an integral value that fits lua_Integer.
inline bool ToInteger(lua_State* L, int idx, lua_Integer& out) noexcept {
  if (lua_type(L, idx) != LUA_TNUMBER) return false;
  int ok = 0;
  out = lua_tointegerx(L, idx, &ok);  // exact conversion only: 1.5 fails
  return ok != 0;
}

}  // namespace detail

template <class T>
inline constexpr int kSlots = detail::SlotsOf<T>::value;
template <class T>
inline constexpr bool kBorrows = detail::BorrowsOf<T>::value;
template <class T>
inline constexpr bool kIsObject = detail::ObjectOf<T>::value;

/// The value at idx as T by value (copies a bound object).
template <class T>
T GetValue(lua_State* L, int idx) {
  if constexpr (kIsObject<T>) {
    return *Converter<T>::Get(L, idx);
  } else {
    return Converter<T>::Get(L, idx);
  }
}

/// Pushes v through its Converter; returns the number of values pushed.
template <class T>
int Push(lua_State* L, T&& v) {
  return Converter<std::remove_cv_t<std::remove_reference_t<T>>>::Push(L, std::forward<T>(v));
}

// ---- numbers and booleans -------------------------------------------------------------------

template <class T>
struct Converter<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr bool kPushAllocates = false;
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TNUMBER);
  using Limits = std::numeric_limits<T>;
  static constexpr bool InRange(lua_Integer v) noexcept {
    if constexpr (std::is_signed_v<T>) {
      return v >= static_cast<lua_Integer>(Limits::min()) &&
             v <= static_cast<lua_Integer>(Limits::max());
    } else if constexpr (sizeof(T) >= sizeof(lua_Integer)) {
      return v >= 0;
    } else {
      return v >= 0 && v <= static_cast<lua_Integer>(Limits::max());
    }
  }
  // Like luaL_checkinteger: numbers with an integral value and numeric strings convert.
  static T Get(lua_State* L, int idx) {
    int ok = 0;
    const lua_Integer v = lua_tointegerx(L, idx, &ok);
    if (!ok) ThrowMismatch(L, idx, "integer");
    if (!InRange(v)) {
      constexpr lua_Integer hi = sizeof(T) >= sizeof(lua_Integer) && !std::is_signed_v<T>
                                     ? std::numeric_limits<lua_Integer>::max()
                                     : static_cast<lua_Integer>(Limits::max());
      ThrowRange(L, idx, static_cast<lua_Integer>(Limits::min()), hi);
    }
    return static_cast<T>(v);
  }
  static int Match(lua_State* L, int idx) noexcept {
    lua_Integer v;
    if (!detail::ToInteger(L, idx, v) || !InRange(v)) return 0;
    return lua_isinteger(L, idx) ? 3 : 1;
  }
  static int Push(lua_State* L, T v) noexcept {
    if constexpr (!std::is_signed_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
      if (v > static_cast<T>(std::numeric_limits<lua_Integer>::max())) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return 1;
      }
    }
    lua_pushinteger(L, static_cast<lua_Integer>(v));
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "integer"; }
};

template <class T>
struct Converter<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr bool kPushAllocates = false;
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TNUMBER);
  // Like luaL_checknumber: numbers and numeric strings convert.
  static T Get(lua_State* L, int idx) {
    int ok = 0;
    const lua_Number v = lua_tonumberx(L, idx, &ok);
    if (!ok) ThrowMismatch(L, idx, "number");
    if constexpr (sizeof(T) < sizeof(lua_Number)) {
      // Converting a finite double beyond float's range is undefined behaviour.
      if (std::isfinite(v) && std::fabs(v) > static_cast<lua_Number>(std::numeric_limits<T>::max()))
        ThrowFloatRange(L, idx);
    }
    return static_cast<T>(v);
  }
  static int Match(lua_State* L, int idx) noexcept {
    if (lua_type(L, idx) != LUA_TNUMBER) return 0;
    return lua_isinteger(L, idx) ? 2 : 3;
  }
  static int Push(lua_State* L, T v) noexcept {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "number"; }
};

template <>
struct Converter<bool> {
  static constexpr bool kPushAllocates = false;
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TBOOLEAN);
  static bool Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TBOOLEAN) ThrowMismatch(L, idx, "boolean");
    return lua_toboolean(L, idx) != 0;
  }
  static int Match(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TBOOLEAN ? 3 : 0;
  }
  static int Push(lua_State* L, bool v) noexcept {
    lua_pushboolean(L, v ? 1 : 0);
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "boolean"; }
};

/// Enumerations pass as their numbers; out-of-range values of the underlying type are refused.
template <class T>
struct Converter<T, std::enable_if_t<std::is_enum_v<T>>> {
  static constexpr bool kPushAllocates = false;
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TNUMBER);
  using U = std::underlying_type_t<T>;
  static T Get(lua_State* L, int idx) { return static_cast<T>(Converter<U>::Get(L, idx)); }
  static int Match(lua_State* L, int idx) noexcept { return Converter<U>::Match(L, idx); }
  static int Push(lua_State* L, T v) noexcept { return Converter<U>::Push(L, static_cast<U>(v)); }
  static void Name(lua_State*, std::string& out) { out += "integer"; }
};

// ---- text and bytes -------------------------------------------------------------------------

template <>
struct Converter<std::string> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TSTRING);
  static std::string Get(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
      case LUA_TSTRING: {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string(s, n);
      }
      case LUA_TNUMBER:
        return detail::NumberText(L, idx);
      default:
        ThrowMismatch(L, idx, "string");
    }
  }
  static int Match(lua_State* L, int idx) noexcept {
    int t = lua_type(L, idx);
    return t == LUA_TSTRING ? 3 : t == LUA_TNUMBER ? 1 : 0;
  }
  static int Push(lua_State* L, const std::string& v) {
    lua_pushlstring(L, v.data(), v.size());
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "string"; }
};

/// A view of a Lua string argument: valid for the duration of the bound call.
template <>
struct Converter<std::string_view> {
  static constexpr bool kBorrows = true;
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TSTRING);
  static std::string_view Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TSTRING) ThrowMismatch(L, idx, "string");
    std::size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    return std::string_view(s, n);
  }
  static int Match(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TSTRING ? 3 : 0;
  }
  static int Push(lua_State* L, std::string_view v) {
    lua_pushlstring(L, v.data(), v.size());
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "string"; }
};

template <>
struct Converter<const char*> {
  static constexpr bool kBorrows = true;
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TSTRING) | detail::kNilBits;
  static const char* Get(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TNIL || lua_type(L, idx) == LUA_TNONE) return nullptr;
    if (lua_type(L, idx) != LUA_TSTRING) ThrowMismatch(L, idx, "string");
    return lua_tostring(L, idx);
  }
  static int Match(lua_State* L, int idx) noexcept {
    int t = lua_type(L, idx);
    return t == LUA_TSTRING ? 3 : (t == LUA_TNIL || t == LUA_TNONE) ? 1 : 0;
  }
  static int Push(lua_State* L, const char* v) {
    if (v == nullptr) {
      lua_pushnil(L);
    } else {
      lua_pushstring(L, v);
    }
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "string"; }
};

template <>
struct Converter<Bytes> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TSTRING);
  static Bytes Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TSTRING) ThrowMismatch(L, idx, "bytes");
    std::size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    const auto* p = reinterpret_cast<const std::uint8_t*>(s);
    return Bytes(p, p + n);
  }
  // A Lua string fits text better than bytes, so text overloads win a tie.
  static int Match(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TSTRING ? 2 : 0;
  }
  static int Push(lua_State* L, const Bytes& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "bytes"; }
};

template <>
struct Converter<std::nullptr_t> {
  static constexpr bool kPushAllocates = false;
  static constexpr unsigned kTypes = detail::kNilBits;
  static std::nullptr_t Get(lua_State* L, int idx) {
    if (!lua_isnoneornil(L, idx)) ThrowMismatch(L, idx, "nil");
    return nullptr;
  }
  static int Match(lua_State* L, int idx) noexcept { return lua_isnoneornil(L, idx) ? 3 : 0; }
  static int Push(lua_State* L, std::nullptr_t) noexcept {
    lua_pushnil(L);
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "nil"; }
};

// ---- standard containers --------------------------------------------------------------------

template <class T>
struct Converter<std::optional<T>> {
  static constexpr unsigned kTypes = detail::TypesOf<T>::value | detail::kNilBits;
  static constexpr bool kPushAllocates = detail::PushAllocatesOf<T>::value;
  static constexpr bool kBorrows = bind::kBorrows<T>;
  static std::optional<T> Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    return GetValue<T>(L, idx);
  }
  static int Match(lua_State* L, int idx) noexcept {
    return lua_isnoneornil(L, idx) ? 2 : Converter<T>::Match(L, idx);
  }
  static int Push(lua_State* L, const std::optional<T>& v) {
    if (!v) {
      lua_pushnil(L);
      return 1;
    }
    return Converter<T>::Push(L, *v);
  }
  static void Name(lua_State* L, std::string& out) {
    Converter<T>::Name(L, out);
    out += " or nil";
  }
};

namespace detail {
[[noreturn]] void RethrowElement(lua_State* L, int idx, const ConversionError& e, const char* what,
                                 std::string_view where);
inline void EnsureStack(lua_State* L, int n) {
  if (!lua_checkstack(L, n)) throw ConversionError(0, "Lua stack overflow");
}
}  // namespace detail

/// Sequences: 1-based Lua tables.
template <class T, class A>
struct Converter<std::vector<T, A>, std::enable_if_t<!std::is_same_v<std::vector<T, A>, Bytes>>> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TTABLE);
  static_assert(!bind::kBorrows<T>, "elements would point into values popped off the stack");
  static std::vector<T, A> Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) ThrowMismatch(L, idx, "table");
    idx = lua_absindex(L, idx);
    detail::EnsureStack(L, 2);
    std::vector<T, A> out;
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    out.reserve(static_cast<std::size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, idx, i);
      try {
        out.push_back(GetValue<T>(L, -1));
      } catch (const ConversionError& e) {
        detail::RethrowElement(L, idx, e, "element", std::to_string(i));
      }
      lua_pop(L, 1);
    }
    return out;
  }
  static int Match(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TTABLE ? 2 : 0;
  }
  static int Push(lua_State* L, const std::vector<T, A>& v) {
    detail::EnsureStack(L, 3);
    lua_createtable(L, static_cast<int>(v.size()), 0);
    lua_Integer i = 0;
    for (const auto& e : v) {
      if (Converter<T>::Push(L, e) != 1)
        throw ConversionError(0, "sequence element is not one value");
      lua_rawseti(L, -2, ++i);
    }
    return 1;
  }
  static void Name(lua_State* L, std::string& out) {
    out += "table of ";
    Converter<T>::Name(L, out);
  }
};

namespace detail {
template <class M>
struct MapConverter {
  static constexpr unsigned kTypes = TypeBit(LUA_TTABLE);
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static_assert(!bind::kBorrows<K> && !bind::kBorrows<V>, "entries would outlive the stack");
  static M Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) ThrowMismatch(L, idx, "table");
    idx = lua_absindex(L, idx);
    EnsureStack(L, 3);
    M out;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      try {
        // Converters never modify the stack values, so lua_next stays valid.
        out.emplace(GetValue<K>(L, -2), GetValue<V>(L, -1));
      } catch (const ConversionError& e) {
        RethrowElement(L, idx, e, "entry", "");
      }
      lua_pop(L, 1);
    }
    return out;
  }
  static int Match(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TTABLE ? 2 : 0;
  }
  static int Push(lua_State* L, const M& m) {
    EnsureStack(L, 4);
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (const auto& [k, v] : m) {
      if constexpr (std::is_floating_point_v<K>) {
        if (std::isnan(k)) throw ConversionError(0, "a NaN cannot be a table key");
      }
      if (Converter<K>::Push(L, k) != 1 || Converter<V>::Push(L, v) != 1)
        throw ConversionError(0, "table entry is not one key and one value");
      if (lua_isnil(L, -2)) throw ConversionError(0, "nil cannot be a table key");
      lua_rawset(L, -3);
    }
    return 1;
  }
  static void Name(lua_State*, std::string& out) { out += "table"; }
};
}  // namespace detail

template <class K, class V, class C, class A>
struct Converter<std::map<K, V, C, A>> : detail::MapConverter<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Converter<std::unordered_map<K, V, H, E, A>>
    : detail::MapConverter<std::unordered_map<K, V, H, E, A>> {};

/// Several results: a tuple pushes its elements as separate values and reads consecutive ones.
template <class... T>
struct Converter<std::tuple<T...>> {
  static constexpr int kSlots = (0 + ... + bind::kSlots<T>);
  static std::tuple<T...> Get(lua_State* L, int idx) {
    idx = lua_absindex(L, idx);
    return GetAll(L, idx, std::index_sequence_for<T...>{});
  }
  static int Match(lua_State*, int) noexcept { return 0; }
  static int Push(lua_State* L, const std::tuple<T...>& v) {
    detail::EnsureStack(L, kSlots + 1);
    return std::apply([L](const auto&... e) { return (0 + ... + bind::Push(L, e)); }, v);
  }
  static void Name(lua_State* L, std::string& out) {
    bool first = true;
    ((out += first ? "" : ", ", first = false, Converter<T>::Name(L, out)), ...);
  }

 private:
  template <std::size_t... I>
  static std::tuple<T...> GetAll(lua_State* L, int idx, std::index_sequence<I...>) {
    constexpr int offsets[] = {0, SlotOffset<I>()...};
    return std::tuple<T...>{GetValue<T>(L, idx + offsets[I + 1])...};
  }
  template <std::size_t I>
  static constexpr int SlotOffset() {
    constexpr int slots[] = {bind::kSlots<T>...};
    int o = 0;
    for (std::size_t k = 0; k < I; ++k) o += slots[k];
    return o;
  }
};

template <class A, class B>
struct Converter<std::pair<A, B>> {
  static constexpr int kSlots = bind::kSlots<A> + bind::kSlots<B>;
  static std::pair<A, B> Get(lua_State* L, int idx) {
    idx = lua_absindex(L, idx);
    A a = GetValue<A>(L, idx);
    return std::pair<A, B>(std::move(a), GetValue<B>(L, idx + bind::kSlots<A>));
  }
  static int Match(lua_State*, int) noexcept { return 0; }
  static int Push(lua_State* L, const std::pair<A, B>& v) {
    detail::EnsureStack(L, kSlots + 1);
    int n = bind::Push(L, v.first);
    return n + bind::Push(L, v.second);
  }
  static void Name(lua_State* L, std::string& out) {
    Converter<A>::Name(L, out);
    out += ", ";
    Converter<B>::Name(L, out);
  }
};

// ---- bound classes --------------------------------------------------------------------------

/// A bound class by value or reference. Get gives a pointer to the live object; Push copies
/// (classes that are not Trackable are values to scripts).
template <class T, class Enable>
struct Converter {
  static_assert(std::is_class_v<T>, "no Converter for this type");
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TUSERDATA);
  static constexpr bool kObject = true;
  static T* Get(lua_State* L, int idx) { return detail::ToObject<T>(L, idx); }
  static int Match(lua_State* L, int idx) noexcept {
    return detail::MatchObject(L, idx, detail::KeyOf<T>());
  }
  static int Push(lua_State* L, const T& v) {
    static_assert(std::is_copy_constructible_v<T>, "a bound class returned by value is copied");
    detail::PushNewObject<T>(L, detail::RequireClass<T>(L), v);
    return 1;
  }
  static int Push(lua_State* L, T&& v) {
    detail::PushNewObject<T>(L, detail::RequireClass<T>(L), std::move(v));
    return 1;
  }
  static void Name(lua_State* L, std::string& out) {
    out += detail::ClassName(L, detail::KeyOf<T>(), typeid(T));
  }
};

/// A bound object that may be nil. Pushing a Trackable object shows the host's object itself;
/// other classes are copied.
template <class T>
struct Converter<T*, std::enable_if_t<std::is_class_v<T>>> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TUSERDATA) | detail::kNilBits;
  static_assert(kIsObject<std::remove_cv_t<T>>, "pointers are supported to bound classes only");
  using U = std::remove_cv_t<T>;
  static T* Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    return detail::ToObject<U>(L, idx);
  }
  static int Match(lua_State* L, int idx) noexcept {
    return lua_isnoneornil(L, idx) ? 2 : detail::MatchObject(L, idx, detail::KeyOf<U>());
  }
  static int Push(lua_State* L, T* v) {
    if (v == nullptr) {
      lua_pushnil(L);
    } else if constexpr (detail::kTracked<U>) {
      detail::PushHostObject(L, v);
    } else {
      Converter<U>::Push(L, *v);
    }
    return 1;
  }
  static void Name(lua_State* L, std::string& out) {
    Converter<U>::Name(L, out);
    out += " or nil";
  }
};

/// Ownership handed over: a std::unique_ptr parameter takes a script-owned object.
template <class T, class D>
struct Converter<std::unique_ptr<T, D>> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TUSERDATA) | detail::kNilBits;
  static_assert(std::is_same_v<D, std::default_delete<T>>, "only default deleters");
  static std::unique_ptr<T> Get(lua_State* L, int idx) { return detail::TakeObject<T>(L, idx); }
  static int Match(lua_State* L, int idx) noexcept { return Converter<T*>::Match(L, idx); }
  static int Push(lua_State* L, std::unique_ptr<T> v) {
    detail::PushUniqueObject(L, std::move(v));
    return 1;
  }
  static void Name(lua_State* L, std::string& out) { Converter<T*>::Name(L, out); }
};

template <class T>
struct Converter<std::shared_ptr<T>> {
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TUSERDATA) | detail::kNilBits;
  static std::shared_ptr<T> Get(lua_State* L, int idx) {
    return detail::ShareObject<std::remove_cv_t<T>>(L, idx);
  }
  static int Match(lua_State* L, int idx) noexcept { return Converter<T*>::Match(L, idx); }
  static int Push(lua_State* L, const std::shared_ptr<T>& v) {
    detail::PushSharedObject(L, v);
    return 1;
  }
  static void Name(lua_State* L, std::string& out) { Converter<T*>::Name(L, out); }
};

namespace detail {
/// Pushes a value the host passes into Lua (call arguments, fields, globals): a Trackable
/// bound object goes as the host's object itself, string literals as strings.
template <class T>
int PushArg(lua_State* L, const T& v) {
  if constexpr (std::is_array_v<T>) {
    return Converter<const std::remove_extent_t<T>*>::Push(L, v);
  } else if constexpr (kIsObject<T> && kTracked<T>) {
    PushHostObject(L, &v);
    return 1;
  } else {
    return Converter<T>::Push(L, v);
  }
}
}  // namespace detail

}  // namespace ruvo::bind
