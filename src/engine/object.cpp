/*
 * Forwards both static destroy calls to the scene that holds the object; a null or sceneless
 * object throws before any scene is asked.
 */
#include "engine/object.h"

#include "common/errors.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace ruvo::engine {
namespace {

Scene& SceneOf(Object* object, const char* operation) {
  if (object == nullptr) throw NullReferenceError(std::string(operation) + ": the object is null");
  if (auto* go = dynamic_cast<GameObject*>(object)) return go->GetScene();
  // A component finds its scene only through its game object, so an unattached one is refused
  // here.
  auto* c = dynamic_cast<Component*>(object);
  if (c == nullptr || !c->HasGameObject()) {
    throw InvalidOperationError(std::string(operation) + ": the object does not belong to a scene");
  }
  return c->GetGameObject().GetScene();
}

}  // namespace

void Object::Destroy(Object* object) { SceneOf(object, "Destroy").Destroy(object); }

void Object::DestroyImmediate(Object* object) {
  SceneOf(object, "DestroyImmediate").DestroyImmediate(object);
}

}  // namespace ruvo::engine
