/*
 * Ties one wrapper object to an entity that the entity service shows later. The constructor
 * requests the show with a CEntityRef to the wrapper as user data; placement setters write to the
 * record until OnShow supplies an instance, and from then on they act on its transform. The record
 * pointer doubles as the live flag: ReleaseConfig clears it and RequireLive tests it. Access to
 * the instance goes through Unit, so an instance that has vanished reads as not loaded.
 */
#include "entity/c_entity.h"

#include <utility>

#include "common/errors.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "entity/c_entity_logic.h"
#include "entity/entity_extension.h"
#include "framework/entity/entity_component.h"
#include "framework/log/log.h"
#include "framework/pool/reference_pool.h"
#include "game/game.h"

namespace Ruvo {

using ruvo::engine::Vector3;

CEntity::CEntity(Config* cfg, bool pooled) : mCfg(cfg), cfgPooled_(pooled) {
  if (cfg == nullptr) throw ruvo::NullReferenceError("a CEntity needs a Config");
  try {
    // The overload follows from which of group and priority the record gives.
    const std::any self = CEntityRef(this);
    const bool hasGroup = !cfg->Group.empty();
    // Priority 0 counts as not given, so a record with group "Effect" and priority 0 takes the
    // overload with asset and group alone.
    if (!hasGroup && cfg->Priority == 0) {
      mId = EntityExtension::ShowEntity<CEntityLogic>(cfg->Asset, self);
    } else if (!hasGroup) {
      mId = EntityExtension::ShowEntity<CEntityLogic>(cfg->Asset, cfg->Priority, self);
    } else if (cfg->Priority == 0) {
      mId = EntityExtension::ShowEntity<CEntityLogic>(cfg->Asset, cfg->Group, self);
    } else {
      mId = EntityExtension::ShowEntity<CEntityLogic>(cfg->Asset, cfg->Group, cfg->Priority, self);
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the record taken over
    // must be given back here.
    ReleaseConfig();
    throw;
  }
}

CEntity::~CEntity() {
  // The record is already null after Destroy, which keeps the release and the hide from being
  // repeated.
  if (mCfg != nullptr) {
    ReleaseConfig();
    HideInService();
  }
}

void CEntity::ReleaseConfig() noexcept {
  // The member is cleared before the record is released, so code running during the release
  // already sees the wrapper as destroyed, and a repeated call returns at once.
  Config* cfg = std::exchange(mCfg, nullptr);
  if (cfg == nullptr) return;
  if (cfgPooled_) {
    ruvo::framework::ReferencePool::TryRelease(cfg);
  } else {
    delete cfg;
  }
}

void CEntity::HideInService() noexcept {
  try {
    auto* service = Game::Entity();
    // An entity still loading counts too, since the wrapper may go before its model arrives. An id
    // the service does not know is skipped.
    if (service != nullptr && (service->HasEntity(mId) || service->IsLoadingEntity(mId))) {
      service->HideEntity(mId);
    }
  } catch (const std::exception& e) {
    // This runs from the destructor and is noexcept, so the failure is logged instead of passed
    // on.
    ruvo::framework::Log::Error("hiding entity {0} failed: {1}", mId, e.what());
  }
}

void CEntity::RequireLive(const char* operation) const {
  if (mCfg == nullptr) {
    throw ruvo::InvalidOperationError(std::string(operation) + ": CEntity " + std::to_string(mId) +
                                      " was destroyed");
  }
}

void CEntity::Destroy() {
  RequireLive("Destroy");
  // The record goes first, so any hook that runs during the hide finds IsDestroyed true.
  ReleaseConfig();
  HideInService();
}

void CEntity::OnShow(CEntityLogic& ent) {
  mUnit = &ent;
  unitLife_ = ent.Life();
  // After Destroy there is no placement left to apply, so a show that reaches the wrapper then
  // only keeps the logic.
  if (mCfg == nullptr) return;
  auto& t = ent.GetGameObject().GetTransform();
  t.SetLocalPosition(mCfg->Pos);
  t.SetLocalEulerAngles(mCfg->Euler);
  t.SetLocalScale(mCfg->Scale);
  if (mCfg->OnCreate) {
    // A copy: the callback may destroy this entity and with it the record.
    auto onCreate = mCfg->OnCreate;
    onCreate();
  }
}

void CEntity::OnHide() {
  mUnit = nullptr;
  unitLife_ = {};
}

// The life reference covers a logic component that went away without OnHide, when mUnit would
// still hold its old address.
CEntityLogic* CEntity::Unit() const { return unitLife_.Alive() ? mUnit : nullptr; }

ruvo::engine::GameObject* CEntity::Instance() const {
  CEntityLogic* unit = Unit();
  return unit ? &unit->GetGameObject() : nullptr;
}

const std::string& CEntity::GetGroup() const {
  RequireLive("GetGroup");
  // The reference points into the record, so it must not be kept past Destroy.
  return mCfg->Group;
}

int CEntity::GetPriority() const {
  RequireLive("GetPriority");
  return mCfg->Priority;
}

void CEntity::AttachParent(CEntity& entity, const std::string& parentPath, std::any userdata) {
  RequireLive("AttachParent");
  if (auto* service = Game::Entity()) {
    service->AttachEntity(mId, entity.mId, parentPath, std::move(userdata));
  }
}

void CEntity::DetachParent(std::any userdata) {
  RequireLive("DetachParent");
  if (auto* service = Game::Entity()) service->DetachEntity(mId, std::move(userdata));
}

void CEntity::SetName(const std::string& name) {
  RequireLive("SetName");
  if (auto* go = Instance()) go->SetName(name);
}

std::string CEntity::GetName() const {
  RequireLive("GetName");
  if (auto* go = Instance()) return go->Name();
  return mCfg->Asset;
}

Vector3 CEntity::GetPosition(bool world) const {
  RequireLive("GetPosition");
  auto* go = Instance();
  if (go == nullptr) return Vector3{0, 0, 0};
  return world ? go->GetTransform().Position() : go->GetTransform().LocalPosition();
}

void CEntity::SetPosition(Vector3 pos, bool world) {
  RequireLive("SetPosition");
  auto* go = Instance();
  if (go == nullptr) {
    mCfg->Pos = pos;
  } else if (world) {
    go->GetTransform().SetPosition(pos);
  } else {
    go->GetTransform().SetLocalPosition(pos);
  }
}

void CEntity::SetEuler(Vector3 euler, bool world) {
  RequireLive("SetEuler");
  auto* go = Instance();
  if (go == nullptr) {
    mCfg->Euler = euler;
  } else if (world) {
    go->GetTransform().SetEulerAngles(euler);
  } else {
    go->GetTransform().SetLocalEulerAngles(euler);
  }
}

void CEntity::SetScale(Vector3 scale) {
  RequireLive("SetScale");
  if (auto* go = Instance()) {
    go->GetTransform().SetLocalScale(scale);
  } else {
    mCfg->Scale = scale;
  }
}

void CEntity::LookAt(const CEntity& ent) {
  RequireLive("LookAt");
  auto* go = Instance();
  auto* other = ent.Instance();
  // Only this wrapper has to be live; a target without an instance just leaves the rotation as it
  // is.
  if (go != nullptr && other != nullptr) go->GetTransform().LookAt(other->GetTransform());
}

void CEntity::LookAt(Vector3 worldPos) {
  RequireLive("LookAt");
  if (auto* go = Instance()) go->GetTransform().LookAt(worldPos);
}

void CEntity::SetActive(bool value) {
  RequireLive("SetActive");
  // The last call during a show wins: false followed by true leaves the flag clear, and
  // CEntityLogic::OnShow then does not deactivate the instance.
  if (inShow_) hiddenInShow_ = !value;
  if (auto* go = Instance()) go->SetActive(value);
}

bool CEntity::IsActive() const {
  RequireLive("IsActive");
  auto* go = Instance();
  return go != nullptr && go->ActiveSelf();
}

}  // namespace Ruvo
