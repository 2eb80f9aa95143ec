#pragma once
// Offers the widgets and the pointer relays to scripts.
#include "script/bind/lua_env.h"

namespace ruvo::ui {

/// Registers CommonButton, ScaleButton, UIGraySwitch and GuideMask under "Ruvo", PointerEvent,
/// DragEvent, OutlineScript, EditorListView, EventReceiver and GravityController as globals,
/// with the engine values they take and hand out (pointer event data, game objects, UI
/// rectangles, vertex helpers), and makes the widget types nameable in prefabs.
void BindWidgets(bind::LuaEnv& env);

}  // namespace ruvo::ui
