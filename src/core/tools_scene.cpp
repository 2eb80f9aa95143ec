// The scene-tree helpers of Tools: layers, searches, paths and removal of children.
#include <deque>
#include <string>
#include <string_view>

#include "core/tools.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace Ruvo {

using ruvo::engine::GameObject;
using ruvo::engine::Transform;

namespace {

// Pre-order: the object, then each child's subtree in order.
template <class F>
void VisitPreOrder(GameObject& object, F&& f) {
  f(object);
  Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) VisitPreOrder(t.GetChild(i).GetGameObject(), f);
}

GameObject* FindFirst(const Transform& parent, std::string_view name) {
  for (int i = 0; i < parent.ChildCount(); ++i) {
    Transform& child = parent.GetChild(i);
    if (child.GetGameObject().Name() == name) return &child.GetGameObject();
    if (GameObject* found = FindFirst(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

void Tools::SetGameObjectLayerRecursively(GameObject* object, int layer) {
  VisitPreOrder(Require(object, "SetGameObjectLayerRecursively"),
                [layer](GameObject& go) { go.SetLayer(layer); });
}

void Tools::SetLayer(GameObject* object, int layer) {
  VisitPreOrder(Require(object, "SetLayer"), [layer](GameObject& go) { go.SetLayer(layer); });
}

GameObject* Tools::DFSFindObject(Transform* parent, std::string_view name) {
  return FindFirst(Require(parent, "DFSFindObject"), name);
}

GameObject* Tools::GetGameObject(std::string_view name, Transform* parent, bool /*isLog*/) {
  // Logged whatever isLog says: callers rely on the message to spot a renamed object.
  GameObject* found = DFSFindObject(&Require(parent, "GetGameObject"), name);
  if (found == nullptr) ruvo::framework::Log::Error("Find GemeObject Error: {0}", name);
  return found;
}

Transform* Tools::FindChild(Transform& parent, std::string_view uri, bool isLog) {
  Transform* child = parent.Find(uri);
  if (child == nullptr && isLog) ruvo::framework::Log::Error("Get Child Error: {0}", uri);
  return child;
}

void Tools::DestroyGameObjectChildren(GameObject* object) {
  Transform& t = Require(object, "DestroyGameObjectChildren").GetTransform();
  // The host always runs as the game runs: destruction waits for the end of the frame, and
  // detaching at once lets the caller fill the object anew in the same frame.
  while (t.ChildCount() > 0) {
    Transform& child = t.GetChild(0);
    ruvo::engine::Object::Destroy(&child.GetGameObject());
    child.SetParent(nullptr, true);
  }
}

std::string Tools::GetRootPathName(Transform* transform) {
  std::string path;
  for (const Transform* t = &Require(transform, "GetRootPathName"); t != nullptr; t = t->Parent()) {
    path += '/';
    path += t->GetGameObject().Name();
  }
  return path;
}

void Tools::SetStaticRecursively(GameObject* object) {
  std::deque<GameObject*> queue{&Require(object, "SetStaticRecursively")};
  while (!queue.empty()) {
    GameObject* go = queue.front();
    queue.pop_front();
    go->SetStatic(true);
    Transform& t = go->GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) queue.push_back(&t.GetChild(i).GetGameObject());
  }
}

void Tools::CopyTransformToTarget(Transform* source, Transform* target) {
  const Transform& from = Require(source, "CopyTransformToTarget");
  Transform& to = Require(target, "CopyTransformToTarget");
  to.SetLocalPosition(from.LocalPosition());
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
}

}  // namespace Ruvo
