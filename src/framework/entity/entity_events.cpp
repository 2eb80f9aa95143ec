/*
 * Builds the records that report an entity shown, not shown or hidden. Each Create takes a record
 * from ReferencePool and fills all its fields, so nothing from an earlier use shows through; the
 * matching Clear sets the same fields back to empty. The shown and hidden records also carry an
 * EntityLogicRef, which pairs a logic pointer with a liveness reference.
 */
#include "framework/entity/entity_events.h"

#include <utility>

#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

void EntityLogicRef::SetEntity(EntityLogic* logic) {
  logic_ = logic;
  // Pointer and liveness reference change together, because Entity() hands out the pointer only
  // while the reference reports it alive. A null `logic` must not be asked for its Life(); it gets
  // an empty reference instead.
  life_ = logic ? logic->Life() : LifeRef();
}

void EntityLogicRef::ClearEntity() noexcept {
  logic_ = nullptr;
  life_ = LifeRef();
}

ShowEntitySuccessEventArgs* ShowEntitySuccessEventArgs::Create(int entityId, EntityLogic* logic,
                                                               float duration, std::any userData) {
  auto* e = ReferencePool::Acquire<ShowEntitySuccessEventArgs>();
  e->entityId_ = entityId;
  e->SetEntity(logic);
  e->duration_ = duration;
  e->userData_ = std::move(userData);
  return e;
}

void ShowEntitySuccessEventArgs::Clear() {
  entityId_ = 0;
  ClearEntity();
  duration_ = 0.0f;
  // Destroys the copy of the caller's data held here, so a cleared record does not keep it alive.
  userData_.reset();
}

ShowEntityFailureEventArgs* ShowEntityFailureEventArgs::Create(int entityId,
                                                               std::string entityAssetName,
                                                               std::string entityGroupName,
                                                               std::string errorMessage,
                                                               std::any userData) {
  auto* e = ReferencePool::Acquire<ShowEntityFailureEventArgs>();
  e->entityId_ = entityId;
  // The strings arrive by value and are moved in, so the record owns its text.
  e->entityAssetName_ = std::move(entityAssetName);
  e->entityGroupName_ = std::move(entityGroupName);
  e->errorMessage_ = std::move(errorMessage);
  e->userData_ = std::move(userData);
  return e;
}

void ShowEntityFailureEventArgs::Clear() {
  entityId_ = 0;
  entityAssetName_.clear();
  entityGroupName_.clear();
  errorMessage_.clear();
  userData_.reset();
}

HideEntityCompleteEventArgs* HideEntityCompleteEventArgs::Create(int entityId,
                                                                 std::string entityAssetName,
                                                                 std::string entityGroupName,
                                                                 EntityLogic* logic,
                                                                 std::any userData) {
  auto* e = ReferencePool::Acquire<HideEntityCompleteEventArgs>();
  e->entityId_ = entityId;
  e->entityAssetName_ = std::move(entityAssetName);
  e->entityGroupName_ = std::move(entityGroupName);
  e->SetEntity(logic);
  e->userData_ = std::move(userData);
  return e;
}

void HideEntityCompleteEventArgs::Clear() {
  entityId_ = 0;
  entityAssetName_.clear();
  entityGroupName_.clear();
  ClearEntity();
  userData_.reset();
}

}  // namespace ruvo::framework
