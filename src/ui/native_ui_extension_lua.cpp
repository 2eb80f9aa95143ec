/*
 * Exposes the closing of the loading form to scripts as a static function that needs no instance.
 */
#include "ui/native_ui_extension_lua.h"

#include "script/bind/bind.h"
#include "ui/native_ui_extension.h"

namespace Ruvo {

void BindNativeUIExtension(ruvo::bind::LuaEnv& env) {
  ruvo::bind::Class<NativeUIExtension>(env, "Ruvo.NativeUIExtension")
      .StaticFunction("CloseLoadingUI", &NativeUIExtension::CloseLoadingUI);
}

}  // namespace Ruvo
