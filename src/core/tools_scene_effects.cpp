// The particle and collider helpers of Tools.
#include <vector>

#include "core/tools.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/particle_system_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/transform.h"

namespace Ruvo {

using ruvo::engine::GameObject;
using ruvo::engine::ParticleSystem;
using ruvo::engine::ParticleSystemRenderer;
using ruvo::engine::Transform;
using ruvo::engine::Vector3;

namespace {

// Post-order: each child's subtree, then the child, and the given transform last, so a parent
// effect's setting is the last one written.
template <class F>
void VisitChildrenFirst(Transform& t, F&& f) {
  // The child count is read again on each step and children are fetched by index, so `f` must not
  // attach or detach children of a transform still being walked, or siblings would be skipped or
  // met twice. `f` goes down as the same object at each level, which lets a callback gather a
  // result by reference.
  for (int i = 0; i < t.ChildCount(); ++i) VisitChildrenFirst(t.GetChild(i), f);
  f(t.GetGameObject());
}

}  // namespace

// Works in two ways: with particle systems in the subtree it multiplies the scale of each one's
// transform, so calling it twice with 2 gives four times the size; without any it sets the
// object's own scale to `scale`, so a repeated call changes nothing more.
void Tools::ScaleParticleSystem(GameObject* object, float scale) {
  GameObject& go = Require(object, "ScaleParticleSystem");
  const std::vector<ParticleSystem*> systems = go.GetComponentsInChildren<ParticleSystem>(true);
  if (systems.empty()) {
    go.GetTransform().SetLocalScale({scale, scale, scale});
    return;
  }
  for (ParticleSystem* system : systems) {
    Transform& t = system->GetTransform();
    t.SetLocalScale(t.LocalScale() * scale);
  }
}

void Tools::SetParticleSystemRenderQueue(Transform* parent, int renderQueue) {
  VisitChildrenFirst(Require(parent, "SetParticleSystemRenderQueue"), [&](GameObject& go) {
    auto* renderer = go.GetComponent<ParticleSystemRenderer>();
    // A renderer may have no shared material; it is passed over, and the walk goes on with the
    // rest.
    if (renderer != nullptr && renderer->SharedMaterial()) {
      renderer->SharedMaterial()->SetRenderQueue(renderQueue);
    }
  });
}

// Returns true when at least one renderer, on `parent` itself or below it, took the order, and
// false when the subtree has none.
bool Tools::SetParticleSystemRenderSortOrder(Transform* parent, int order) {
  bool any = false;
  VisitChildrenFirst(Require(parent, "SetParticleSystemRenderSortOrder"), [&](GameObject& go) {
    if (auto* renderer = go.GetComponent<ParticleSystemRenderer>()) {
      renderer->SetSortingOrder(order);
      any = true;
    }
  });
  return any;
}

void Tools::AdjustCollidersCenterZ(GameObject* object, float z) {
  GameObject& go = Require(object, "AdjustCollidersCenterZ");
  for (ruvo::engine::Collider* collider : go.GetComponentsInChildren<ruvo::engine::Collider>()) {
    if (!collider->IsActiveAndEnabled()) continue;
    const float worldZ = collider->GetTransform().Position().z;
    // The shape decides which centre can be set: colliders other than boxes and spheres are left
    // as they are, and x and y keep their values.
    if (auto* box = dynamic_cast<ruvo::engine::BoxCollider*>(collider)) {
      const Vector3 c = box->Center();
      box->SetCenter({c.x, c.y, z - (c.z + worldZ)});
    } else if (auto* sphere = dynamic_cast<ruvo::engine::SphereCollider*>(collider)) {
      const Vector3 c = sphere->Center();
      sphere->SetCenter({c.x, c.y, z - (c.z + worldZ)});
    }
  }
}

}  // namespace Ruvo
