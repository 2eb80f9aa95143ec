#pragma once
// The three events of the entity service, raised through the event pool (queued, so they are
// delivered at the pool's next update). The sender is the entity service. A record names the
// logic it is about through a liveness reference: it reads null once that logic is destroyed.
#include <any>
#include <string>

#include "common/trackable.h"
#include "framework/entity/entity_logic.h"
#include "framework/event/game_event_args.h"

namespace ruvo::framework {

/// The logic part of the entity events.
class EntityLogicRef {
 public:
  /// The logic, or null once it has been destroyed.
  EntityLogic* Entity() const noexcept { return life_.Alive() ? logic_ : nullptr; }
  /// Names `logic` (which may be null).
  void SetEntity(EntityLogic* logic);

 protected:
  void ClearEntity() noexcept;

 private:
  EntityLogic* logic_ = nullptr;
  LifeRef life_;
};

/// An entity was shown.
class ShowEntitySuccessEventArgs final : public GameEventArgsOf<ShowEntitySuccessEventArgs>,
                                         public EntityLogicRef,
                                         public Trackable {
 public:
  static ShowEntitySuccessEventArgs* Create(int entityId, EntityLogic* logic, float duration,
                                            std::any userData);
  int EntityId() const noexcept { return entityId_; }
  /// Seconds from the show's request to its delivery (game time in fixed-step runs).
  float Duration() const noexcept { return duration_; }
  /// What the caller gave ShowEntity.
  const std::any& UserData() const noexcept { return userData_; }
  void Clear() override;

 private:
  int entityId_ = 0;
  float duration_ = 0.0f;
  std::any userData_;
};

/// An entity could not be shown; its id stays allocated.
class ShowEntityFailureEventArgs final : public GameEventArgsOf<ShowEntityFailureEventArgs>,
                                         public Trackable {
 public:
  static ShowEntityFailureEventArgs* Create(int entityId, std::string entityAssetName,
                                            std::string entityGroupName, std::string errorMessage,
                                            std::any userData);
  int EntityId() const noexcept { return entityId_; }
  const std::string& EntityAssetName() const noexcept { return entityAssetName_; }
  const std::string& EntityGroupName() const noexcept { return entityGroupName_; }
  const std::string& ErrorMessage() const noexcept { return errorMessage_; }
  /// What the caller gave ShowEntity.
  const std::any& UserData() const noexcept { return userData_; }
  void Clear() override;

 private:
  int entityId_ = 0;
  std::string entityAssetName_;
  std::string entityGroupName_;
  std::string errorMessage_;
  std::any userData_;
};

/// A shown entity was hidden and its instance is in its group's pool. The logic stays with
/// the pooled instance and may serve another show by the time the record is delivered.
class HideEntityCompleteEventArgs final : public GameEventArgsOf<HideEntityCompleteEventArgs>,
                                          public EntityLogicRef,
                                          public Trackable {
 public:
  static HideEntityCompleteEventArgs* Create(int entityId, std::string entityAssetName,
                                             std::string entityGroupName, EntityLogic* logic,
                                             std::any userData);
  int EntityId() const noexcept { return entityId_; }
  const std::string& EntityAssetName() const noexcept { return entityAssetName_; }
  const std::string& EntityGroupName() const noexcept { return entityGroupName_; }
  /// What the caller gave HideEntity.
  const std::any& UserData() const noexcept { return userData_; }
  void Clear() override;

 private:
  int entityId_ = 0;
  std::string entityAssetName_;
  std::string entityGroupName_;
  std::any userData_;
};

}  // namespace ruvo::framework
