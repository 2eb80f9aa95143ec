/*
 * Gives Lua scripts a static-only class for reading the pointer's state and feeding pointer
 * events. Its functions hold no engine: CurrentInput looks the running one up at the moment of the
 * call, so binding needs no engine and a later engine is picked up without binding again. Button
 * numbers from scripts pass through ToButton before they reach the engine's enum.
 */
#include "script/engine_input_lua.h"

#include <string>
#include <typeinfo>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"

namespace ruvo::bind {
namespace {

using engine::Input;
using engine::PointerButton;
using engine::Vector2;

// The input of the newest engine: scripts run inside one.
Input& CurrentInput(const char* operation) {
  // Not kept between calls, since the pointer is null when no engine runs. `operation` is the
  // script-side name, so the error reads "Input.Press: no engine is running".
  engine::Engine* e = engine::Engine::Current();
  if (e == nullptr) throw InvalidOperationError(std::string(operation) + ": no engine is running");
  return e->GetInput();
}

PointerButton ToButton(int button) {
  // Both ends are tested before the cast, because -1 would otherwise become an enum value with no
  // button behind it. The count is cast to int to keep the comparison signed.
  if (button < 0 || button >= static_cast<int>(engine::kPointerButtonCount)) {
    throw ArgumentOutOfRangeError("Input: pointer button " + std::to_string(button) +
                                  " is not one of 0 (left), 1 (right), 2 (middle)");
  }
  return static_cast<PointerButton>(button);
}

// A static-only class: the functions work on the running engine's input.
struct ScriptInput {};

}  // namespace

void BindEngineInput(LuaEnv& env) {
  // The bound class is itself the mark of an earlier call; going on would register the Press and
  // Release overloads again.
  if (env.Internal().FindClassByType(typeid(ScriptInput)) != nullptr) return;
  Class<ScriptInput>(env, "Ruvo.Engine.Input")
      .StaticFunction("Move",
                      [](float x, float y) {
                        CurrentInput("Input.Move").Move(Vector2{x, y});
                      })
      .StaticFunction("Press",
                      [](float x, float y) {
                        CurrentInput("Input.Press").Press(Vector2{x, y});
                      })
      .StaticFunction("Press",
                      [](float x, float y, int button) {
                        // CurrentInput runs before ToButton, so with no engine a bad button number
                        // still reports the missing engine.
                        CurrentInput("Input.Press").Press(Vector2{x, y}, ToButton(button));
                      })
      .StaticFunction("Release",
                      [](float x, float y) {
                        CurrentInput("Input.Release").Release(Vector2{x, y});
                      })
      .StaticFunction("Release",
                      [](float x, float y, int button) {
                        CurrentInput("Input.Release").Release(Vector2{x, y}, ToButton(button));
                      })
      .StaticProperty("mousePosition",
                      [] { return CurrentInput("Input.mousePosition").MousePosition(); })
      .StaticProperty("touchCount", [] { return CurrentInput("Input.touchCount").TouchCount(); })
      .StaticFunction(
          "GetMouseButton",
          [](int button) {
            return CurrentInput("Input.GetMouseButton").GetMouseButton(ToButton(button));
          })
      .StaticFunction(
          "GetMouseButtonDown",
          [](int button) {
            return CurrentInput("Input.GetMouseButtonDown").GetMouseButtonDown(ToButton(button));
          })
      .StaticFunction("GetMouseButtonUp", [](int button) {
        return CurrentInput("Input.GetMouseButtonUp").GetMouseButtonUp(ToButton(button));
      });
}

}  // namespace ruvo::bind
