#pragma once
// Offers the script-driven forms and the UI asset loading to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers LuaUIFormLogic, LuaGuiGroupHelper, UIExtension, the four load event records,
/// SpriteAtlasLoader, sprites and atlases, timed steps and the engine objects the forms hand
/// out (game objects, transforms, canvases, canvas groups, sliders). Needs the framework's
/// UIFormLogic registered first.
void BindUIForms(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
