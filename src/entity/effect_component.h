#pragma once
// The effect service (the registry's Game.Effect): creates effects, ticks them once a frame
// with the host's components, pauses and resumes them all, and destroys each one in the tick
// in which it reports itself finished. The effects are the service's; scripts hold handles that
// read as destroyed once an effect is gone. The application's own pause does not pause effects.
#include <memory>
#include <vector>

#include "engine/frame_phase.h"
#include "entity/effect.h"
#include "framework/service/service_component.h"

namespace Ruvo {

class EffectComponent : public ruvo::framework::ServiceComponent {
 public:
  /// Sets the record's group to "Effect", creates the effect (showing it) and lists it; the
  /// record is taken over (`pooled`: from the reference pool).
  Effect* Create(Effect::EffConfig* cfg, bool pooled = true);
  /// Asks `eff` to end; it is destroyed in the tick that finds it finished.
  void Delete(Effect& eff, bool rightnow);
  /// Pauses every listed effect.
  void PauseAll();
  /// Resumes every listed effect.
  void ResumeAll();
  /// Destroys every listed effect in creation order and empties the list.
  void Clear();

  /// The live effects in creation order.
  std::vector<Effect*> Effects() const;
  /// Number of live effects.
  int Count() const { return static_cast<int>(mEffects.size()); }

  ruvo::engine::FramePhase UpdatePhase() const override {
    return ruvo::engine::FramePhase::HostComponents;
  }

 protected:
  /// Ticks the effects from last to first, destroying the finished ones.
  void Update() override;
  /// Drops the list without destroying the effects.
  void OnServiceDestroy() override;
  /// Drops the list without destroying the effects.
  void OnApplicationQuit() override;

 private:
  void Remove(Effect* eff);

  std::vector<std::unique_ptr<Effect>> mEffects;
};

}  // namespace Ruvo
