#include "script/engine_scene_lua.h"

#include <string>
#include <string_view>
#include <typeinfo>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/prefab.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"

namespace ruvo::bind {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

engine::Scene& CurrentScene(const char* operation) {
  engine::Engine* e = engine::Engine::Current();
  if (e == nullptr) throw InvalidOperationError(std::string(operation) + ": no engine is running");
  return e->GetScene();
}

GameObject* ParentObject(Transform* parent) {
  return parent != nullptr ? &parent->GetGameObject() : nullptr;
}

void BindGameObject(LuaEnv& env) {
  Class<GameObject>(env, "Ruvo.Engine.GameObject")
      .Property(
          "name", [](const GameObject& go) { return go.Name(); },
          [](GameObject& go, std::string name) { go.SetName(std::move(name)); })
      .Property("layer", &GameObject::Layer, &GameObject::SetLayer)
      .Property("activeSelf", &GameObject::ActiveSelf)
      .Property("activeInHierarchy", &GameObject::ActiveInHierarchy)
      .Property("isStatic", &GameObject::IsStatic, &GameObject::SetStatic)
      .Property("transform", [](const GameObject& go) { return &go.GetTransform(); })
      .Method("SetActive", &GameObject::SetActive)
      .StaticFunction("Find",
                      [](std::string_view nameOrPath) {
                        return CurrentScene("GameObject.Find").Find(nameOrPath);
                      })
      // A copy of the object's tree as it is now, as the last child of `parent` (a root
      // when nil).
      .StaticFunction("Instantiate",
                      [](GameObject* original, Transform* parent) {
                        if (original == nullptr) {
                          throw NullReferenceError("GameObject.Instantiate: the original is nil");
                        }
                        return &engine::Prefab::Capture(*original).Instantiate(
                            original->GetScene(), ParentObject(parent));
                      })
      .StaticFunction("Destroy", [](GameObject* go) {
        if (go == nullptr) throw NullReferenceError("GameObject.Destroy: the object is nil");
        engine::Object::Destroy(go);
      });
}

void BindTransforms(LuaEnv& env) {
  Class<Transform>(env, "Ruvo.Engine.Transform")
      .Property("name", [](const Transform& t) { return t.Name(); })
      .Property("gameObject", [](const Transform& t) { return &t.GetGameObject(); })
      .Property("parent", &Transform::Parent)
      .Property("childCount", &Transform::ChildCount)
      .Property("position", &Transform::Position, &Transform::SetPosition)
      .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
      .Property("rotation", &Transform::Rotation, &Transform::SetRotation)
      .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
      .Property("eulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
      .Property("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
      .Property("forward", &Transform::Forward, &Transform::SetForward)
      .Method("GetChild", [](const Transform& t, int index) { return &t.GetChild(index); })
      .Method("Find", [](const Transform& t, std::string_view path) { return t.Find(path); })
      .Method("SetParent", [](Transform& t, Transform* parent,
                              bool worldPositionStays) { t.SetParent(parent, worldPositionStays); })
      .Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent); });
  Class<RectTransform, Transform>(env, "Ruvo.Engine.RectTransform")
      .Property("anchoredPosition", &RectTransform::AnchoredPosition,
                &RectTransform::SetAnchoredPosition)
      .Property("anchoredPosition3D", &RectTransform::AnchoredPosition3D,
                &RectTransform::SetAnchoredPosition3D)
      .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
      .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
      .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta);
}

// Prefab documents as text (the format of engine/prefab.h), for scripts that build small trees.
struct PrefabText {};

void BindPrefab(LuaEnv& env) {
  Class<PrefabText>(env, "Ruvo.Engine.Prefab")
      .StaticFunction("Instantiate", [](std::string_view document, Transform* parent) {
        return &engine::Prefab::Parse(document).Instantiate(CurrentScene("Prefab.Instantiate"),
                                                            ParentObject(parent));
      });
}

}  // namespace

void BindEngineScene(LuaEnv& env) {
  // Each class once: another module may have offered one of them already.
  const auto bound = [&env](const std::type_info& type) {
    return env.Internal().FindClassByType(type) != nullptr;
  };
  if (!bound(typeid(GameObject))) BindGameObject(env);
  if (!bound(typeid(Transform))) BindTransforms(env);
  if (!bound(typeid(PrefabText))) BindPrefab(env);
}

}  // namespace ruvo::bind
