#pragma once
// The engine's scene objects that host classes hand to scripts (objects, components, transforms,
// canvas pieces, pointer events, vertices), offered under "Ruvo.Engine" in one place so every
// module that hands them out shares one binding. Property names are the engine documents'
// (transform.localPosition, rect.anchoredPosition); scripts also make and find objects:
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
#include "engine/timed_step/timed_step_scheduler.h"
#include "script/bind/lua_env.h"

namespace ruvo::bind {

/// A timed step as scripts hold it: made by a host function, started on a component.
struct ScriptTimedStep {
  engine::TimedStepScheduler::StepFunction step;
};

/// Binds the engine's scene objects in `env`; a second call for the same environment does
/// nothing.
void BindEngineObjects(LuaEnv& env);

}  // namespace ruvo::bind
