// The pointer, UI mapping and ray cast helpers of Tools.
#include <cmath>
#include <string>

#include "core/tools.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/math/ray.h"
#include "engine/physics/physics.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace Ruvo {

using ruvo::engine::Engine;
using ruvo::engine::Physics;
using ruvo::engine::Ray;
using ruvo::engine::RaycastHit;

namespace {

// Turns a missing engine into an error that names the calling operation, so Cast can work with a
// reference.
Engine& CurrentEngine(const char* operation) {
  Engine* engine = Engine::Current();
  if (engine == nullptr) {
    throw ruvo::InvalidOperationError(std::string(operation) + ": no engine is running");
  }
  return *engine;
}

// Common body of both ray casts, which differ only in name and layer mask. On a hit the callback
// runs before the return, so an exception it throws reaches the caller; without a hit it is not
// called.
bool Cast(const char* operation, const Ray& ray, std::int32_t layerMask,
          const Tools::RaycastCallback& callback) {
  const auto hit =
      Physics::Raycast(CurrentEngine(operation).GetScene(), ray, Physics::kInfinity, layerMask);
  if (!hit) return false;
  // An empty callback is allowed: the caller then learns only that something was hit.
  if (callback) callback(*hit);
  return true;
}

bool Finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

// Without a running engine the answer is simply false, whereas the ray casts throw in that case.
bool Tools::IsPointerOverUIObject() {
  const Engine* engine = Engine::Current();
  return engine != nullptr && IsPointerOverUIObject(*engine);
}

// An engine without an event system has no UI to point at, so this is false as well.
bool Tools::IsPointerOverUIObject(const Engine& engine) {
  const ruvo::engine::EventSystem* events = ruvo::engine::EventSystem::Current(engine);
  return events != nullptr && events->IsPointerOverGameObject();
}

bool Tools::PhysicsRaycast(const Ray& ray, const RaycastCallback& callback) {
  return Cast("PhysicsRaycast", ray, Physics::kDefaultRaycastLayers, callback);
}

bool Tools::PhysicsRaycastMask(const Ray& ray, int layermask, const RaycastCallback& callback) {
  // Callers pass a layer mask (the battle casts against the grid's layer): it selects the
  // layers, and the ray stays unlimited as in PhysicsRaycast.
  return Cast("PhysicsRaycastMask", ray, layermask, callback);
}

// Maps in two stages: the world camera projects the point to the screen, then the UI camera takes
// it into the parent's rectangle. A missing world camera or an unsuitable parent throws, while a
// point that cannot be mapped returns false. `uiCamera` is passed on unchecked.
bool Tools::WorldToUILocalPoint(float x, float y, float z, const ruvo::engine::Camera* worldCamera,
                                const ruvo::engine::Camera* uiCamera,
                                const ruvo::engine::Transform* parent, float& ox, float& oy) {
  // Cleared before any check, so the outputs are 0 on each failure path, thrown errors included.
  ox = 0.0f;
  oy = 0.0f;
  if (worldCamera == nullptr) {
    throw ruvo::NullReferenceError("WorldToUILocalPoint: the world camera is missing");
  }
  if (parent == nullptr) {
    throw ruvo::NullReferenceError("WorldToUILocalPoint: the parent is missing");
  }
  const auto* rect = dynamic_cast<const ruvo::engine::RectTransform*>(parent);
  if (rect == nullptr) {
    throw ruvo::InvalidCastError("WorldToUILocalPoint: '" + parent->Name() +
                                 "' has no UI rectangle");
  }
  const ruvo::engine::Vector3 screen = worldCamera->WorldToScreenPoint({x, y, z});
  // Stops infinite or NaN coordinates before they enter the rectangle mapping. Only x and y are
  // tested; the depth in `screen.z` is not used.
  if (!Finite(screen.x, screen.y)) return false;
  const auto local = ruvo::engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
      *rect, {screen.x, screen.y}, uiCamera);
  // Both coordinates are checked before either is stored, so the outputs never hold half a result.
  if (!local || !Finite(local->x, local->y)) return false;
  ox = local->x;
  oy = local->y;
  return true;
}

}  // namespace Ruvo
