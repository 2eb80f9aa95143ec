#pragma once
// The projectile of a ranged fighter: a model (group "Effect") that flies in a straight line
// from its fighter to a target in the fighter's attack time, whatever the distance, and then
// calls its hit callback. The fighter creates it once, in Init, and reuses it for every shot;
// the model stays loaded and is only shown and hidden.
//
//   bullet->Init(&fighter, "Effects/ArcherArrow", fighter.GetAttackTime());
//   bullet->Start(&target, [&] { target.Hurt(fighter.Proto); });   // by the scripts
//   bullet->Update();                                               // once a frame
//
// The destination is re-read from the target every tick, so a moving target is met at
// arrival. A flight started while one is under way, or by a dead caster, is ignored; a caster
// dying in flight ends it without a hit. Pooled; Clear destroys the model. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "battle/fighter.h"
#include "battle/normal_entity.h"
#include "common/trackable.h"
#include "engine/math/vector3.h"
#include "framework/pool/reference_pool.h"

namespace ruvo::engine {
class TrailRenderer;
}

namespace Ruvo::CombatLogic {

class Bullet : public ruvo::framework::IReference, public ruvo::Trackable {
 public:
  Bullet() = default;
  ~Bullet() override;
  Bullet(const Bullet&) = delete;
  Bullet& operator=(const Bullet&) = delete;

  /// Belongs to `caster` and flies `duration` seconds; creates the (hidden) model of `asset`.
  void Init(Fighter* caster, const std::string& asset, float duration);
  /// The model has been shown: finds its trail and gives it the projectile's active flag.
  void OnCreate();
  /// True while in flight.
  bool IsActive() const { return mActive; }
  /// Records `active` and shows or hides a loaded model accordingly; nothing when unchanged.
  void SetActive(bool active);
  /// Launches toward `target` (null: the last destination) with `onHit` called on arrival.
  void Start(Fighter* target, std::function<void()> onHit);
  /// One tick of the flight.
  void Update();
  /// Ends a flight (hiding the model) and forgets the target.
  void Stop();
  /// Restores the defaults and destroys the model.
  void Clear() override;

  /// The trail of the model, or null.
  ruvo::engine::TrailRenderer* Renderer() const;

  FighterRef mCaster;
  FighterRef mTarget;
  std::unique_ptr<NormalEntity> mEntity;
  bool mActive = false;
  float mDuration = 0;
  float mTime = 0;
  ruvo::engine::Vector3 mStartPos{0, 0, 0};
  ruvo::engine::Vector3 mDestPos{0, 0, 0};
  std::function<void()> OnHit;

 private:
  void DestroyModel() noexcept;

  ruvo::engine::TrailRenderer* mRenderer = nullptr;
  ruvo::LifeRef rendererLife_;
};

}  // namespace Ruvo::CombatLogic
