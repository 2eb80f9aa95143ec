/*
 * Binds game objects, transforms, UI rectangles and text prefabs for Lua, either as the first
 * binder of these classes or on top of another module's binding. BindEngineScene asks the
 * environment which classes exist already and passes the answer on as `first`, which decides
 * whether the members the other module may also offer are added. The static functions act on the
 * scene when called: Find and the text prefab use the running engine's, while copying an object
 * uses the scene that object is in.
 */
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

// Throws rather than returning null, so callers can use the reference at once. It is fetched anew
// for each call because the current engine may change between calls.
engine::Scene& CurrentScene(const char* operation) {
  engine::Engine* e = engine::Engine::Current();
  if (e == nullptr) throw InvalidOperationError(std::string(operation) + ": no engine is running");
  return e->GetScene();
}

// Turns a script's parent transform into the game object that prefabs expect; null passes through
// and means no parent.
GameObject* ParentObject(Transform* parent) {
  return parent != nullptr ? &parent->GetGameObject() : nullptr;
}

// The members another module's binding of the same class may offer as well: added only by the
// first binder, since a method named again would gain a second overload. Properties named again
// replace the earlier ones, so the rest is added either way.
void BindGameObject(LuaEnv& env, bool first) {
  Class<GameObject> go(env, "Ruvo.Engine.GameObject");
  if (first) {
    go.Property("activeSelf", &GameObject::ActiveSelf)
        .Property("activeInHierarchy", &GameObject::ActiveInHierarchy)
        .Property("transform", [](const GameObject& g) { return &g.GetTransform(); })
        .Method("SetActive", &GameObject::SetActive);
  }
  go.Property(
        "name", [](const GameObject& g) { return g.Name(); },
        [](GameObject& g, std::string name) { g.SetName(std::move(name)); })
      .Property("layer", &GameObject::Layer, &GameObject::SetLayer)
      .Property("isStatic", &GameObject::IsStatic, &GameObject::SetStatic)
      .StaticFunction("Find",
                      [](std::string_view nameOrPath) {
                        return CurrentScene("GameObject.Find").Find(nameOrPath);
                      })
      // A copy of the object's tree as it is now, as the last child of `parent` (a root
      // when nil).
      .StaticFunction("Instantiate",
                      [](GameObject* original, Transform* parent) {
                        // A nil original arrives as a null pointer and would be dereferenced by
                        // Capture's argument just below.
                        if (original == nullptr) {
                          throw NullReferenceError("GameObject.Instantiate: the original is nil");
                        }
                        // Captures the tree as it stands and builds it in the original's scene, so
                        // the copy does not depend on which engine is current.
                        return &engine::Prefab::Capture(*original).Instantiate(
                            original->GetScene(), ParentObject(parent));
                      })
      .StaticFunction("Destroy", [](GameObject* g) {
        // Checked here so that the script's error names GameObject.Destroy.
        if (g == nullptr) throw NullReferenceError("GameObject.Destroy: the object is nil");
        engine::Object::Destroy(g);
      });
}

void BindTransforms(LuaEnv& env, bool first) {
  Class<Transform> t(env, "Ruvo.Engine.Transform");
  if (first) {
    t.Property("gameObject", [](const Transform& x) { return &x.GetGameObject(); })
        .Property("childCount", &Transform::ChildCount)
        .Property("parent", &Transform::Parent)
        .Method("Find", [](const Transform& x, std::string_view path) { return x.Find(path); });
  }
  // This binding gives Transform no base class, so `name` is declared on it directly instead of
  // being inherited. Setters take whole values: `t.localPosition = {y = 3}` places it at (0, 3,
  // 0), whatever x and z were before.
  t.Property("name", [](const Transform& x) { return x.Name(); })
      .Property("position", &Transform::Position, &Transform::SetPosition)
      .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
      .Property("rotation", &Transform::Rotation, &Transform::SetRotation)
      .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
      .Property("eulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
      .Property("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
      .Property("forward", &Transform::Forward, &Transform::SetForward)
      .Method("GetChild", [](const Transform& x, int index) { return &x.GetChild(index); })
      .Method("SetParent", [](Transform& x, Transform* parent,
                              bool worldPositionStays) { x.SetParent(parent, worldPositionStays); })
      .Method("SetParent", [](Transform& x, Transform* parent) { x.SetParent(parent); });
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
        // The document is parsed before the scene is looked up, so a parse error comes ahead of
        // "no engine is running". The result is the address of the object built in the scene.
        return &engine::Prefab::Parse(document).Instantiate(CurrentScene("Prefab.Instantiate"),
                                                            ParentObject(parent));
      });
}

}  // namespace

void BindEngineScene(LuaEnv& env) {
  const auto bound = [&env](const std::type_info& type) {
    return env.Internal().FindClassByType(type) != nullptr;
  };
  // PrefabText lives in this file's unnamed namespace, so no other module can have bound it and
  // finding it proves that this function ran. GameObject could not serve as the mark, since
  // another module may have bound it. BindPrefab, which sets the mark, runs last.
  if (bound(typeid(PrefabText))) return;  // once an environment
  // Classes another module bound first are reopened to add what scripts place objects with.
  BindGameObject(env, !bound(typeid(GameObject)));
  // Asked separately from GameObject, because another module may have bound one of the two classes
  // and not the other.
  BindTransforms(env, !bound(typeid(Transform)));
  BindPrefab(env);
}

}  // namespace ruvo::bind
