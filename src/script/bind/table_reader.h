#pragma once
// A scoped view of one table for several reads in a row. LuaTable::Get fetches the table from
// the registry for every field; a reader pushes it once and reads each field from the stack,
// with the same conversions, errors and metamethod handling as Get:
//
//   {
//     bind::TableReader row(troopRow);
//     asset = row.Get<std::optional<std::string>>("Asset");
//     hp = row.Get<float>("HP");
//   }  // the table leaves the stack here
//
// The table occupies one slot of its environment's main stack for the reader's lifetime, so
// readers are scoped objects (not copied, not moved) and end in reverse order of creation,
// like any other use of the stack; debug builds check that the slot is still on top at the end.
// A reader whose environment is disposed while it lives throws InvalidOperationError on reads
// and leaves the closed state alone.
#include <memory>

#include "common/errors.h"
#include "script/bind/env_state.h"
#include "script/bind/lua_api.h"
#include "script/bind/lua_value.h"

namespace ruvo::bind {

class TableReader {
 public:
  /// Pushes `table`; throws InvalidOperationError when the handle is empty, its environment
  /// is disposed, or the stack has no room.
  explicit TableReader(const LuaTable& table);
  ~TableReader();
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;

  /// The field `key` (a name or a 1-based index) converted to T, as LuaTable::Get reads it.
  template <class T = LuaValue, class K>
  T Get(const K& key) const;

  /// The live main state the table sits on, for readers that go to the stack themselves and
  /// leave it as they found it; throws InvalidOperationError once the environment is disposed.
  lua_State* State() const {
    if (env_->L == nullptr) ThrowDisposed();
    return env_->L;
  }
  /// Absolute stack index of the table.
  int Index() const noexcept { return index_; }

 private:
  [[noreturn]] static void ThrowDisposed();

  std::shared_ptr<detail::EnvState> env_;  // outlives a disposal during the reader's scope
  int index_;                              // absolute stack index of the table
#ifndef NDEBUG
  int exceptions_;  // uncaught exceptions at construction, for the end-of-scope check
#endif
};

template <class T, class K>
T TableReader::Get(const K& key) const {
  static_assert(!kBorrows<T>, "the result would point into a value popped off the stack");
  lua_State* L = State();
  const StackGuard balanced(L);
  return detail::GetField<T>(L, index_, key);
}

}  // namespace ruvo::bind
