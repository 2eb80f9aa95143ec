#pragma once
// An Entity3D whose animation plays on a GPU-instanced animation player (found on the shown
// instance's root or its children) instead of the animator, so that many identical soldiers
// draw cheaply. The blend time is not used.
#include <optional>
#include <string>

#include "battle/entity_3d.h"
#include "common/trackable.h"

namespace ruvo::engine {
class GPUInstancedAnimationPlayer;
}

namespace Ruvo::CombatLogic {

class Entity3DInstance : public Entity3D {
 public:
  using Entity3D::Entity3D;

  /// Looks up the instanced player, then the Entity3D show.
  void OnShow(CEntityLogic& ent) override;
  /// Releases the player's instance, forgets the components, then the CEntity destroy.
  void Destroy() override;
  /// Plays `name` on the player unless it was the last asked; `blendtime` is not used.
  void PlayAnim(const std::optional<std::string>& name, float blendtime = 0.0f) override;
  /// Sets the player's play speed.
  void SetAnimTimeScale(float timescale) override;

  /// The instanced player, or null.
  ruvo::engine::GPUInstancedAnimationPlayer* AnimatorInstance() const;

 private:
  ruvo::engine::GPUInstancedAnimationPlayer* mAnimatorInstance = nullptr;
  ruvo::LifeRef playerLife_;
};

}  // namespace Ruvo::CombatLogic
