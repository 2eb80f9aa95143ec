/*
 * Picks and runs the C++ overload for a Lua call, and words the error when none fits. Member::Add
 * sorts overloads by argument count; OverloadEntry counts the arguments, lets Resolve choose among
 * that count's candidates and invokes the winner inside Guard. Failures leave as C++ exceptions,
 * which Guard turns into a negative code for RaisePending.
 */
#include "script/bind/invoke.h"

#include <string>
#include <string_view>

#include "script/bind/bind_error.h"

namespace ruvo::bind::detail {

void Member::Add(const Overload& ov) {
  overloads.push_back(ov);
  // Everything derived is rebuilt: push_back may have moved the overloads that cache_hit points
  // to, and the new one may change earlier choices. Key 0 marks an empty slot, since real keys
  // have the top bit set.
  by_count.clear();
  for (int i = 0; i < kCacheSize; ++i) {
    cache_key[i] = 0;
    cache_hit[i] = nullptr;
  }
  for (std::size_t i = 0; i < overloads.size(); ++i) {
    const Overload& o = overloads[i];
    if (by_count.size() < static_cast<std::size_t>(o.max_args) + 1) by_count.resize(o.max_args + 1);
    // An overload is listed under each count it accepts. One taking 1 to 2 arguments and a second
    // taking exactly 2 give the lists {}, {0}, {0, 1}.
    for (int n = o.min_args; n <= o.max_args; ++n)
      by_count[n].push_back(static_cast<std::uint16_t>(i));
  }
}

// The single entry only ever calls the first overload, so the entry must be fetched again once a
// second one is added.
lua_CFunction Member::Entry() const noexcept {
  return overloads.size() == 1 ? overloads.front().single : &OverloadEntry;
}

namespace {

// A method's full name is its class's name, a dot and its own.
std::string_view ClassPart(const Member& m) noexcept {
  // "Ruvo.Crypt.EnMD5" gives "Ruvo.Crypt". The result views m.name and must not outlive it.
  const std::string_view name = m.name;
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
}

}  // namespace

bool SelfFits(lua_State* L, const Member& m) noexcept {
  if (m.kind != MemberKind::kMethod) return true;
  const ClassInfo* cls = EnvState::From(L).FindClassByName(ClassPart(m));
  // With no class to compare against, the caller goes on to its ordinary message.
  if (cls == nullptr) return true;
  const ObjectBox* b = ToBox(L, 1);
  return b != nullptr && b->cls->Is(cls->key);
}

void AppendBadSelf(const Member& m, std::string& out) {
  out += "calling ";
  out += m.name;
  out += ": self is not a ";
  out += ClassPart(m);
  out += " (use ':')";
}

namespace {

[[noreturn]] void ThrowBadSelf(const Member& m) {
  std::string msg;
  AppendBadSelf(m, msg);
  throw BindingError(msg);
}

}  // namespace

void ThrowArity(lua_State* L, const Member& m, int nargs) {
  if (!SelfFits(L, m)) ThrowBadSelf(m);
  const Overload& ov = m.overloads.front();
  std::string msg = m.name + ": expected ";
  if (ov.min_args == ov.max_args) {
    msg += std::to_string(ov.min_args);
  } else {
    msg += std::to_string(ov.min_args) + " to " + std::to_string(ov.max_args);
  }
  msg += ov.min_args == 1 && ov.max_args == 1 ? " argument " : " arguments ";
  ov.signature(L, msg);
  msg += ", got " + std::to_string(nargs);
  throw BindingError(msg);
}

namespace {

void ThrowNoOverload(lua_State* L, const Member& m, int nargs) {
  if (!SelfFits(L, m)) ThrowBadSelf(m);
  std::string msg = m.name + ": no overload takes (";
  for (int i = 0; i < nargs; ++i) {
    if (i > 0) msg += ", ";
    int idx = m.first + i;
    int t = lua_type(L, idx);
    if (t == LUA_TNUMBER) {
      msg += lua_isinteger(L, idx) ? "integer" : "number";
    } else if (t == LUA_TUSERDATA) {
      const ObjectBox* b = ToBox(L, idx);
      msg += b != nullptr ? b->cls->name : "userdata";
    } else {
      msg += lua_typename(L, t);
    }
  }
  msg += "); expected ";
  for (std::size_t i = 0; i < m.overloads.size(); ++i) {
    // Three signatures read "A, B or C".
    if (i > 0) msg += i + 1 == m.overloads.size() ? " or " : ", ";
    m.overloads[i].signature(L, msg);
  }
  throw BindingError(msg);
}

}  // namespace

namespace {

// Picks the overload for `n` arguments: the only one whose parameters take the arguments' Lua
// types exactly, or else the best scored (which allows conversions such as number to string).
const Overload* Resolve(lua_State* L, const Member& m, int n) {
  // A method called with an empty stack arrives here with n = -1.
  if (n < 0 || static_cast<std::size_t>(n) >= m.by_count.size()) return nullptr;
  const std::vector<std::uint16_t>& candidates = m.by_count[n];
  if (candidates.size() == 1 && n == 0) return &m.overloads[candidates[0]];
  constexpr int kTyped = 8;
  const Overload* exact[16];
  int nexact = 0;
  if (n <= kTyped && candidates.size() <= 16) {
    unsigned bits[kTyped];
    bool objects = false;  // a userdata's class is not in its Lua type
    std::uint32_t key = 0x80000000u | static_cast<std::uint32_t>(n);
    for (int i = 0; i < n; ++i) {
      const int t = lua_type(L, m.first + i);
      bits[i] = TypeBit(t);
      objects = objects || t == LUA_TUSERDATA;
      key |= static_cast<std::uint32_t>(t + 1) << (4 + 4 * i);  // LUA_TNONE..LUA_TTHREAD: 0..9
    }
    // Six arguments fill bits 4 to 27, clear of the marker in bit 31. A number and a string give
    // 0x80000542: count 2, then types 3 and 4, each plus one.
    const bool cacheable = !objects && n <= 6;
    if (cacheable) {
      for (int i = 0; i < Member::kCacheSize; ++i)
        if (m.cache_key[i] == key) return m.cache_hit[i];
    }
    for (std::uint16_t c : candidates) {
      const Overload& ov = m.overloads[c];
      int i = 0;
      while (i < n && (ov.masks[i] & bits[i]) != 0) ++i;
      if (i == n) exact[nexact++] = &ov;
    }
    // A lone match on Lua types settles it, except that a userdata must still pass the score,
    // which checks more than its Lua type.
    if (nexact == 1 && (!objects || exact[0]->score(L) > 0)) {
      if (cacheable) {
        m.cache_key[m.cache_next] = key;
        m.cache_hit[m.cache_next] = exact[0];
        m.cache_next = (m.cache_next + 1) % Member::kCacheSize;
      }
      return exact[0];
    }
  }
  const Overload* best = nullptr;
  int best_score = 0;
  const int perfect = 1 + 3 * n;
  auto consider = [&](const Overload& ov) {
    const int s = ov.score(L);
    // The strict comparison lets the overload added first win a tie, and a score of 0 never wins.
    if (s > best_score) {
      best = &ov;
      best_score = s;
    }
    return s >= perfect;
  };
  // Several exact matches, such as integer and float parameters for one number, compete among
  // themselves; otherwise all candidates for this count are scored.
  if (nexact > 1) {
    for (int i = 0; i < nexact; ++i)
      if (consider(*exact[i])) break;
  } else {
    for (std::uint16_t c : candidates)
      if (consider(m.overloads[c])) break;
  }
  return best;
}

}  // namespace

int OverloadEntry(lua_State* L) {
  const auto* m = static_cast<const Member*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int r = Guard(m, [L, m]() {
    // Slots before the first argument are not counted: a method with 3 values on the stack has n =
    // 2.
    const int n = lua_gettop(L) - (m->first - 1);
    const Overload* ov = Resolve(L, *m, n);
    if (ov == nullptr) ThrowNoOverload(L, *m, n < 0 ? 0 : n);
    return ov->invoke(L, *ov);
  });
  if (r < 0) RaisePending(L, r);
  return r;
}

// Uses the first overload without a count check, so the member must have one and the stack must
// already have the metamethod's layout, with a setter's value at 3.
int CallAccessor(lua_State* L, const Member& m) {
  const int r = Guard(&m, [L, &m]() { return m.overloads.front().invoke(L, m.overloads.front()); });
  if (r < 0) RaisePending(L, r);
  return r;
}

}  // namespace ruvo::bind::detail
