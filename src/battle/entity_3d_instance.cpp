/*
 * Swaps the animator of Entity3D for a GPU-instanced player while movement stays with the base
 * class. The player has its own pointer and LifeRef, but mCurAnim is shared with the base, so
 * repeated requests are dropped the same way.
 */
#include "battle/entity_3d_instance.h"

#include "engine/animation/gpu_instanced_animation_player.h"
#include "engine/game_object.h"
#include "entity/c_entity_logic.h"

namespace Ruvo::CombatLogic {

using ruvo::engine::GPUInstancedAnimationPlayer;

void Entity3DInstance::OnShow(CEntityLogic& ent) {
  // The instance may still be inactive while its show runs.
  mAnimatorInstance = ent.GetGameObject().GetComponentInChildren<GPUInstancedAnimationPlayer>(true);
  playerLife_ = mAnimatorInstance ? mAnimatorInstance->Life() : ruvo::LifeRef();
  Entity3D::OnShow(ent);
}

GPUInstancedAnimationPlayer* Entity3DInstance::AnimatorInstance() const {
  return playerLife_.Alive() ? mAnimatorInstance : nullptr;
}

// Entity3D::Destroy is bypassed: ForgetComponents does its part here, after the player is released
// through a pointer that is still set.
void Entity3DInstance::Destroy() {
  RequireLive("Destroy");
  if (auto* player = AnimatorInstance()) player->Release();
  mAnimatorInstance = nullptr;
  playerLife_ = {};
  ForgetComponents();
  CEntity::Destroy();
}

void Entity3DInstance::PlayAnim(const std::optional<std::string>& name, float /*blendtime*/) {
  auto* player = AnimatorInstance();
  if (player == nullptr || name == mCurAnim) return;
  player->Play(name.value_or(std::string()));
  mCurAnim = name;
}

void Entity3DInstance::SetAnimTimeScale(float timescale) {
  if (auto* player = AnimatorInstance()) player->SetPlaySpeed(timescale);
}

}  // namespace Ruvo::CombatLogic
