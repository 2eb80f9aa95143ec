#include "script/bind/table_reader.h"

#include <cassert>
#include <exception>

namespace ruvo::bind {

TableReader::TableReader(const LuaTable& table) {
  lua_State* L = detail::StateOf(table.cell_.get(), "LuaTable");
  // The table's slot, and room for a plain read (the field or the metatable probe) above it.
  if (!lua_checkstack(L, 3)) throw InvalidOperationError("Lua stack overflow");
  lua_rawgeti(L, LUA_REGISTRYINDEX, table.cell_->ref);  // the stack keeps it alive from here on
  index_ = lua_gettop(L);
  env_ = table.cell_->env;
#ifndef NDEBUG
  exceptions_ = std::uncaught_exceptions();
#endif
}

TableReader::~TableReader() {
  lua_State* L = env_->L;
  if (L == nullptr) return;  // disposed meanwhile: the stack went with the state
  const int top = lua_gettop(L);
  // Leaving by an exception may leave values above the table; anything else is a slip.
  assert((top == index_ || (top > index_ && std::uncaught_exceptions() > exceptions_)) &&
         "TableReader ended out of order or left values above its table");
  if (top >= index_) lua_settop(L, index_ - 1);  // never below a slot someone else took
}

void TableReader::ThrowDisposed() {
  throw InvalidOperationError("LuaTable: the script environment has been disposed");
}

}  // namespace ruvo::bind
