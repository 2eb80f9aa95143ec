#pragma once
// The logic component of a shown entity, on the root of its instance. The entity service adds
// it (once per instance and logic type), drives its hooks and keeps its entity facts current.
//
// Each hook's base implementation is the framework's handling of the event; a derived class
// calls it before or after its own work, as its design says:
//   OnShow       activates the instance (only while the entity is still being shown, so a
//                hook that hid the entity first is not undone);
//   OnHide       deactivates it;
//   OnAttachTo   moves the instance under the parent's transform (world placement kept);
//   OnDetachFrom moves it back under its group's instances (world placement kept);
//   OnInit, OnAttached, OnDetached, OnRecycle, OnUpdate: nothing.
// A derived class that skips a base call keeps the instance where and as it was. Hooks run on
// the main thread, only from the service, and may call the service (show, hide, attach ...);
// the service checks after every hook whether the entity is still the one it was showing.
#include <any>
#include <string>

#include "common/trackable.h"
#include "engine/component.h"
#include "engine/transform.h"

namespace ruvo::framework {

class EntityComponent;
class EntityGroup;

class EntityLogic : public engine::Component {
 public:
  EntityLogic() = default;
  ~EntityLogic() override;

  /// The id of the entity this logic shows (or showed last).
  int Id() const { return id_; }
  /// The asset the instance was made from.
  const std::string& EntityAssetName() const { return assetName_; }
  /// The entity's group; null once the service is gone.
  EntityGroup* Group() const;
  /// The group's name (kept after the group is gone).
  const std::string& EntityGroupName() const { return groupName_; }
  /// True from the show's delivery until the hide begins.
  bool Available() const { return available_; }
  /// The service that drives this logic; null once it is gone.
  EntityComponent* Service() const;

 protected:
  /// The logic was created on its instance (not repeated when a pooled instance is reused).
  virtual void OnInit(const std::any& userData);
  /// The entity is shown; the base activates the instance.
  virtual void OnShow(const std::any& userData);
  /// The entity is hidden (`isShutdown` while the service tears down); the base deactivates.
  virtual void OnHide(bool isShutdown, const std::any& userData);
  /// `childLogic` was attached under `parentTransform` of this entity.
  virtual void OnAttached(EntityLogic& childLogic, engine::Transform& parentTransform,
                          const std::any& userData);
  /// `childLogic` was detached from this entity.
  virtual void OnDetached(EntityLogic& childLogic, const std::any& userData);
  /// This entity is attached to `parentLogic` under `parentTransform`; the base reparents.
  virtual void OnAttachTo(EntityLogic& parentLogic, engine::Transform& parentTransform,
                          const std::any& userData);
  /// This entity is detached from `parentLogic`; the base moves the instance back.
  virtual void OnDetachFrom(EntityLogic& parentLogic, const std::any& userData);
  /// The instance enters its group's pool.
  virtual void OnRecycle();
  /// Once a frame while shown, with the scaled and unscaled frame times.
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);

 private:
  friend class EntityComponent;

  void Bind(EntityComponent& service, EntityGroup& group, int id, const std::string& assetName);

  EntityComponent* service_ = nullptr;
  LifeRef serviceLife_;
  EntityGroup* group_ = nullptr;
  LifeRef groupLife_;
  int id_ = 0;
  std::string assetName_;
  std::string groupName_;
  bool available_ = false;
};

}  // namespace ruvo::framework
