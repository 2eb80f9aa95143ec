/*
 * Flies one projectile at a time from its caster to a target. Init requests a model that loads
 * later and starts hidden, Start fixes the launch point and callback, and Update moves the model
 * until the time is up, then calls back and stops. mActive gates both Start and Update, and
 * OnCreate applies it to a model that finishes loading late.
 */
#include "battle/bullet.h"

#include <utility>

#include "engine/effects/trail_renderer.h"
#include "engine/game_object.h"
#include "engine/math/mathf.h"
#include "framework/log/log.h"

namespace Ruvo::CombatLogic {

namespace fw = ruvo::framework;
using ruvo::engine::TrailRenderer;
using ruvo::engine::Vector3;

Bullet::~Bullet() { DestroyModel(); }

void Bullet::DestroyModel() noexcept {
  if (!mEntity) return;
  // The destructor runs this too, so a failure is logged instead of escaping, and the entity is
  // released either way.
  try {
    if (!mEntity->IsDestroyed()) mEntity->Destroy();
  } catch (const std::exception& e) {
    fw::Log::Error("Bullet: destroying its model failed: {0}", e.what());
  }
  mEntity.reset();
}

void Bullet::Init(Fighter* caster, const std::string& asset, float duration) {
  DestroyModel();  // a second Init replaces the first model
  mCaster = caster;
  mDuration = duration;
  auto* cfg = fw::ReferencePool::Acquire<CEntity::Config>();
  cfg->Asset = asset;
  cfg->Group = "Effect";
  // The model may finish loading after the bullet is gone, so the captured life is checked before
  // the bullet is touched.
  cfg->OnCreate = [this, life = Life()] {
    if (life.Alive()) OnCreate();
  };
  mEntity = NormalEntity::Create(cfg);
  mActive = false;
}

TrailRenderer* Bullet::Renderer() const { return rendererLife_.Alive() ? mRenderer : nullptr; }

void Bullet::OnCreate() {
  if (!mEntity) return;
  if (auto* root = mEntity->Instance()) {
    mRenderer = root->GetComponentInChildren<TrailRenderer>(true);
    rendererLife_ = mRenderer ? mRenderer->Life() : ruvo::LifeRef();
  }
  mEntity->SetActive(mActive);
}

void Bullet::SetActive(bool active) {
  if (active == mActive) return;
  mActive = active;
  if (mEntity && mEntity->IsLoaded()) mEntity->SetActive(active);
}

void Bullet::Start(Fighter* target, std::function<void()> onHit) {
  Fighter* caster = mCaster.Get();
  if (caster == nullptr || caster->IsDead() || mActive) return;
  SetActive(true);
  mTarget = target;
  mStartPos = caster->GetFighterPos();
  if (mEntity && !mEntity->IsDestroyed()) mEntity->SetPosition(mStartPos, false);
  if (TrailRenderer* trail = Renderer()) trail->Clear();
  mTime = 0;
  OnHit = std::move(onHit);
}

void Bullet::Update() {
  if (!mActive) return;
  Fighter* caster = mCaster.Get();
  if (caster == nullptr || caster->IsDead()) {
    Stop();
    return;
  }
  // Once the target is gone, mDestPos keeps its last position and the flight still ends in a hit.
  if (Fighter* target = mTarget.Get()) mDestPos = target->GetFighterPos();
  mTime += BattleDeltaTime();
  // With a duration of 0.5 and 0.2 elapsed, t is 0.4; a duration of zero arrives on the first tick
  // without dividing by it.
  const float t = mDuration > 0 ? ruvo::engine::Mathf::Clamp01(mTime / mDuration) : 1.0f;
  if (mEntity && !mEntity->IsDestroyed()) {
    mEntity->SetPosition(Vector3::Lerp(mStartPos, mDestPos, t), false);
    mEntity->LookAt(mDestPos);
  }
  if (mTime >= mDuration) {
    // Stopped whether the callback succeeds or raises.
    struct StopAfter {
      Bullet* self;
      ~StopAfter() { self->Stop(); }
    } stop{this};
    if (OnHit) {
      const std::function<void()> hit = OnHit;  // the callback may replace OnHit
      hit();
    }
  }
}

void Bullet::Stop() {
  if (mActive) SetActive(false);
  mTarget = {};
}

void Bullet::Clear() {
  mRenderer = nullptr;
  rendererLife_ = {};
  OnHit = nullptr;
  mActive = false;
  DestroyModel();
  mCaster = {};
  mTarget = {};
  mDuration = 0;
  mTime = 0;
  mStartPos = {0, 0, 0};
  mDestPos = {0, 0, 0};
  RenewLife();
}

}  // namespace Ruvo::CombatLogic
