#include "script/engine_components_lua.h"

#include <string>
#include <typeinfo>

#include "common/errors.h"
#include "engine/camera.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"

namespace ruvo::bind {
namespace {

engine::CameraClearFlags ToClearFlags(int value) {
  if (value < static_cast<int>(engine::CameraClearFlags::Skybox) ||
      value > static_cast<int>(engine::CameraClearFlags::Nothing)) {
    throw ArgumentOutOfRangeError("Camera clear flags '" + std::to_string(value) +
                                  "' is not one of 1 to 4.");
  }
  return static_cast<engine::CameraClearFlags>(value);
}

void BindCamera(LuaEnv& env) {
  using engine::Camera;
  Class<Camera>(env, "Ruvo.Engine.Camera")
      .Property("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView)
      .Property("orthographic", &Camera::Orthographic, &Camera::SetOrthographic)
      .Property("orthographicSize", &Camera::OrthographicSize, &Camera::SetOrthographicSize)
      .Property("depth", &Camera::Depth, &Camera::SetDepth)
      .Property("cullingMask", &Camera::CullingMask, &Camera::SetCullingMask)
      .Property(
          "clearFlags", [](const Camera& c) { return static_cast<int>(c.ClearFlags()); },
          [](Camera& c, int flags) { c.SetClearFlags(ToClearFlags(flags)); })
      .Property("backgroundColor", &Camera::BackgroundColor, &Camera::SetBackgroundColor)
      .Property("nearClipPlane", &Camera::NearClipPlane, &Camera::SetNearClipPlane)
      .Property("farClipPlane", &Camera::FarClipPlane, &Camera::SetFarClipPlane)
      .Method("SeesLayer", &Camera::SeesLayer);
}

}  // namespace

void BindEngineComponents(LuaEnv& env) {
  if (env.Internal().FindClassByType(typeid(engine::Camera)) != nullptr) return;
  BindCamera(env);
}

}  // namespace ruvo::bind
