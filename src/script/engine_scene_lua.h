#pragma once
// The engine's scene objects for scripts, under "Ruvo.Engine": game objects, transforms and UI
// rectangles with the property names of the engine's documents (transform.localPosition,
// rect.anchoredPosition), and the few scene operations scripts need to make and find objects:
//
//   local go = Ruvo.Engine.Prefab.Instantiate('{"name": "Panel", "rectTransform": {}}', nil)
//   go.transform.anchoredPosition = {x = 10, y = 20}
//   local same = Ruvo.Engine.GameObject.Find("Panel")
//   local copy = Ruvo.Engine.GameObject.Instantiate(go, nil)
//   Ruvo.Engine.GameObject.Destroy(copy)
//
// The objects are the scene's: a script that keeps one after it is destroyed gets an error
// naming the class. The static operations work on the newest engine's scene and raise an error
// when there is none.
#include "script/bind/lua_env.h"

namespace ruvo::bind {

/// Binds the scene object classes in `env`, or adds these members to the classes another module
/// bound; a second call for the same environment does nothing.
void BindEngineScene(LuaEnv& env);

}  // namespace ruvo::bind
