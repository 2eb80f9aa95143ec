/*
 * Keeps a hit's values and looks up collider, object and transform on demand, each getter building
 * on the one before so null carries through.
 */
#include "engine/physics/raycast_hit.h"

#include "engine/game_object.h"
#include "engine/physics/collider.h"

namespace ruvo::engine {

RaycastHit::RaycastHit(const Collider& collider, Vector3 point, Vector3 normal, float distance)
    : collider_(const_cast<Collider*>(&collider)),
      life_(collider.Life()),
      point_(point),
      normal_(normal),
      distance_(distance) {}

// The raw pointer can outlast its collider, so `life_` is asked before handing it out.
Collider* RaycastHit::GetCollider() const { return life_.Alive() ? collider_ : nullptr; }

GameObject* RaycastHit::GetGameObject() const {
  Collider* c = GetCollider();
  return c != nullptr && c->HasGameObject() ? &c->GetGameObject() : nullptr;
}

Transform* RaycastHit::GetTransform() const {
  GameObject* go = GetGameObject();
  return go != nullptr ? &go->GetTransform() : nullptr;
}

}  // namespace ruvo::engine
