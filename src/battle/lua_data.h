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
// several fields of one table exactly as Value does, with the table pushed once for its scope.
//
// Every error unwinds to the caller; nothing is logged here. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "script/bind/lua_value.h"
#include "script/bind/table_reader.h"
#include "script/engine_values_lua.h"  // the vector conversions of the typed reads

namespace Ruvo::CombatLogic {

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
    std::optional<ruvo::bind::TableReader> reader_;  // empty for a null or unusable table
    LuaTable table_;  // kept only without a reader, so that reads fail as Value's do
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

}  // namespace Ruvo::CombatLogic
