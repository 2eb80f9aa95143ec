/*
 * Runs a particle effect from its show to its end. OnShow attaches and places the instance, then
 * InitTotalDuration collects the particle systems and derives the duration and the loop flag.
 * Update adds one frame's time per call and only reports the end, leaving Destroy to the caller.
 * DoDelete likewise just sets flags and stops emission, so the end still comes through Update.
 */
#include "entity/effect.h"

#include <algorithm>

#include "engine/effects/particle_system.h"
#include "engine/effects/particle_system_renderer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "entity/c_entity_logic.h"
#include "framework/log/log.h"

namespace Ruvo {

using ruvo::engine::ParticleSystem;
using ruvo::framework::Log;

Effect::Effect(EffConfig* cfg, bool pooled) : CEntity(cfg, pooled), mEffCfg(cfg) {}

void Effect::OnShow(CEntityLogic& ent) {
  if (mEffCfg != nullptr) {
    // Attaching comes before the base call, which sets local position, rotation and scale, values
    // that are relative to the parent.
    if (CEntity* parent = mEffCfg->Parent.Get()) AttachParent(*parent, "");
  }
  CEntity::OnShow(ent);
  if (mEffCfg == nullptr) return;  // OnCreate destroyed the effect
  if (!mEffCfg->Name.empty()) SetName(mEffCfg->Name);
  InitTotalDuration();
  mCurTime = 0.0f;
  if (mIsLoop && mEffCfg->CustomDuration == 0.0f) {
    Log::Error("loop effect need manual varify duration");
  }
}

namespace {

// Active in itself and in every ancestor up to the instance's root: the root may still be
// inactive while its show runs, before the framework activates it.
bool ActiveBelow(const ruvo::engine::GameObject& go, const ruvo::engine::Transform& root) {
  for (const auto* t = &go.GetTransform(); t != nullptr; t = t->Parent()) {
    if (t != &root && !t->GetGameObject().ActiveSelf()) return false;
    if (t == &root) return true;
  }
  return true;
}

}  // namespace

void Effect::InitTotalDuration() {
  auto* go = Instance();
  if (go == nullptr) return;
  mParticleSystems.clear();
  mEnableParticleSystems.clear();
  mDuration = 0.0f;
  mIsLoop = false;
  for (ParticleSystem* ps : go->GetComponentsInChildren<ParticleSystem>(true)) {
    if (!ActiveBelow(ps->GetGameObject(), go->GetTransform())) continue;
    mParticleSystems.push_back({ps, ps->Life()});
  }
  // With no active system there is nothing to derive an end from, so the effect stays until it is
  // deleted.
  if (mParticleSystems.empty()) mIsLoop = true;
  for (const auto& ref : mParticleSystems) {
    ParticleSystem* ps = ref.system;
    // Recorded before the renderer test can skip the system; this list must match mParticleSystems
    // index by index for Destroy to restore emission.
    mEnableParticleSystems.push_back(ps->EmissionEnabled());
    auto* renderer = ps->GetGameObject().GetComponent<ruvo::engine::ParticleSystemRenderer>();
    if (renderer == nullptr || !renderer->Enabled()) continue;
    if (mEffCfg->Layer != 0) ps->GetGameObject().SetLayer(mEffCfg->Layer);
    if (ps->Loop()) mIsLoop = true;
    if (ps->EmissionEnabled()) {
      // The longest delay plus lifetime wins: 0.5 + 2.0 and 0.0 + 3.0 give 3.0. A CustomDuration
      // of 4.0 then raises it to 4.0, while one of 1.0 changes nothing.
      mDuration = std::max(mDuration, ps->StartDelayAtTime0() + ps->StartLifetimeAtTime0());
    }
  }
  mDuration = std::max(mDuration, mEffCfg->CustomDuration);
}

bool Effect::Update() {
  // Tested ahead of the pause and load checks, so an immediate delete also ends an effect that is
  // paused or not loaded.
  if (mIsDelete) return true;
  CEntityLogic* unit = Unit();
  // A looping effect's clock stands at 0 until DoDelete(false) sets mWaitDelete. With mDuration
  // 2.0 it then finishes after 2.0 of unpaused frame time.
  if (mPause || unit == nullptr || (mIsLoop && !mWaitDelete)) return false;
  mCurTime += unit->GetGameObject().GetEngine().GetTime().DeltaTime();
  return mCurTime >= mDuration;
}

std::vector<ParticleSystem*> Effect::ParticleSystems() const {
  std::vector<ParticleSystem*> out;
  for (const auto& ref : mParticleSystems) {
    if (ParticleSystem* ps = ref.Get()) out.push_back(ps);
  }
  return out;
}

void Effect::DoDelete(bool rightnow) {
  RequireLive("DoDelete");
  for (ParticleSystem* ps : ParticleSystems()) ps->SetEmissionEnabled(false);
  if (rightnow) {
    mIsDelete = true;
  } else if (mIsLoop) {
    mWaitDelete = true;
  } else {
    // No flag is needed here, as the clock of a non-looping effect already runs toward mDuration.
    Log::Warning("delete noloop effect until particles done. unnecessary operator???");
  }
}

void Effect::Pause() {
  RequireLive("Pause");
  mPause = true;
  for (ParticleSystem* ps : ParticleSystems()) ps->Pause();
}

void Effect::Resume() {
  RequireLive("Resume");
  mPause = false;
  for (ParticleSystem* ps : ParticleSystems()) ps->Play();
}

void Effect::Destroy() {
  RequireLive("Destroy");
  if (auto onStop = std::move(mEffCfg->OnStop)) {
    // A moved-from std::function may still hold a target, so it is emptied explicitly; a Destroy
    // called inside the callback then cannot call it again.
    mEffCfg->OnStop = nullptr;
    // A failing callback must not keep the effect alive: it is logged and the destroy goes on.
    try {
      onStop();
    } catch (const std::exception& e) {
      Log::Error("effect {0}: OnStop failed: {1}", mId, e.what());
    }
  }
  // This points at the same record that CEntity::Destroy releases, so it is dropped beforehand.
  mEffCfg = nullptr;
  if (IsDestroyed()) return;  // OnStop destroyed it
  // This has to precede CEntity::Destroy, because DetachParent throws once the record is gone.
  DetachParent();
  for (std::size_t i = 0; i < mParticleSystems.size() && i < mEnableParticleSystems.size(); ++i) {
    if (ParticleSystem* ps = mParticleSystems[i].Get()) {
      ps->SetEmissionEnabled(mEnableParticleSystems[i]);
    }
  }
  mCurTime = 0.0f;
  mIsDelete = false;
  mWaitDelete = false;
  mPause = false;
  mParticleSystems.clear();
  mEnableParticleSystems.clear();
  CEntity::Destroy();
}

}  // namespace Ruvo
