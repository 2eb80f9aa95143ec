#include "engine/game_object.h"

#include <typeinfo>

#include "engine/engine.h"
#include "engine/layers.h"
#include "engine/scene.h"

namespace ruvo::engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  auto t = std::make_unique<Transform>();
  t->owner_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Newest first, the transform last, so a component's destructor still finds its object whole.
  while (!components_.empty()) components_.pop_back();
}

Engine& GameObject::GetEngine() const { return scene_->GetEngine(); }

void GameObject::SetLayer(int layer) {
  CheckLayerIndex(layer);
  layer_ = layer;
}

bool GameObject::ActiveInHierarchy() const {
  for (const Transform* t = transform_; t != nullptr; t = t->Parent()) {
    const GameObject& go = *t->owner_;
    if (!go.active_self_ || go.marked_ || go.destroying_) return false;
  }
  return true;
}

bool GameObject::IsMarkedForDestroy() const {
  for (const Transform* t = transform_; t != nullptr; t = t->Parent()) {
    if (t->owner_->marked_ || t->owner_->destroying_) return true;
  }
  return false;
}

void GameObject::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  scene_->RefreshSubtree(*this);
}

std::vector<Component*> GameObject::GetAllComponents() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  for (const auto& c : components_) {
    if (!c->marked_) out.push_back(c.get());
  }
  return out;
}

void GameObject::CheckCanAdd() const {
  if (destroying_) {
    throw InvalidOperationError("cannot add a component to game object '" + name_ +
                                "' while it is being destroyed");
  }
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  FrameLoop& loop = GetEngine().GetFrameLoop();
  loop.Register(c);
  loop.Reconcile(c);
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> replacement) {
  Transform& old = *transform_;
  if (typeid(old) != typeid(Transform)) {
    throw InvalidOperationError("game object '" + name_ + "' already has a derived transform");
  }
  Transform& t = *replacement;
  t.owner_ = this;
  t.CopyPlacementFrom(old);
  t.parent_ = old.parent_;
  t.children_ = std::move(old.children_);
  old.children_.clear();
  for (Transform* child : t.children_) child->parent_ = &t;
  for (Transform*& slot : old.SiblingList()) {
    if (slot == &old) slot = &t;
  }
  transform_ = &t;
  components_[0] = std::move(replacement);  // frees the old transform; holders see it gone
  // Placement depends on the parent's kind (a rectangle or not): let both sides re-derive it,
  // the children first so they keep their local placement when the new transform lays them.
  for (Transform* child : t.children_) child->OnParentChanged();
  t.OnParentChanged();
}

}  // namespace ruvo::engine
