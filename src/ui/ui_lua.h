#pragma once
// Offers the built-in forms to scripts.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers GameDataComponent, LoadingForm, UIFadeForm, DialogForm, DialogParams and
/// XmlLocalizationHelper. Needs the script host's classes (LocalizationComponent) and the
/// core's (BuildInfo) registered first.
void BindBuiltinForms(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
