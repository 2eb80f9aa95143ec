/*
 * Drives a shown model through two components found on its root, each kept as a raw pointer beside
 * a LifeRef. OnShow fills both pairs, and the play and movement calls reach them through
 * Animator() and Nav(), which give null once the component's life has ended.
 */
#include "battle/entity_3d.h"

#include "engine/animation/animator.h"
#include "engine/game_object.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "entity/c_entity_logic.h"

namespace Ruvo::CombatLogic {

using ruvo::engine::NavMeshAgent;

void Entity3D::OnShow(CEntityLogic& ent) {
  auto& go = ent.GetGameObject();
  mAnimator = go.GetComponent<ruvo::engine::Animator>();
  animatorLife_ = mAnimator ? mAnimator->Life() : ruvo::LifeRef();
  mNav = go.GetComponent<NavMeshAgent>();
  navLife_ = mNav ? mNav->Life() : ruvo::LifeRef();
  CEntity::OnShow(ent);
}

void Entity3D::ForgetComponents() {
  mAnimator = nullptr;
  animatorLife_ = {};
  // Forgotten with the animator, so that the same name counts as new if the model is shown again.
  mCurAnim.reset();
  mNav = nullptr;
  navLife_ = {};
}

void Entity3D::Destroy() {
  RequireLive("Destroy");
  ForgetComponents();
  CEntity::Destroy();
}

ruvo::engine::Animator* Entity3D::Animator() const {
  return animatorLife_.Alive() ? mAnimator : nullptr;
}

NavMeshAgent* Entity3D::Nav() const { return navLife_.Alive() ? mNav : nullptr; }

void Entity3D::PlayAnim(const std::optional<std::string>& name, float blendtime) {
  auto* animator = Animator();
  // Without an animator the name is not recorded, so a request made before the show still plays
  // when it is repeated afterwards.
  if (animator == nullptr || name == mCurAnim) return;
  const std::string state = name.value_or(std::string());
  if (blendtime > 0.0f) {
    animator->CrossFade(state, blendtime);
  } else {
    animator->Play(state, 0, 0.0f);
  }
  mCurAnim = name;
}

void Entity3D::SetAnimTimeScale(float timescale) {
  if (auto* animator = Animator()) animator->SetSpeed(timescale);
}

void Entity3D::MoveDestPos(ruvo::engine::Vector3 pos) {
  auto* nav = Nav();
  if (nav == nullptr) return;
  nav->SetDestination(pos);
  // Lifts the flag StopMove sets, after the new destination is in place.
  if (nav->IsStopped()) nav->SetIsStopped(false);
}

void Entity3D::StopMove() {
  auto* nav = Nav();
  if (nav != nullptr && nav->Enabled() && !nav->IsStopped()) nav->SetIsStopped(true);
}

void Entity3D::SetNavActive(bool value) {
  if (auto* nav = Nav()) nav->SetEnabled(value);
}

void Entity3D::MoveSpeed(float value) {
  if (auto* nav = Nav()) nav->SetSpeed(value);
}

}  // namespace Ruvo::CombatLogic
