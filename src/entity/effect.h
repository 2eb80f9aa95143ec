#pragma once
// A particle effect: an entity of group "Effect" that learns at show how long its particle
// systems last and whether they loop, counts its loaded, unpaused time, and reports itself
// finished when the time is up (a looping one only after a delete). Destroy restores the
// systems' emission as it was at show, so the pooled instance can be shown again unchanged.
#include <vector>

#include "common/trackable.h"
#include "entity/c_entity.h"
#include "entity/effect_config.h"

namespace ruvo::engine {
class ParticleSystem;
}

namespace Ruvo {

class Effect : public CEntity {
 public:
  using EffConfig = EffectConfig;

  /// Takes `cfg` over and shows its model (see CEntity).
  explicit Effect(EffConfig* cfg, bool pooled = true);

  /// Attaches to the record's parent, places, names and measures the effect.
  void OnShow(CEntityLogic& ent) override;
  /// True when the effect is finished.
  bool Update();
  /// Turns emission off, then ends now, after the duration (looping) or when run out.
  void DoDelete(bool rightnow);
  /// Stops the clock and pauses the particle systems.
  void Pause();
  /// Restarts the clock and plays the particle systems.
  void Resume();
  /// Calls OnStop, detaches, restores emission and gives the entity back.
  void Destroy() override;

  /// The particle systems found at show that still exist.
  std::vector<ruvo::engine::ParticleSystem*> ParticleSystems() const;

  EffConfig* mEffCfg = nullptr;
  std::vector<bool> mEnableParticleSystems;
  bool mPause = false;
  float mDuration = 0.0f;
  bool mIsLoop = false;
  float mCurTime = 0.0f;
  bool mIsDelete = false;
  bool mWaitDelete = false;

 private:
  struct SystemRef {
    ruvo::engine::ParticleSystem* system;
    ruvo::LifeRef life;
    ruvo::engine::ParticleSystem* Get() const { return life.Alive() ? system : nullptr; }
  };

  void InitTotalDuration();

  std::vector<SystemRef> mParticleSystems;
};

}  // namespace Ruvo
