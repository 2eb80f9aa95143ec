#pragma once
// A fighter model that walks by its navigation agent and plays animations through its
// animator, both looked up on the shown instance's root. Asking for the animation already
// requested does nothing, so fighters may ask every frame. Operations that need a missing
// component (before the show, or a model without one) do nothing.
#include <optional>
#include <string>

#include "common/trackable.h"
#include "entity/c_entity.h"

namespace ruvo::engine {
class Animator;
class NavMeshAgent;
}  // namespace ruvo::engine

namespace Ruvo::CombatLogic {

class Entity3D : public CEntity {
 public:
  using CEntity::CEntity;

  /// Looks up the animator and the agent, then the base show.
  void OnShow(CEntityLogic& ent) override;
  /// Forgets the components and the last animation, then the base destroy.
  void Destroy() override;
  /// Plays `name` (cross-fading over `blendtime` when it is above 0) unless it was the last asked.
  virtual void PlayAnim(const std::optional<std::string>& name, float blendtime = 0.0f);
  /// Sets the animator's playback speed.
  virtual void SetAnimTimeScale(float timescale);

  /// Walks toward `pos`, letting a stopped agent go on.
  void MoveDestPos(ruvo::engine::Vector3 pos);
  /// Stops an enabled, moving agent.
  void StopMove();
  /// Enables or disables the agent.
  void SetNavActive(bool value);
  /// Sets the agent's speed.
  void MoveSpeed(float value);

  /// The animator, or null.
  ruvo::engine::Animator* Animator() const;
  /// The navigation agent, or null.
  ruvo::engine::NavMeshAgent* Nav() const;

  std::optional<std::string> mCurAnim;

 protected:
  void ForgetComponents();

 private:
  ruvo::engine::Animator* mAnimator = nullptr;
  ruvo::LifeRef animatorLife_;
  ruvo::engine::NavMeshAgent* mNav = nullptr;
  ruvo::LifeRef navLife_;
};

}  // namespace Ruvo::CombatLogic
