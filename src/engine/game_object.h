#pragma once
// A named scene object: layer, active flag, a Transform and components. The Scene creates and
// owns every game object; everyone else holds raw pointers or references (and a LifeRef where
// the object may go away first).
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace ruvo::engine {

class Scene;
class Engine;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  /// The object's name.
  const std::string& Name() const override { return name_; }
  /// Renames the object.
  void SetName(std::string name) { name_ = std::move(name); }
  /// Layer index, 0 to 31.
  int Layer() const { return layer_; }
  /// Sets the layer; outside 0..31 raises ArgumentOutOfRangeError.
  void SetLayer(int layer);
  /// The object's own active flag.
  bool ActiveSelf() const { return active_self_; }
  /// True when this object and all its ancestors are active and none is being destroyed.
  bool ActiveInHierarchy() const;
  /// Sets the own active flag; OnEnable/OnDisable run over the affected subtree.
  void SetActive(bool active);
  /// The static (never moving) mark that renderers may use.
  bool IsStatic() const { return static_; }
  /// Sets the static mark.
  void SetStatic(bool value) { static_ = value; }
  /// True after Destroy was called on the object or an ancestor.
  bool IsMarkedForDestroy() const;

  /// The object's transform (always present, first of its components).
  Transform& GetTransform() const { return *transform_; }
  /// The scene that owns the object.
  Scene& GetScene() const { return *scene_; }
  /// The engine that runs the object.
  Engine& GetEngine() const;

  /// Adds a component constructed from `args`; Awake and OnEnable run now if the object is
  /// active. Returns null if the component was destroyed by its own Awake or OnEnable. Adding
  /// a type derived from Transform replaces the plain Transform (keeping placement and
  /// hierarchy). InvalidOperationError while the object is being destroyed.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  /// First component whose dynamic type is T or derived from it; null if none.
  template <class T>
  T* GetComponent() const;
  /// Every component whose dynamic type is T or derived from it, in order of addition.
  template <class T>
  std::vector<T*> GetComponents() const;
  /// First T on this object or a descendant (depth first, children in order); inactive
  /// objects are skipped unless `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  /// Every T on this object and its descendants, depth first.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// First T on this object or an ancestor, nearest first.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  /// The first T, or else one added from `args`.
  template <class T, class... Args>
  T* GetOrAddComponent(Args&&... args);

  /// Every live component, the transform first; components marked for destruction excluded.
  std::vector<Component*> GetAllComponents() const;

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend class FrameLoop;

  GameObject(Scene& scene, std::string name);

  void CheckCanAdd() const;
  // Takes ownership, registers with the frame loop and runs Awake/OnEnable as due.
  void AttachComponent(std::unique_ptr<Component> component);
  void ReplaceTransform(std::unique_ptr<Transform> transform);
  // Visits this object and its descendants depth first; `f` returns false to stop.
  template <class F>
  bool VisitSubtree(bool includeInactive, F&& f) const;

  Scene* scene_;
  std::string name_;
  int layer_ = 0;
  bool active_self_ = true;
  bool static_ = false;
  bool marked_ = false;      // Destroy was called on this object
  bool destroying_ = false;  // being torn down: no new components or children
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
  std::size_t scene_slot_ = 0;
};

// ---- templates -------------------------------------------------------------------------

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  CheckCanAdd();
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  if constexpr (std::is_base_of_v<Transform, T>) {
    ReplaceTransform(std::move(owned));
    return raw;
  } else {
    LifeRef life = raw->Life();
    AttachComponent(std::move(owned));
    return life.Alive() ? raw : nullptr;
  }
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->marked_) continue;
    if (T* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->marked_) continue;
    if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class F>
bool GameObject::VisitSubtree(bool includeInactive, F&& f) const {
  if (!includeInactive && !ActiveInHierarchy()) return true;
  if (!f(*this)) return false;
  for (int i = 0, n = transform_->ChildCount(); i < n; ++i) {
    if (!transform_->GetChild(i).GetGameObject().VisitSubtree(includeInactive, f)) return false;
  }
  return true;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitSubtree(includeInactive, [&](const GameObject& go) {
    found = go.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  VisitSubtree(includeInactive, [&](const GameObject& go) {
    for (T* t : go.GetComponents<T>()) out.push_back(t);
    return true;
  });
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t != nullptr; t = t->Parent()) {
    const GameObject& go = t->GetGameObject();
    if (!includeInactive && !go.ActiveInHierarchy()) continue;
    if (T* found = go.GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T, class... Args>
T* GameObject::GetOrAddComponent(Args&&... args) {
  if (T* existing = GetComponent<T>()) return existing;
  return AddComponent<T>(std::forward<Args>(args)...);
}

template <class T>
T* Component::GetComponent() const {
  return GetGameObject().template GetComponent<T>();
}

template <class T>
std::vector<T*> Component::GetComponents() const {
  return GetGameObject().template GetComponents<T>();
}

}  // namespace ruvo::engine
