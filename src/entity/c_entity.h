#pragma once
// The wrapper the host and the scripts hold for one shown entity. Construction asks the entity
// service to show the record's model (the show itself arrives in a later frame, never inside
// the construction), placement set before the model has loaded is kept in the record and
// applied at show, and the instance's lifecycle reaches the virtual hooks through CEntityLogic.
//
// After Destroy only GetID and IsLoaded may be used; any other operation is an
// InvalidOperationError naming the entity. A wrapper destroyed without Destroy (a script
// dropping it) hides its entity as Destroy would, without the hooks of derived classes.
#include <any>
#include <string>

#include "common/trackable.h"
#include "engine/math/vector3.h"
#include "entity/c_entity_config.h"

namespace ruvo::engine {
class GameObject;
class Transform;
}  // namespace ruvo::engine

namespace Ruvo {

class CEntityLogic;

class CEntity : public ruvo::Trackable {
 public:
  using Config = CEntityConfig;

  /// Takes `cfg` over and shows its model; `pooled` says whether the record came from the
  /// reference pool (it goes back there) or was made elsewhere (it is deleted). A null record is
  /// a NullReferenceError.
  explicit CEntity(Config* cfg, bool pooled = true);
  CEntity(const CEntity&) = delete;
  CEntity& operator=(const CEntity&) = delete;
  ~CEntity() override;

  /// Gives the record back and hides the entity.
  virtual void Destroy();
  /// The logic component was created on the instance.
  virtual void OnInit() {}
  /// A child was attached to this entity with this wrapper as the attach's user data.
  virtual void OnAttached() {}
  /// A child was detached from this entity with this wrapper as the detach's user data.
  virtual void OnDetached() {}
  /// This entity was attached to a parent with this wrapper as the attach's user data.
  virtual void OnAttachTo() {}
  /// This entity was detached from its parent with this wrapper as the detach's user data.
  virtual void OnDetachFrom() {}
  /// The instance is shown: keeps the logic, places the instance, calls the record's OnCreate.
  virtual void OnShow(CEntityLogic& ent);
  /// The instance is hidden: forgets the logic.
  virtual void OnHide();

  /// The entity's id in the entity service.
  int GetID() const { return mId; }
  /// The record's group (empty when the default group was chosen).
  const std::string& GetGroup() const;
  /// The record's priority.
  int GetPriority() const;
  /// Attaches this entity under `parentPath` of `entity` (empty: its root).
  void AttachParent(CEntity& entity, const std::string& parentPath, std::any userdata = {});
  /// Same as AttachParent.
  void SetParent(CEntity& entity, const std::string& parentPath, std::any userdata = {}) {
    AttachParent(entity, parentPath, std::move(userdata));
  }
  /// Detaches this entity from its parent.
  void DetachParent(std::any userdata = {});
  /// True while the instance is shown.
  bool IsLoaded() const { return Unit() != nullptr; }
  /// Renames the instance's object; nothing while not loaded.
  void SetName(const std::string& name);
  /// The instance's object name, or the record's asset while not loaded.
  std::string GetName() const;
  /// World or local position; (0,0,0) while not loaded.
  ruvo::engine::Vector3 GetPosition(bool world) const;
  /// Sets the world or local position; stored for the show while not loaded.
  void SetPosition(ruvo::engine::Vector3 pos, bool world);
  /// Sets world or local Euler angles; stored for the show while not loaded.
  void SetEuler(ruvo::engine::Vector3 euler, bool world);
  /// Sets the local scale; stored for the show while not loaded.
  void SetScale(ruvo::engine::Vector3 scale);
  /// Turns toward `ent`'s instance when both are loaded.
  void LookAt(const CEntity& ent);
  /// Turns toward a world point when loaded.
  void LookAt(ruvo::engine::Vector3 worldPos);
  /// Activates or deactivates the instance's object when loaded.
  void SetActive(bool value);
  /// The instance object's own active flag; false while not loaded.
  bool IsActive() const;

  /// The logic of the shown instance, or null.
  CEntityLogic* Unit() const;
  /// The instance's root object, or null while not loaded.
  ruvo::engine::GameObject* Instance() const;
  /// True once Destroy has run.
  bool IsDestroyed() const { return mCfg == nullptr; }

  int mId = 0;
  Config* mCfg = nullptr;
  CEntityLogic* mUnit = nullptr;

  /// Throws InvalidOperationError naming `operation` when Destroy has run.
  void RequireLive(const char* operation) const;

 private:
  friend class CEntityLogic;
  void ReleaseConfig() noexcept;
  void HideInService() noexcept;

  // A SetActive(false) made while the show runs (the instance is activated after it) is
  // applied once the show has activated the instance.
  bool inShow_ = false;
  bool hiddenInShow_ = false;

  ruvo::LifeRef unitLife_;
  bool cfgPooled_ = true;
};

}  // namespace Ruvo
