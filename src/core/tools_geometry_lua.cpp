/*
 * Makes the scene, placement, geometry and motion functions of Tools callable from scripts. An
 * argument that names a scene object first passes through a converter, which reduces a GameObject
 * or a Transform to one pointer; a small lambda then unwraps that pointer and calls Tools. Where
 * Tools answers through reference parameters, the lambda collects them in locals and returns a
 * tuple with the success flag first. The converters stand ahead of the binding functions because
 * those instantiate them, and the entry point at the end runs the four binding groups on one
 * shared class object.
 */
#include "core/tools_geometry_lua.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/tools.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/math/ray.h"
#include "engine/physics/raycast_hit.h"
#include "engine/transform.h"
#include "engine/tween/path_tween.h"
#include "engine/ui/rect_transform.h"
#include "script/bind/script_callback.h"
#include "script/engine_components_lua.h"
#include "script/engine_objects_lua.h"
#include "script/engine_values_lua.h"

namespace Ruvo {
namespace {

using ruvo::engine::GameObject;
using ruvo::engine::Transform;
using ruvo::engine::Vector2;
using ruvo::engine::Vector3;

// Scripts may hand a scene object over as the object or as its transform, whichever they hold;
// nil stays null and the helper raises its own error.
struct SceneObject {
  // A borrowed pointer: the wrapper only carries it from the converter to the lambda and does not
  // own the object.
  GameObject* value = nullptr;
};
// Accepts the same script values as SceneObject but ends in the transform. Two distinct types are
// needed because the converter is chosen by the C++ parameter type.
struct SceneTransform {
  Transform* value = nullptr;
};

}  // namespace
}  // namespace Ruvo

namespace ruvo::bind {

using engine::GameObject;
using engine::Transform;

// Holds what both converters share. Only Get differs, so it is declared here and specialised below
// for each target; using another target without its own specialisation would fail at link time.
template <class Target>
struct SceneConverter {
  // Filters by Lua type alone, so userdata of any class gets through this mask; the class itself
  // is checked by MatchObject.
  static constexpr unsigned kTypes = detail::TypeBit(LUA_TUSERDATA) | detail::kNilBits;
  static constexpr const char* kExpected = "a GameObject, a Transform or nil";
  static Transform* GetTransform(lua_State* L, int idx) {
    // Tested first, so nil and an omitted argument both give null instead of reaching the mismatch
    // error below.
    if (lua_isnoneornil(L, idx)) return nullptr;
    // A GameObject is replaced by its transform, so both accepted classes leave this function as
    // the same pointer type.
    if (detail::MatchObject(L, idx, detail::KeyOf<GameObject>()) > 0) {
      return &detail::ToObject<GameObject>(L, idx)->GetTransform();
    }
    if (detail::MatchObject(L, idx, detail::KeyOf<Transform>()) > 0) {
      return detail::ToObject<Transform>(L, idx);
    }
    // Reached by userdata of other classes and by plain values such as numbers. No return follows,
    // so this call has to throw.
    ThrowMismatch(L, idx, kExpected);
  }
  static Target Get(lua_State* L, int idx);
  // Rates the argument without converting it. Nil or a missing argument rates 2; otherwise the
  // better of the two class ratings counts, so ratings of 0 for GameObject and 3 for Transform
  // give 3.
  static int Match(lua_State* L, int idx) noexcept {
    if (lua_isnoneornil(L, idx)) return 2;
    const int go = detail::MatchObject(L, idx, detail::KeyOf<GameObject>());
    const int t = detail::MatchObject(L, idx, detail::KeyOf<Transform>());
    return go > t ? go : t;
  }
  static void Name(lua_State*, std::string& out) { out += kExpected; }
};

// Always goes through the transform, so a script's GameObject is turned into its transform and
// back again. That keeps the type checks in one place, GetTransform.
template <>
inline Ruvo::SceneObject SceneConverter<Ruvo::SceneObject>::Get(lua_State* L, int idx) {
  Transform* t = GetTransform(L, idx);
  // Null has to be caught here: calling GetGameObject through a null transform would be undefined
  // behaviour.
  return {t != nullptr ? &t->GetGameObject() : nullptr};
}

// GetTransform already yields the wanted pointer, null included, so it is only wrapped.
template <>
inline Ruvo::SceneTransform SceneConverter<Ruvo::SceneTransform>::Get(lua_State* L, int idx) {
  return {GetTransform(L, idx)};
}

// These specialisations must be visible before the first binding that takes the wrapper types, and
// they belong to the namespace of the primary template. That is why the file leaves Ruvo here and
// reopens it below.
template <>
struct Converter<Ruvo::SceneObject> : SceneConverter<Ruvo::SceneObject> {};
template <>
struct Converter<Ruvo::SceneTransform> : SceneConverter<Ruvo::SceneTransform> {};

}  // namespace ruvo::bind

namespace Ruvo {
namespace bind = ruvo::bind;
namespace {

using O = SceneObject;
using T = SceneTransform;

// Lambdas stand in for member pointers because the wrapper types must appear in the parameter list
// for the converters to be picked; `.value` then yields the raw pointer Tools expects.
void BindSceneTree(bind::Class<Tools>& tools) {
  tools
      .StaticFunction("SetGameObjectLayerRecursively",
                      [](O o, int layer) { Tools::SetGameObjectLayerRecursively(o.value, layer); })
      .StaticFunction("SetLayer", [](O o, int layer) { Tools::SetLayer(o.value, layer); })
      .StaticFunction(
          "DFSFindObject",
          [](T parent, std::string_view name) { return Tools::DFSFindObject(parent.value, name); })
      .StaticFunction("GetGameObject",
                      [](std::string_view name, T parent, bool isLog) {
                        // The name comes before the parent here, whereas DFSFindObject takes the
                        // parent first. Scripts depend on each order, so neither can be swapped.
                        return Tools::GetGameObject(name, parent.value, isLog);
                      })
      .StaticFunction("DestroyGameObjectChildren",
                      [](O o) { Tools::DestroyGameObjectChildren(o.value); })
      .StaticFunction("GetRootPathName", [](T t) { return Tools::GetRootPathName(t.value); })
      .StaticFunction("SetStaticRecursively", [](O o) { Tools::SetStaticRecursively(o.value); })
      .StaticFunction("CopyTransformToTarget", [](T source, T target) {
        // Each argument is converted on its own, so a script may pass a GameObject as the source
        // and a Transform as the target.
        Tools::CopyTransformToTarget(source.value, target.value);
      });
}

// Coordinates cross as separate floats, so scripts need not build a vector for each call. Since
// neighbouring parameters share a type, a swapped pair would still compile; keep the order equal
// to that of Tools.
void BindPlacement(bind::Class<Tools>& tools) {
  tools
      .StaticFunction(
          "SetParent",
          bind::Overloads(
              [](T child, bool worldPositionStays, bool selfPos, bool selfRotation,
                 bool selfScale) {
                // Both forms take five arguments, so their number cannot tell them apart. The
                // choice rests on the second one: a boolean here, the new parent in the other
                // form.
                Tools::SetParent(child.value, worldPositionStays, selfPos, selfRotation, selfScale);
              },
              [](T child, T parent, bool selfPos, bool selfRotation, bool selfScale) {
                // The converter rates nil as a possible parent, so this form can also receive a
                // null parent, which goes on to Tools as it is.
                Tools::SetParent(child.value, parent.value, selfPos, selfRotation, selfScale);
              }))
      .StaticFunction("ResetTransform",
                      [](T t, bool selfPos, bool selfRotation, bool selfScale) {
                        Tools::ResetTransform(t.value, selfPos, selfRotation, selfScale);
                      })
      .StaticFunction("SetPosition",
                      [](T t, float x, float y, float z, bool world) {
                        Tools::SetPosition(t.value, x, y, z, world);
                      })
      .StaticFunction("AddPosition",
                      [](T t, float x, float y, float z, bool world) {
                        Tools::AddPosition(t.value, x, y, z, world);
                      })
      .StaticFunction("SetEuler", [](T t, float x, float y, float z,
                                     bool world) { Tools::SetEuler(t.value, x, y, z, world); })
      .StaticFunction("AddEuler", [](T t, float x, float y, float z,
                                     bool world) { Tools::AddEuler(t.value, x, y, z, world); })
      .StaticFunction("SetQuaternion",
                      [](T t, float x, float y, float z, float w, bool world) {
                        Tools::SetQuaternion(t.value, x, y, z, w, world);
                      })
      .StaticFunction("SetScale",
                      [](T t, float x, float y, float z) { Tools::SetScale(t.value, x, y, z); })
      .StaticFunction("AddScale",
                      [](T t, float x, float y, float z) { Tools::AddScale(t.value, x, y, z); })
      .StaticFunction("SetAnchorPosition",
                      [](T t, float x, float y) { Tools::SetAnchorPosition(t.value, x, y); })
      .StaticFunction("AddAnchorPosition",
                      [](T t, float x, float y) { Tools::AddAnchorPosition(t.value, x, y); })
      .StaticFunction(
          "SetAnchorPosition3D",
          [](T t, float x, float y, float z) { Tools::SetAnchorPosition3D(t.value, x, y, z); })
      .StaticFunction("SetAnchorMin",
                      [](T t, float x, float y) { Tools::SetAnchorMin(t.value, x, y); })
      .StaticFunction("SetAnchorMax",
                      [](T t, float x, float y) { Tools::SetAnchorMax(t.value, x, y); })
      .StaticFunction("SetPivot", [](T t, float x, float y) { Tools::SetPivot(t.value, x, y); })
      .StaticFunction("SetSizeDelta",
                      [](T t, float x, float y) { Tools::SetSizeDelta(t.value, x, y); })
      .StaticFunction("AddSizeDelta",
                      [](T t, float x, float y) { Tools::AddSizeDelta(t.value, x, y); });
}

// Functions that take and return plain values are bound by address. The others need a lambda,
// either to unwrap a scene object or to turn an output parameter into a return value.
void BindEffectsAndGeometry(bind::Class<Tools>& tools) {
  tools
      .StaticFunction("ScaleParticleSystem",
                      [](O o, float scale) { Tools::ScaleParticleSystem(o.value, scale); })
      .StaticFunction(
          "SetParticleSystemRenderQueue",
          [](T parent, int queue) { Tools::SetParticleSystemRenderQueue(parent.value, queue); })
      .StaticFunction("SetParticleSystemRenderSortOrder",
                      [](T parent, int order) {
                        // The result of Tools is handed back to the script here, while the render
                        // queue function above returns nothing.
                        return Tools::SetParticleSystemRenderSortOrder(parent.value, order);
                      })
      .StaticFunction("AdjustCollidersCenterZ",
                      [](O o, float z) { Tools::AdjustCollidersCenterZ(o.value, z); })
      .StaticFunction("GetNormalizedAngle", &Tools::GetNormalizedAngle)
      .StaticFunction("Angle", &Tools::Angle)
      .StaticFunction("AngleSignedInPlane", &Tools::AngleSignedInPlane)
      .StaticFunction("GetRelativePositionOfEllipse", &Tools::GetRelativePositionOfEllipse)
      .StaticFunction("LineIntersectionPoint",
                      [](Vector2 ps1, Vector2 pe1, Vector2 ps2, Vector2 pe2) {
                        // Lua has no reference parameters, so a local receives the point.
                        Vector2 point;
                        // The call gets its own statement because it fills `point`: it has to
                        // finish before the tuple below copies that value.
                        const bool ok = Tools::LineIntersectionPoint(point, ps1, pe1, ps2, pe2);
                        // The point is returned even when the flag is false, so a script must test
                        // the flag before using it.
                        return std::tuple<bool, Vector2>(ok, point);
                      })
      .StaticFunction("GetSmartNpcPoints", &Tools::GetSmartNpcPoints)
      .StaticFunction("GetParallelPoints", &Tools::GetParallelPoints);
}

// The motion functions bound here do one step per call and report whether the target is reached,
// so a script repeats the call until it gets true.
void BindPointerAndMotion(bind::Class<Tools>& tools) {
  using ruvo::engine::Camera;
  using ruvo::engine::Ray;
  // Tools has a second form that takes an engine, so the plain address would be ambiguous; the
  // lambda selects the form without arguments.
  tools.StaticFunction("IsPointerOverUIObject", [] { return Tools::IsPointerOverUIObject(); })
      .StaticFunction("PhysicsRaycast",
                      [](const Ray& ray, Tools::RaycastCallback callback) {
                        // The callback runs before PhysicsRaycast returns, so the by-value
                        // parameter lives long enough and nothing has to keep it.
                        return Tools::PhysicsRaycast(ray, callback);
                      })
      .StaticFunction("PhysicsRaycastMask",
                      [](const Ray& ray, int layermask, Tools::RaycastCallback callback) {
                        return Tools::PhysicsRaycastMask(ray, layermask, callback);
                      })
      .StaticFunction("WorldToUILocalPoint",
                      [](float x, float y, float z, const Camera* worldCamera,
                         const Camera* uiCamera, T parent) {
                        // Tools resets both outputs on entry, so a point that cannot be mapped
                        // comes back as false, 0, 0.
                        float ox = 0.0f;
                        float oy = 0.0f;
                        const bool ok = Tools::WorldToUILocalPoint(x, y, z, worldCamera, uiCamera,
                                                                   parent.value, ox, oy);
                        return std::tuple<bool, float, float>(ok, ox, oy);
                      })
      .StaticFunction("ScreenScreenTowards",
                      [](T t, float speed, float x, float y, float z, float precision) {
                        // `speed` is multiplied by the frame time inside Tools, unlike the `step`
                        // of the two functions below, which applies in full to each call.
                        return Tools::ScreenScreenTowards(t.value, speed, x, y, z, precision);
                      })
      .StaticFunction("MoveTowards",
                      [](T t, float step, float x, float y, float z, float precision) {
                        return Tools::MoveTowards(t.value, step, x, y, z, precision);
                      })
      .StaticFunction("ForwardTowards",
                      [](T t, float step, float x, float y, float z, float precision) {
                        return Tools::ForwardTowards(t.value, step, x, y, z, precision);
                      })
      .StaticFunction(
          "V3_MoveTowards",
          [](float x, float y, float z, float step, float dx, float dy, float dz, float precision) {
            // Works on bare coordinates and moves no object, so the new position has to be
            // returned. From (0, 0, 0) toward (10, 0, 0) with step 2 and precision 0.1 a script
            // gets false, 2, 0, 0.
            float fx = 0.0f;
            float fy = 0.0f;
            float fz = 0.0f;
            const bool ok = Tools::V3_MoveTowards(x, y, z, step, dx, dy, dz, fx, fy, fz, precision);
            return std::tuple<bool, float, float, float>(ok, fx, fy, fz);
          })
      .StaticFunction("RotateUpAround",
                      [](T t, float cx, float cy, float cz, float speed) {
                        Tools::RotateUpAround(t.value, cx, cy, cz, speed);
                      })
      .StaticFunction("RotateRightAround",
                      [](T t, float cx, float cy, float cz, float speed) {
                        Tools::RotateRightAround(t.value, cx, cy, cz, speed);
                      })
      .StaticFunction("RotateAround",
                      [](T t, float cx, float cy, float cz, float speed, float ax, float ay,
                         float az) { Tools::RotateAround(t.value, cx, cy, cz, speed, ax, ay, az); })
      .StaticFunction("SetTwennerExtLookAt", &Tools::SetTwennerExtLookAt);
}

}  // namespace

// Expects `tools` to be an open class of the same environment. The engine classes are bound ahead
// of the helpers that take and return them; the four groups only add functions and do not build on
// one another.
void BindToolsGeometry(bind::LuaEnv& env, bind::Class<Tools>& tools) {
  bind::BindEngineComponents(env);  // cameras, rays and hits
  bind::BindEngineObjects(env);     // the scene objects
  BindSceneTree(tools);
  BindPlacement(tools);
  BindEffectsAndGeometry(tools);
  BindPointerAndMotion(tools);
}

}  // namespace Ruvo
