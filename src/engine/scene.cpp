/*
 * Creates, finds and destroys the game objects of one scene. objects_ owns them, while roots_ and
 * the transforms' child lists link them by raw pointer. Destroy marks its target and queues it,
 * and FlushDestroyed later passes the queue to the same DestroyGameObjectNow and
 * DestroyComponentNow that DestroyImmediate calls directly. Callbacks run through the frame loop
 * and may destroy further objects, so pointers held across them are paired with a LifeRef and
 * checked before use.
 */
#include "engine/scene.h"

#include <algorithm>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

// The object and its descendants, parents before children, children in order.
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  Transform& t = go.GetTransform();
  for (int i = 0, n = t.ChildCount(); i < n; ++i)
    CollectSubtree(t.GetChild(i).GetGameObject(), out);
}

}  // namespace

// Every component but the transforms, marked ones included (they still owe OnDestroy), with
// liveness, so callbacks may destroy any of them.
std::vector<Scene::LiveComponent> Scene::ComponentsOf(const std::vector<GameObject*>& objects) {
  std::vector<LiveComponent> out;
  for (GameObject* go : objects) {
    for (const auto& c : go->components_) {
      if (!c->is_transform_) out.push_back({c.get(), c->Life()});
    }
  }
  return out;
}

Scene::Scene(Engine& engine) : engine_(&engine) {}

Scene::~Scene() { DestroyAll(); }

GameObject& Scene::CreateGameObject(std::string name, GameObject* parent) {
  if (tearing_down_) throw InvalidOperationError("cannot create objects while the scene closes");
  if (parent != nullptr) {
    if (&parent->GetScene() != this) {
      throw ArgumentError("the parent '" + parent->Name() + "' belongs to another scene");
    }
    if (parent->destroying_) {
      throw InvalidOperationError("cannot create a child of '" + parent->Name() +
                                  "' while it is being destroyed");
    }
  }
  std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
  GameObject& go = *owned;
  // The object records its index in objects_, taken before the push: the first gets 0, the next 1.
  // FreeSubtree relies on it to remove an object without searching.
  go.scene_slot_ = objects_.size();
  objects_.push_back(std::move(owned));
  Transform& t = go.GetTransform();
  if (parent != nullptr) {
    t.parent_ = &parent->GetTransform();
    t.parent_->children_.push_back(&t);
  } else {
    roots_.push_back(&t);
  }
  return go;
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.find('/') != std::string_view::npos) {
    if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    // "/Canvas/Panel" has become "Canvas/Panel": the slash at 6 gives the root name "Canvas" and
    // the rest "Panel". "/Canvas" has no slash left, so the rest is empty and the root itself is
    // the match. When a root of that name lacks the path, the loop goes on to later roots.
    std::size_t slash = nameOrPath.find('/');
    std::string_view rootName = nameOrPath.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
    for (Transform* root : roots_) {
      GameObject& go = root->GetGameObject();
      if (go.Name() != rootName || !go.ActiveInHierarchy()) continue;
      Transform* found = rest.empty() ? root : root->Find(rest);
      if (found != nullptr && found->GetGameObject().ActiveInHierarchy()) {
        return &found->GetGameObject();
      }
    }
    return nullptr;
  }
  for (Transform* root : roots_) {
    GameObject* found = nullptr;
    root->GetGameObject().VisitSubtree(false, [&](const GameObject& go) {
      if (go.Name() == nameOrPath) found = const_cast<GameObject*>(&go);
      return found == nullptr;
    });
    if (found != nullptr) return found;
  }
  return nullptr;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (Transform* t : roots_) out.push_back(&t->GetGameObject());
  return out;
}

void Scene::Destroy(Object* object) {
  if (object == nullptr) throw NullReferenceError("Destroy: the object is null");
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    if (&go->GetScene() != this)
      throw ArgumentError("Destroy: the object belongs to another scene");
    DestroyGameObject(*go);
    return;
  }
  auto* c = dynamic_cast<Component*>(object);
  if (c == nullptr || !c->HasGameObject() || &c->GetGameObject().GetScene() != this) {
    throw ArgumentError("Destroy: the object does not belong to this scene");
  }
  DestroyComponent(*c);
}

void Scene::DestroyImmediate(Object* object) {
  if (object == nullptr) throw NullReferenceError("DestroyImmediate: the object is null");
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    if (&go->GetScene() != this) {
      throw ArgumentError("DestroyImmediate: the object belongs to another scene");
    }
    DestroyGameObjectNow(*go);
    return;
  }
  auto* c = dynamic_cast<Component*>(object);
  if (c == nullptr || !c->HasGameObject() || &c->GetGameObject().GetScene() != this) {
    throw ArgumentError("DestroyImmediate: the object does not belong to this scene");
  }
  // DestroyComponentNow has no transform check of its own, unlike DestroyComponent, so it must
  // happen here.
  if (c->is_transform_) {
    throw InvalidOperationError("a Transform cannot be destroyed alone; destroy its game object");
  }
  DestroyComponentNow(*c);
}

void Scene::DestroyGameObject(GameObject& go) {
  // Destroying an object that is already marked stops here, so it is not queued twice.
  if (go.marked_ || go.destroying_) return;
  go.marked_ = true;
  pending_destroy_.push_back({&go, go.Life()});
  RefreshSubtree(go);  // the subtree now reads inactive: OnDisable where it was enabled
}

void Scene::DestroyComponent(Component& c) {
  if (c.is_transform_) {
    throw InvalidOperationError("a Transform cannot be destroyed alone; destroy its game object");
  }
  if (c.marked_ || c.destroy_called_) return;
  c.marked_ = true;
  pending_destroy_.push_back({&c, c.Life()});
  engine_->GetFrameLoop().Reconcile(c);
}

void Scene::DestroyGameObjectNow(GameObject& go, bool teardown) {
  // A callback that destroys this object or one of its descendants again returns here, since the
  // whole subtree is flagged before the callbacks run.
  if (go.destroying_) return;
  LifeRef life = go.Life();
  // Freeze the subtree first: it reads inactive and refuses new components and children, so
  // the lists below stay complete whatever the callbacks do.
  std::vector<GameObject*> subtree;
  CollectSubtree(go, subtree);
  for (GameObject* g : subtree) g->destroying_ = true;
  std::vector<LiveComponent> components = ComponentsOf(subtree);
  // A parent's components A and B and its child's C are collected as A, B, C; teardown handles
  // them as C, B, A.
  if (teardown) std::reverse(components.begin(), components.end());
  FrameLoop& loop = engine_->GetFrameLoop();
  for (LiveComponent& e : components) {
    if (e.life.Alive()) loop.Reconcile(*e.component);  // OnDisable
  }
  for (LiveComponent& e : components) {
    if (e.life.Alive()) loop.CallOnDestroy(*e.component);
  }
  // A callback may have freed the object already (by destroying an ancestor at once).
  if (!life.Alive()) return;
  // Unlinked before freeing, or the sibling list would keep a pointer to a freed transform.
  auto& siblings = go.GetTransform().SiblingList();
  siblings.erase(std::find(siblings.begin(), siblings.end(), &go.GetTransform()));
  go.GetTransform().parent_ = nullptr;
  FreeSubtree(go);
}

void Scene::DestroyComponentNow(Component& c) {
  GameObject& go = *c.owner_;
  if (c.destroy_called_ || go.destroying_) return;
  LifeRef life = c.Life();
  c.marked_ = true;
  FrameLoop& loop = engine_->GetFrameLoop();
  loop.Reconcile(c);  // OnDisable
  // OnDisable may itself destroy this component or its object, so c must not be touched again
  // until its life is checked.
  if (!life.Alive()) return;
  loop.CallOnDestroy(c);
  if (!life.Alive() || go.destroying_) return;
  loop.Unregister(c);
  auto& list = go.components_;
  // Searched for after the callbacks, because they may have changed the list and shifted
  // positions.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void Scene::FreeSubtree(GameObject& go) {
  // Children first; the subtree is detached from the rest already.
  std::vector<Transform*> children = go.GetTransform().children_;
  for (Transform* child : children) FreeSubtree(child->GetGameObject());
  go.GetTransform().children_.clear();
  FrameLoop& loop = engine_->GetFrameLoop();
  for (auto& c : go.components_) {
    if (!c->is_transform_) loop.Unregister(*c);
  }
  // Read after the children are freed, because that can move this object: with the parent in the
  // last slot 4 and its child in slot 1, freeing the child swaps the parent into slot 1. The same
  // swap below fills this object's slot and updates the moved object's index, keeping objects_
  // free of gaps.
  std::size_t slot = go.scene_slot_;
  if (slot + 1 != objects_.size()) {
    std::swap(objects_[slot], objects_.back());
    objects_[slot]->scene_slot_ = slot;
  }
  objects_.pop_back();  // frees the object and its components
}

void Scene::FlushDestroyed() {
  // Callbacks may queue more destruction; it is handled in the same flush.
  for (std::size_t i = 0; i < pending_destroy_.size(); ++i) {
    // Moved out of the vector because a callback may append to it and reallocate, which would
    // leave a reference dangling.
    Pending p = std::move(pending_destroy_[i]);
    // When a parent and then its child are queued, freeing the parent frees the child too; the
    // child's entry is then dead and its pointer must not reach dynamic_cast.
    if (!p.life.Alive()) continue;
    if (auto* go = dynamic_cast<GameObject*>(p.object)) {
      DestroyGameObjectNow(*go);
    } else if (auto* c = dynamic_cast<Component*>(p.object)) {
      DestroyComponentNow(*c);
    }
  }
  pending_destroy_.clear();
}

void Scene::DestroyAll() {
  tearing_down_ = true;
  while (!roots_.empty()) {
    std::size_t before = roots_.size();
    DestroyGameObjectNow(roots_.back()->GetGameObject(), true);
    // A pass that does not shorten roots_, as when the root's destroying_ flag is already set and
    // the call returns at once, ends the loop instead of repeating forever.
    if (roots_.size() >= before) break;  // cannot happen: no object can be created now
  }
  pending_destroy_.clear();
  tearing_down_ = false;
}

void Scene::RefreshSubtree(GameObject& root) {
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  FrameLoop& loop = engine_->GetFrameLoop();
  // The component list is complete before the first callback, so components added by a callback
  // are not visited here.
  for (LiveComponent& e : ComponentsOf(subtree)) {
    if (e.life.Alive()) loop.Reconcile(*e.component);
  }
}

}  // namespace ruvo::engine
