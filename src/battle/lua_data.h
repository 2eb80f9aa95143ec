#pragma once
// The battle's one way into the scripts' configuration. Every value the battle needs lives in
// script tables; LuaData binds the script globals `GameCfg`, `DATA` and `UI` on first use,
// resolves dotted paths to tables, reads typed values, fetches data-table rows through the
// scripts' own `DATA.Get` / `DATA.GetGlobal`, and calls the scripts' `UI.Open` / `Close` /
// `CloseAll`.
//
//   LuaTable info = LuaData::Table("GameCfg.CombatInfo");        // null when missing
//   int level = LuaData::Value<int>(info, "passlevel");
//   LuaTable row = LuaData::DATARow("team", 11);                 // null for no such row
//   std::optional<std::string> asset = LuaData::Value<std::optional<std::string>>(row, "Asset");
//   Vector3 top = LuaData::CfgListValue<Vector3>("CombatCameraPos.Top", 1);
//   LuaData::UIOpen("CombatWin");
//   {
//     LuaData::RowReader troop(LuaData::DATARow("troops", 1001));  // several fields of a row
//     float hp = troop.Value<float>("HP");
//     int unitNum = troop.Value<int>("UnitNum");
//   }
//
// Bindings. Each of the three globals is bound once and independently; a failed binding caches
// nothing, so a later call tries again. Once bound, the tables and functions found then stay in
// use even if the scripts assign new ones to the globals, for as long as that script
// environment lives: its disposal empties the cache (the handles are let go while the
// environment can still release them), and a call made in another environment binds anew.
//
// Typed reads. Numbers and vectors read from a missing key fail with the binding's conversion
// error naming the key; text and tables read from a missing key are null (text is read as
// std::optional<std::string>; a value that is not a table reads as a null table). Reading from
// a null table fails with "Value failed, table is nil." followed by the key. A RowReader reads
// several fields of one table exactly as Value does, with the table pushed once for its scope;
// whether the table has a metatable is seen once, when the reader starts (a plain row is read
// raw for the reader's scope), and names given as literals are pushed as strings the reader
// interned in the environment once, not looked up again at every read.
//
// Every error unwinds to the caller; nothing is logged here. Main thread only.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "script/bind/lua_value.h"
#include "script/bind/table_reader.h"
#include "script/engine_values_lua.h"  // the vector conversions of the typed reads

namespace Ruvo::CombatLogic {

namespace lua_data_detail {

// Field names the readers interned: the strings are anchored in the registry of the
// environment `serial`, found again by the address and text of the name the host passes. A
// name is only ever taken for the string it spells, whatever its address held before.
struct InternedKey {
  static constexpr std::size_t kMaxLength = 31;
  const char* ptr = nullptr;
  std::size_t len = 0;
  int ref = LUA_NOREF;
  char text[kMaxLength + 1] = {};
};
struct KeyCache {
  static constexpr std::size_t kSlots = 256;
  std::uint64_t serial = 0;  // the environment the slots belong to (0: none)
  InternedKey slots[kSlots];
};
inline KeyCache keyCache;

inline InternedKey& SlotOf(const char* key) noexcept {
  const auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) *
                 0x9E3779B97F4A7C15ull;
  return keyCache.slots[h >> 56];
}
/// Pushes `key` (`len` bytes) as a string, interning it in `slot` when it fits.
void PushNewKey(lua_State* L, InternedKey& slot, const char* key, std::size_t len);
/// Forgets every interned name of the environment `serial` (it is being disposed).
void ForgetKeys(std::uint64_t serial) noexcept;

/// Pushes the literal name `key`, through its interned string once it has one.
template <std::size_t N>
inline void PushName(lua_State* L, const char (&key)[N]) {
  const std::size_t len = std::char_traits<char>::length(key);  // a literal folds to N - 1
  InternedKey& slot = SlotOf(key);
  if (slot.ptr == key && slot.len == len && len == N - 1 &&
      keyCache.serial == ruvo::bind::detail::EnvState::From(L).serial &&
      std::memcmp(slot.text, key, N - 1) == 0) [[likely]] {
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot.ref);
    return;
  }
  PushNewKey(L, slot, key, len);
}

}  // namespace lua_data_detail

class LuaData {
 public:
  using LuaTable = ruvo::bind::LuaTable;

  LuaData() = delete;

  /// Typed reads of several fields of one table (a row), each exactly as Value reads it; the
  /// table stays on the Lua stack for the reader's scope (end readers in reverse order).
  class RowReader {
   public:
    /// A reader of `tbl`; a null table is accepted, and each read then fails as Value does.
    explicit RowReader(const LuaTable& tbl);
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    /// The value under `key` (a name or a 1-based index) read as T, as Value<T>(tbl, key).
    template <class T, class K>
    T Value(const K& key) const;

   private:
    // A read of a name given as a literal from a row without a metatable.
    template <class T, std::size_t N>
    T PlainValue(const char (&key)[N]) const;

    std::optional<ruvo::bind::TableReader> reader_;  // empty for a null or unusable table
    LuaTable table_;  // kept only without a reader, so that reads fail as Value's do
    bool plain_ = false;  // the row had no metatable when the reader started
  };

  /// Binds the global `GameCfg` unless bound; "Gamecfg bind lua failed." when it is no table.
  static void _BindGameCfg();
  /// Binds the global `DATA` and its `Get`, `GetGlobal` unless bound; "Gamecfg bind lua
  /// failed." when `DATA` is no table (a missing function fails only when called).
  static void _BindData();
  /// Binds the global `UI` and its `Open`, `Close`, `CloseAll` unless bound; "Gamecfg bind UI
  /// lua failed." when `UI` is no table.
  static void _BindUI();

  /// The table at the dotted path `tablename` from `tbl`, or from the global table when `tbl`
  /// is null; a missing intermediate table restarts from that root. Null when the last step
  /// finds no table.
  static LuaTable Table(std::string_view tablename, const LuaTable& tbl = {});
  /// Table, with `GameCfg` (bound first) as the root.
  static LuaTable CfgTable(std::string_view tablename, const LuaTable& tbl = {});
  /// Row `index` of the data table `table` through `DATA.Get`; null when it gives no table.
  static LuaTable DATARow(const std::string& table, int index);
  /// Row `index` of the global values through `DATA.GetGlobal`; null when it gives no table.
  static LuaTable GlobalDATARow(int index);

  /// The value under `key` (a name or a 1-based index) of `tbl` read as T.
  template <class T, class K>
  static T Value(const LuaTable& tbl, const K& key);
  /// Element `index` (from 1) of the list `tbl` read as T.
  template <class T>
  static T List(const LuaTable& tbl, int index) {
    return Value<T>(tbl, index);
  }
  /// The value under the single key `key` (no path) of `tbl`, or of `GameCfg` when `tbl` is
  /// null.
  template <class T>
  static T CfgValue(std::string_view key, const LuaTable& tbl = {}) {
    const LuaTable& root = BoundGameCfg();
    return Value<T>(tbl ? tbl : root, key);
  }
  /// Element `index` of the list at the `GameCfg` path `tablename`.
  template <class T>
  static T CfgListValue(std::string_view tablename, int index) {
    return Value<T>(CfgTable(tablename), index);
  }
  /// Element `index` of the list `tbl`.
  template <class T>
  static T CfgListValue(const LuaTable& tbl, int index) {
    return Value<T>(tbl, index);
  }
  /// The value under `key` of row `index` of the data table `table`.
  template <class T>
  static T DATAValue(const std::string& table, int index, std::string_view key) {
    return Value<T>(DATARow(table, index), key);
  }
  /// The field "Value" of row `index` of the global values.
  template <class T>
  static T GlobalDATAValue(int index) {
    return Value<T>(GlobalDATARow(index), "Value");
  }

  /// Calls `UI.Open(name)`; its results are ignored.
  static void UIOpen(const std::string& name);
  /// Calls `UI.Close(name)`.
  static void UIClose(const std::string& name);
  /// Calls `UI.CloseAll(name)`.
  static void UICloseAll(const std::string& name);

  /// Whether any of the three globals is bound now (for checks of the cache's lifetime).
  static bool AnyBound() noexcept;

 private:
  // The bound `GameCfg` of the current environment, binding it first.
  static const LuaTable& BoundGameCfg();
  [[noreturn]] static void ThrowNilTable(const std::string& key);
  static LuaTable FieldTable(const LuaTable& tbl, std::string_view key);
  static LuaTable FieldTable(const LuaTable& tbl, std::int64_t key);

  template <class K>
  static std::string KeyText(const K& key) {
    if constexpr (std::is_integral_v<K>) {
      return std::to_string(key);
    } else {
      return std::string(std::string_view(key));
    }
  }
};

template <class T, class K>
T LuaData::Value(const LuaTable& tbl, const K& key) {
  static_assert(!std::is_same_v<T, std::string>,
                "text may be missing (null): read it as std::optional<std::string>");
  if (!tbl) ThrowNilTable(KeyText(key));
  if constexpr (std::is_same_v<T, LuaTable>) {
    if constexpr (std::is_integral_v<K>) {
      return FieldTable(tbl, static_cast<std::int64_t>(key));
    } else {
      return FieldTable(tbl, std::string_view(key));
    }
  } else {
    return tbl.Get<T>(key);
  }
}

template <class T, class K>
T LuaData::RowReader::Value(const K& key) const {
  static_assert(!std::is_same_v<T, std::string>,
                "text may be missing (null): read it as std::optional<std::string>");
  if (!reader_) return LuaData::Value<T>(table_, key);
  if constexpr (std::is_array_v<K>) {
    if (plain_) return PlainValue<T>(key);
  }
  if constexpr (std::is_same_v<T, LuaTable>) {
    // As FieldTable: a value that is not a table reads as a null table.
    if constexpr (std::is_integral_v<K>) {
      return reader_->Get<ruvo::bind::LuaValue>(static_cast<std::int64_t>(key)).AsTable();
    } else {
      return reader_->Get<ruvo::bind::LuaValue>(std::string_view(key)).AsTable();
    }
  } else {
    return reader_->Get<T>(key);
  }
}

template <class T, std::size_t N>
T LuaData::RowReader::PlainValue(const char (&key)[N]) const {
  namespace detail = ruvo::bind::detail;
  lua_State* L = reader_->State();
  // The reader left room for the name and the field; a plain table runs no script code.
  lua_data_detail::PushName(L, key);
  lua_rawget(L, reader_->Index());
  const detail::PopOnExit pop(L, 1);
  if constexpr (std::is_same_v<T, LuaTable>) {
    // As FieldTable: a value that is not a table reads as a null table.
    return lua_type(L, -1) == LUA_TTABLE ? LuaTable::FromStack(L, -1) : LuaTable{};
  } else {
    try {
      return ruvo::bind::GetValue<T>(L, -1);
    } catch (const ruvo::bind::ConversionError& e) {
      detail::ThrowFieldError(e, std::string_view(key));
    }
  }
}

}  // namespace Ruvo::CombatLogic
