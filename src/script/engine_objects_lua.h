#pragma once
// The engine's scene objects that host classes hand to scripts (objects, components, transforms,
// canvas pieces, pointer events, vertices), offered under "Ruvo.Engine" in one place so every
// module that hands them out shares one binding.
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
