#pragma once
// The set of live game objects of one engine. The scene owns every object (uniquely); the
// hierarchy links them by raw pointers. Destruction requested with Destroy waits for the end
// of the frame; DestroyImmediate tears the subtree down at once, parents before children and
// each object's components in the order added (OnDisable for all, then OnDestroy for all).
//
// Tearing the whole scene down (the engine's destruction) runs in reverse order of creation:
// the roots from the last to the first, and within each subtree everything above reversed
// (children before parents, an object's last component first). What was created later may
// use what was created before it until its own OnDestroy, so services created first (the main
// thread queue, the event pool) outlive the services and objects built on them.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/trackable.h"

namespace ruvo::engine {

class Engine;
class GameObject;
class Component;
class Object;
class Transform;

class Scene {
 public:
  explicit Scene(Engine& engine);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  /// Creates an active object on layer 0 at the local origin, as the last child of `parent`
  /// (a root when null). InvalidOperationError when `parent` is being destroyed; ArgumentError
  /// when it belongs to another scene.
  GameObject& CreateGameObject(std::string name, GameObject* parent = nullptr);
  /// The first object active in the hierarchy with that name (roots in order, depth first), or
  /// for a path with "/" the object at that path from a root ("/Canvas/Panel" or
  /// "Canvas/Panel"); null if none.
  GameObject* Find(std::string_view nameOrPath) const;
  /// The root objects in order.
  std::vector<GameObject*> Roots() const;
  /// Number of root objects.
  std::size_t RootCount() const { return roots_.size(); }
  /// Number of live objects, marked ones included.
  std::size_t ObjectCount() const { return objects_.size(); }

  /// Object::Destroy for objects of this scene.
  void Destroy(Object* object);
  /// Object::DestroyImmediate for objects of this scene.
  void DestroyImmediate(Object* object);

  /// The engine that owns the scene.
  Engine& GetEngine() const { return *engine_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class Transform;
  friend class Object;

  struct Pending {
    Object* object;
    LifeRef life;
  };
  struct LiveComponent {
    Component* component;
    LifeRef life;
  };

  static std::vector<LiveComponent> ComponentsOf(const std::vector<GameObject*>& objects);

  void DestroyGameObject(GameObject& go);
  void DestroyComponent(Component& c);
  // `teardown`: the subtree's components in reverse order (see the header comment).
  void DestroyGameObjectNow(GameObject& go, bool teardown = false);
  void DestroyComponentNow(Component& c);
  // Frees the object and its descendants (callbacks already ran).
  void FreeSubtree(GameObject& go);
  // Runs the end-of-frame destruction of everything marked so far.
  void FlushDestroyed();
  // Tears down every object in reverse order of creation (OnDisable and OnDestroy run).
  void DestroyAll();
  // Runs OnEnable/OnDisable/Awake as due for every component of the subtree.
  void RefreshSubtree(GameObject& root);

  Engine* engine_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // unordered; GameObject::scene_slot_
  std::vector<Transform*> roots_;
  std::vector<Pending> pending_destroy_;
  bool tearing_down_ = false;
};

}  // namespace ruvo::engine
