#pragma once
// The UI-form manager (the registry's Game.UI): opens assets as UI forms in named groups, each
// an instance of the asset's prefab whose root carries the form's logic (a UIFormLogic), stacks
// the forms of a group with cover and pause, pools the instances of closed forms, and updates
// the open forms every frame.
//
// Serial ids. OpenUIForm returns a new serial id at once (1, 2, 3 ... for the manager's life),
// before anything has loaded; the id names this opening only. An id is loading until the form
// opens or fails, open until it closes; after that it names nothing and is refused.
//
// Delivery. A form never opens inside the OpenUIForm call that asked for it. When the pool
// holds an instance of the asset, the opening reserves it and begins a tracked job of the
// main-thread queue that it completes at once; otherwise it asks the resource manager to load
// the asset, which is tracked work too. Either way the opening lands at a drain of the queue: in
// fixed-step runs in the frame after the request, in request order with the loads, so whether
// an instance was pooled changes neither the frame nor the order. Each prefab asset is parsed
// once (with the engine's prefab code) and held from the resource manager while any instance of
// it exists.
//
// Callbacks of one opening, in order: OnInit (only when the instance was just built), OnOpen,
// then the group's refresh (below), then OpenUIFormSuccess is raised. The refresh walks the
// stack from the top and, per form: OnDepthChanged when the group depth or the form's place
// changed; then, for a form below one that pauses covered forms (or in a paused group), OnCover
// and OnPause as far as not yet covered and paused; otherwise OnResume if paused, then OnCover
// if a form lies above it or OnReveal if it had been covered and now lies on top.
// Close: the form gets OnCover and OnPause (as far as not yet), leaves its group, gets OnClose,
// OnRecycle, and its instance enters the pool; then the group refreshes (the form below may get
// OnResume and OnReveal) and CloseUIFormComplete is raised. Closing a form still loading drops
// it with no callback: a reserved instance goes back to the pool, a loaded one is pooled when
// it arrives. Refocus moves an open form to the top, refreshes the group, then OnRefocus.
//
// Pool: a closed form's instance is kept, inactive, and reused by the next opening of the same
// asset (no second instantiation, no second OnInit). The pool keeps at most InstanceCapacity
// instances (entering one more destroys the one unused longest); once every
// InstanceAutoReleaseInterval seconds of unscaled time it destroys those unused for
// InstanceExpireTime seconds or more.
//
// Failure: an unknown group, an empty asset name, a missing or unreadable asset, a malformed
// prefab, a prefab whose root has no UIFormLogic, or an OnInit or OnOpen that throws fails the
// opening: a warning (an error for a throwing hook), OpenUIFormFailure with the serial id,
// asset, group and message; the half-built instance is destroyed and the stack is as before.
// Other hooks that throw are logged at error level and the operation goes on.
//
// Every frame (framework services phase) each open, unpaused form gets OnUpdate, groups in the
// order added and each group from the top. Forms whose instance was destroyed behind the
// manager's back are forgotten with a warning.
//
// Teardown, at the application's quit or else when the manager is destroyed: loading forms are
// dropped, every open form still there is closed with isShutdown = true (top first, no refresh
// of the others and no events), the pool's instances and the group objects are destroyed and
// the assets given back. No callback runs afterwards. Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/prefab.h"
#include "framework/event/game_event_args.h"
#include "framework/resource/load_asset_callbacks.h"
#include "framework/resource/prefab_cache.h"
#include "framework/service/service_component.h"
#include "framework/service/service_ref.h"
#include "framework/thread/main_thread_queue.h"
#include "framework/ui/ui_form_logic.h"
#include "framework/ui/ui_group.h"
#include "framework/ui/ui_group_helper.h"

namespace ruvo::engine {
class GameObject;
}

namespace ruvo::framework {

class EventComponent;
class ResourceComponent;

class UIComponent : public ServiceComponent {
 public:
  /// Adds the helper of a new group to the group's object; returns it.
  using UIGroupHelperFactory = std::function<UIGroupHelperBase*(engine::GameObject& groupObject)>;

  UIComponent();
  ~UIComponent() override;

  // ---- set-up ----
  /// The object below which groups are made; null until a group needs one (then the manager
  /// makes "UI Form Instances") or after it was destroyed.
  engine::GameObject* InstanceRoot() const;
  /// Puts the groups made from now on below `root` (null: the manager's own object).
  void SetInstanceRoot(engine::GameObject* root);
  /// The factory of the helpers of groups added from now on (empty: DefaultUIGroupHelper).
  void SetUIGroupHelperFactory(UIGroupHelperFactory factory) {
    helperFactory_ = std::move(factory);
  }
  /// Seconds of unscaled time between two releases of expired pooled instances.
  float InstanceAutoReleaseInterval() const { return autoReleaseInterval_; }
  /// Sets the release interval; negative or not finite: ArgumentOutOfRangeError.
  void SetInstanceAutoReleaseInterval(float seconds);
  /// Most unused instances the pool keeps.
  int InstanceCapacity() const { return capacity_; }
  /// Sets the capacity and trims the pool; negative: ArgumentOutOfRangeError.
  void SetInstanceCapacity(int capacity);
  /// Seconds an instance may stay unused before a release destroys it.
  float InstanceExpireTime() const { return expireTime_; }
  /// Sets the expire time; negative or NaN: ArgumentOutOfRangeError.
  void SetInstanceExpireTime(float seconds);
  /// Number of unused instances in the pool.
  int PooledInstanceCount() const { return static_cast<int>(pool_.size()); }

  // ---- groups ----
  /// Number of groups.
  int UIGroupCount() const { return static_cast<int>(groups_.size()); }
  /// True when a group is named `uiGroupName`.
  bool HasUIGroup(std::string_view uiGroupName) const;
  /// The group named `uiGroupName`, or null.
  UIGroup* GetUIGroup(std::string_view uiGroupName) const;
  /// Every group, in the order added.
  std::vector<UIGroup*> GetAllUIGroups() const;
  /// Adds a group with its object and helper; false with a warning for an empty or taken name,
  /// a helper factory that adds no helper, or a call during or after teardown.
  bool AddUIGroup(std::string_view uiGroupName, int uiGroupDepth = 0);

  // ---- forms ----
  /// Opens `uiFormAssetName` in group `uiGroupName`, loading at `priority` (higher first);
  /// returns the serial id at once (see the contract). A call during or after teardown, or
  /// without a main-thread queue, is an InvalidOperationError.
  int OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName,
                 int priority = 0, bool pauseCoveredUIForm = false, std::any userData = {});
  /// Closes the open form `serialId` or drops the loading one; false with a warning otherwise.
  bool CloseUIForm(int serialId, std::any userData = {});
  /// Closes the open form of `uiForm`; false with a warning when it is not one.
  bool CloseUIForm(const UIFormLogic* uiForm, std::any userData = {});
  /// Closes every open form, groups in order, each group from the top.
  void CloseAllLoadedUIForms(std::any userData = {});
  /// Drops every loading form.
  void CloseAllLoadingUIForms();
  /// Brings the open form `uiForm` to the top of its group; false with a warning otherwise.
  bool RefocusUIForm(const UIFormLogic* uiForm, std::any userData = {});
  /// Brings the open form `serialId` to the top of its group; false with a warning otherwise.
  bool RefocusUIForm(int serialId, std::any userData = {});

  // ---- queries ----
  /// True when the form `serialId` is open.
  bool HasUIForm(int serialId) const;
  /// True when a form of `uiFormAssetName` is open.
  bool HasUIForm(const std::string& uiFormAssetName) const;
  /// The open form `serialId`, or null.
  UIFormLogic* GetUIForm(int serialId) const;
  /// The open form of `uiFormAssetName` opened last, or null.
  UIFormLogic* GetUIForm(const std::string& uiFormAssetName) const;
  /// Every open form of `uiFormAssetName`, in opening order.
  std::vector<UIFormLogic*> GetUIForms(const std::string& uiFormAssetName) const;
  /// Every open form, in opening order.
  std::vector<UIFormLogic*> GetAllLoadedUIForms() const;
  /// The serial ids of the forms loading, in request order.
  std::vector<int> GetAllLoadingUIFormSerialIds() const;
  /// True while the form `serialId` is loading.
  bool IsLoadingUIForm(int serialId) const;
  /// True while a form of `uiFormAssetName` is loading.
  bool IsLoadingUIForm(const std::string& uiFormAssetName) const;
  /// True when `uiForm` is the logic of a form this manager has open.
  bool IsValidUIForm(const UIFormLogic* uiForm) const;

 protected:
  /// OnUpdate of the open forms, then the pool's release.
  void Update() override;
  /// The teardown of the contract.
  void OnServiceDestroy() override;
  /// The teardown of the contract, while every instance still exists.
  void OnApplicationQuit() override;

 private:
  friend class UIGroup;
  enum class State { Loading, Open };
  struct Instance;
  struct Record;

  Record* Find(int serialId) const;
  bool IsLive(int serialId) const;
  const std::shared_ptr<MainThreadQueue>& RequireQueue();
  engine::GameObject& EnsureInstanceRoot();
  engine::GameObject& PoolRoot();
  void Fire(GameEventArgs* args);

  void DeliverPooled(int serialId);
  void OnAssetLoaded(const AssetHandle& asset, int serialId, float duration);
  void OnAssetFailed(const std::string& assetName, LoadResourceStatus status,
                     const std::string& message, int serialId);
  std::unique_ptr<Instance> Instantiate(const std::string& assetName);
  void OpenInstance(int serialId, float duration);
  void FailOpen(int serialId, const std::string& message, bool hookError);
  void Fail(int serialId, const std::string& assetName, const std::string& groupName,
            bool pauseCovered, const std::string& message, std::any userData, bool hookError);

  bool Close(Record& record, bool isShutdown, std::any userData);
  void Drop(Record& record);
  void Refocus(Record& record, std::any userData);
  void ApplyDepth(UIGroup& group);
  bool EnsureGroupObject(UIGroup& group);
  void Refresh(UIGroup& group);
  void RefreshOnce(UIGroup& group);
  void Forget(int serialId);
  std::unique_ptr<Record> Extract(int serialId);

  std::unique_ptr<Instance> TakePooled(const std::string& assetName);
  void Pool(std::unique_ptr<Instance> instance);
  void TrimPool(bool releaseExpired);
  void DestroyInstance(std::unique_ptr<Instance> instance);

  std::vector<std::unique_ptr<UIGroup>> groups_;
  std::unordered_map<int, std::unique_ptr<Record>> forms_;
  std::vector<int> openOrder_;     // serial ids of open forms in opening order
  std::vector<int> loadingOrder_;  // serial ids of loading forms in request order
  PrefabCache prefabs_;
  std::vector<std::unique_ptr<Instance>> pool_;  // oldest entry first
  int nextSerialId_ = 1;

  float autoReleaseInterval_ = 60.0f;
  int capacity_ = 16;
  float expireTime_ = 60.0f;
  double sinceRelease_ = 0.0;
  UIGroupHelperFactory helperFactory_;

  engine::GameObject* instanceRoot_ = nullptr;
  LifeRef instanceRootLife_;
  bool ownsInstanceRoot_ = false;
  engine::GameObject* poolRoot_ = nullptr;
  LifeRef poolRootLife_;
  std::shared_ptr<MainThreadQueue> queue_;
  ServiceRef<EventComponent> events_;  // every opening and closing raises an event
  bool shuttingDown_ = false;
  bool alive_ = true;
};

}  // namespace ruvo::framework
