/*
 * Registers the camera, ray, collider and ray-hit classes with a script environment.
 * BindEngineComponents is the entry: it runs the object and input binders and then, unless the
 * environment already knows Camera, BindCamera and BindRayCasts. These two are chains of calls
 * that tie a script name to a C++ member or lambda. The names in quotes are what scripts use, so
 * renaming one breaks the scripts that rely on it.
 */
#include "script/engine_components_lua.h"

#include <string>
#include <typeinfo>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/sphere_collider.h"
#include "script/bind/bind.h"
#include "script/engine_input_lua.h"
#include "script/engine_objects_lua.h"
#include "script/engine_values_lua.h"

namespace ruvo::bind {
namespace {

// Scripts pass clear flags as plain integers, and a bare cast would accept numbers that name no
// flag. The test relies on the enumerators from Skybox to Nothing having no gaps. By the bounds in
// the message, 1 and 4 pass while 0 and 5 throw; the message spells them out, so it must change
// along with the enum.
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
  // pixelWidth, pixelHeight and aspect are given a getter only. clearFlags goes through lambdas to
  // convert between the enum and int; its setter runs ToClearFlags first, so a bad number throws
  // before the camera changes.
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
      .Method("SeesLayer", &Camera::SeesLayer)
      .Property("targetWidth", &Camera::TargetWidth, &Camera::SetTargetWidth)
      .Property("targetHeight", &Camera::TargetHeight, &Camera::SetTargetHeight)
      .Property("pixelWidth", &Camera::PixelWidth)
      .Property("pixelHeight", &Camera::PixelHeight)
      .Property("aspect", &Camera::Aspect)
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
      .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
      .Method("ScreenPointToRay", &Camera::ScreenPointToRay)
      .Method("ViewportPointToRay", &Camera::ViewportPointToRay);
}

// Rays and hits are values: a script gets its own copy and may keep it. A kept hit's collider
// reads nil once the collider is destroyed.
void BindRayCasts(LuaEnv& env) {
  using engine::Ray;
  using engine::RaycastHit;
  using engine::Vector3;
  Class<Ray>(env, "Ruvo.Engine.Ray")
      .Constructor<Vector3, Vector3>()
      .Property("origin", &Ray::Origin, &Ray::SetOrigin)
      .Property("direction", &Ray::Direction, &Ray::SetDirection)
      .Method("GetPoint", &Ray::GetPoint);
  using engine::Collider;
  // Collider comes before BoxCollider and SphereCollider, which name it as their base and add just
  // their own shape; enabled and name are bound once, here.
  Class<Collider>(env, "Ruvo.Engine.Collider")
      .Property(
          "enabled", [](const Collider& c) { return c.Enabled(); },
          [](Collider& c, bool enabled) { c.SetEnabled(enabled); })
      .Property("name", [](const Collider& c) { return c.Name(); });
  using engine::BoxCollider;
  Class<BoxCollider, Collider>(env, "Ruvo.Engine.BoxCollider")
      .Property("center", &BoxCollider::Center, &BoxCollider::SetCenter)
      .Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
  using engine::SphereCollider;
  Class<SphereCollider, Collider>(env, "Ruvo.Engine.SphereCollider")
      .Property("center", &SphereCollider::Center, &SphereCollider::SetCenter)
      .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
  // Getters without setters: a script reads a hit but cannot assign its fields.
  Class<RaycastHit>(env, "Ruvo.Engine.RaycastHit")
      .Property("collider", &RaycastHit::GetCollider)
      .Property("point", &RaycastHit::Point)
      .Property("normal", &RaycastHit::Normal)
      .Property("distance", &RaycastHit::Distance);
}

}  // namespace

void BindEngineComponents(LuaEnv& env) {
  BindEngineObjects(env);
  BindEngineInput(env);
  // Camera stands for the whole group, so a repeated call does not register these classes twice.
  // If Camera were registered elsewhere beforehand, the ray and collider classes would be skipped
  // too. The two binders above run on each call, outside this check.
  if (env.Internal().FindClassByType(typeid(engine::Camera)) != nullptr) return;
  BindCamera(env);
  BindRayCasts(env);
}

}  // namespace ruvo::bind
