/*
 * Owns the running effects and retires them when they finish. Create adds an effect, Update
 * advances the list, and Remove takes an entry out and destroys it. Destroy can run callbacks that
 * change the list, so entries leave it before they are destroyed. Pointers handed out are valid
 * only while the component still owns the effect.
 */
#include "entity/effect_component.h"

#include <algorithm>
#include <utility>

#include "common/errors.h"
#include "framework/log/log.h"

namespace Ruvo {

Effect* EffectComponent::Create(Effect::EffConfig* cfg, bool pooled) {
  if (cfg == nullptr) throw ruvo::NullReferenceError("EffectComponent.Create needs an EffConfig");
  // Set before construction, since the CEntity constructor reads the group for its show request.
  cfg->Group = "Effect";
  auto eff = std::make_unique<Effect>(cfg, pooled);
  Effect* raw = eff.get();
  mEffects.push_back(std::move(eff));
  return raw;
}

void EffectComponent::Delete(Effect& eff, bool rightnow) { eff.DoDelete(rightnow); }

void EffectComponent::PauseAll() {
  for (Effect* e : Effects()) e->Pause();
}

void EffectComponent::ResumeAll() {
  for (Effect* e : Effects()) e->Resume();
}

void EffectComponent::Clear() {
  // Moved out first, so an effect created by a stop callback lands in the emptied member list and
  // is not destroyed by this loop.
  auto effects = std::move(mEffects);
  mEffects.clear();
  for (auto& e : effects) {
    if (!e->IsDestroyed()) e->Destroy();
  }
}

std::vector<Effect*> EffectComponent::Effects() const {
  std::vector<Effect*> out;
  out.reserve(mEffects.size());
  for (const auto& e : mEffects) out.push_back(e.get());
  return out;
}

void EffectComponent::Remove(Effect* eff) {
  auto it = std::find_if(mEffects.begin(), mEffects.end(),
                         [eff](const std::unique_ptr<Effect>& e) { return e.get() == eff; });
  if (it == mEffects.end()) return;
  // The local owner keeps the effect alive through its own Destroy and deletes it on return.
  auto owned = std::move(*it);
  mEffects.erase(it);
  if (!owned->IsDestroyed()) owned->Destroy();
}

void EffectComponent::Update() {
  // Over a snapshot: a stop callback may create, delete or clear effects while the list is
  // walked, and each effect's time must count once a frame.
  std::vector<std::pair<Effect*, ruvo::LifeRef>> snapshot;
  snapshot.reserve(mEffects.size());
  for (const auto& e : mEffects) snapshot.emplace_back(e.get(), e->Life());
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if (!it->second.Alive()) continue;
    Effect* eff = it->first;
    if (eff->IsDestroyed()) {
      Remove(eff);  // destroyed behind the list's back (a script's Destroy)
      continue;
    }
    if (eff->Update()) Remove(eff);
  }
}

// Destroy is not called here: the CEntity destructor releases each live record and hides the
// entity, and OnStop does not run.
void EffectComponent::OnServiceDestroy() { mEffects.clear(); }

void EffectComponent::OnApplicationQuit() { mEffects.clear(); }

}  // namespace Ruvo
