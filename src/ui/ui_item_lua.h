#pragma once
// Offers the world-anchored UI items to scripts: `Ruvo.UIItem` (the component, reached through
// the table's "this") and `Ruvo.UIItemPool` (made by scripts: Ruvo.UIItemPool(name, template,
// capacity)). SetScreenPointByWorld returns its result and then ox and oy. The pool's object
// record (UIItemObject) stays the host's: scripts never hold one.
#include "script/bind/lua_env.h"

namespace ruvo::ui {

/// Registers the UI item classes (and the component type for prefabs).
void BindUIItems(bind::LuaEnv& env);

}  // namespace ruvo::ui
