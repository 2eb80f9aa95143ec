#pragma once
// The entity service (the registry's Game.Entity): shows assets as entities of named groups,
// each an instance of the asset's prefab with a logic component on its root, pools the
// instances of hidden entities per group, and attaches entities to one another.
//
// Ids are the caller's plain ints (negative ones are normal). An id is in use from ShowEntity
// until its entity is hidden; a show that failed keeps its id for good. Showing an id in use is
// an InvalidOperationError. A hide (or detach) of an id that is not shown or loading is refused
// with a warning and changes nothing.
//
// Delivery. A show never runs inside the ShowEntity call that asked for it. When the group's
// pool holds an instance of the asset, the show reserves it and is delivered by a tracked job
// of the main-thread queue that is completed at once (consecutive pooled shows of one priority
// share a job while nothing else entered the queue between them, so they land exactly as one
// job each would); otherwise it asks the resource manager to load the asset, which is tracked
// work too. Either way the show is delivered at a drain of the
// queue (at the end of the Input phase): in fixed-step runs in the frame after the request,
// ordered with the loads by priority and request order, so whether an instance was pooled
// changes neither the frame nor the order in which shows land. A delivered show adds the
// logic if the instance has none of the show's type (OnInit then), calls OnShow and raises
// ShowEntitySuccess. Each prefab asset is parsed once and held from the resource manager (one
// use) while any instance of it exists; UnloadAsset gives it back with its last instance.
//
// Hide: the entity's children are detached (child OnDetachFrom, then parent OnDetached), then
// the entity from its parent, then OnHide; the instance is deactivated, OnRecycle runs, the
// instance enters the pool and HideEntityComplete is raised. Hiding an entity still loading
// cancels its show with no callback: a reserved instance goes back to the pool, a loaded one
// is put in the pool when it arrives.
//
// Attach: AttachEntity(child, parent, path) reparents the child's instance under the parent's
// child transform at `path` (empty: the parent's root): child OnAttachTo, then parent
// OnAttached; a child attached elsewhere is detached first. An attach asked for while either
// entity is loading is queued and done once both are shown (a later attach or a detach of the
// same child replaces or cancels it; it is dropped when either entity is hidden or fails). An
// attach that would make a cycle, names an unknown id or a missing path is refused with a
// warning. Detaching an entity that is not attached does nothing.
//
// Failure: an unknown group, a missing or unreadable asset, a malformed prefab, or a logic
// whose OnInit or OnShow throws fails the show: a warning (an error for a throwing hook), a
// ShowEntityFailure event with the id, asset, group, user data and message; the id stays
// allocated. Other hooks that throw are logged at error level and the operation goes on.
//
// Every frame (framework services phase) each shown logic gets OnUpdate in show order, and
// each group's pool releases expired instances (see entity_group.h). Entities whose instance
// was destroyed behind the service's back are forgotten with a warning.
//
// Teardown, at the application's quit (the orderly end: the instances still exist) or else when
// the service is destroyed (the scene's reverse-order teardown destroys the instances, created
// after the service, first, so their logics see only OnDestroy): loading shows are cancelled,
// every shown entity still there is hidden with isShutdown = true
// (no events are raised then), the pools and their objects are destroyed and the assets given
// back. No callback of the service runs afterwards, and none reaches a destroyed logic. Main
// thread only.
#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/prefab.h"
#include "framework/entity/entity_group.h"
#include "framework/entity/entity_logic.h"
#include "framework/entity/entity_logic_type.h"
#include "framework/event/game_event_args.h"
#include "framework/resource/load_asset_callbacks.h"
#include "framework/resource/prefab_cache.h"
#include "framework/service/service_component.h"
#include "framework/service/service_ref.h"
#include "framework/thread/main_thread_queue.h"

namespace ruvo::framework {

class EventComponent;
class ResourceComponent;

class EntityComponent : public ServiceComponent {
 public:
  /// The group a show without a group name goes to; the game adds it like any other.
  static constexpr const char* kDefaultEntityGroupName = "Default";

  EntityComponent();
  ~EntityComponent() override;

  // ---- groups ----
  /// Number of groups.
  int EntityGroupCount() const { return static_cast<int>(groups_.size()); }
  /// True when a group is named `entityGroupName`.
  bool HasEntityGroup(std::string_view entityGroupName) const;
  /// The group named `entityGroupName`, or null.
  EntityGroup* GetEntityGroup(std::string_view entityGroupName) const;
  /// Every group, in the order added.
  std::vector<EntityGroup*> GetAllEntityGroups() const;
  /// Adds a group; false with a warning for an empty or taken name, a negative capacity or a
  /// negative or non-finite interval or expire time.
  bool AddEntityGroup(std::string_view entityGroupName, float instanceAutoReleaseInterval,
                      int instanceCapacity, float instanceExpireTime, int instancePriority);

  // ---- entities ----
  /// Number of shown entities.
  int EntityCount() const { return shownTotal_; }
  /// True when the entity of `entityId` is shown.
  bool HasEntity(int entityId) const;
  /// True while the entity of `entityId` is loading (its show not delivered yet).
  bool IsLoadingEntity(int entityId) const;
  /// True when `entityId` belongs to a show that failed (the id stays allocated).
  bool IsFailedEntity(int entityId) const { return failedIds_.count(entityId) != 0; }
  /// The logic of the shown entity `entityId`, or null.
  EntityLogic* GetEntity(int entityId) const;
  /// Every shown entity's logic, in show order.
  std::vector<EntityLogic*> GetAllLoadedEntities() const;
  /// The ids of the entities loading, in request order.
  std::vector<int> GetAllLoadingEntityIds() const;
  /// The shown parent of the shown entity `childEntityId`, or null.
  EntityLogic* GetParentEntity(int childEntityId) const;
  /// The shown children of the shown entity `parentEntityId`, in attach order.
  std::vector<EntityLogic*> GetChildEntities(int parentEntityId) const;

  /// Shows `entityAssetName` as entity `entityId` of group `entityGroupName` (empty: the
  /// default group) with logic T, loading at `priority` (higher first); see the contract.
  template <class T>
  void ShowEntity(int entityId, const std::string& entityAssetName,
                  const std::string& entityGroupName, int priority = 0, std::any userData = {}) {
    ShowEntity(entityId, EntityLogicType::Of<T>(), entityAssetName, entityGroupName, priority,
               std::move(userData));
  }
  /// Shows an entity with the logic `logicType`. An id in use, or a show asked for during or
  /// after teardown, is an InvalidOperationError; a logic type without a factory a
  /// NullReferenceError; no main-thread queue an InvalidOperationError.
  void ShowEntity(int entityId, const EntityLogicType& logicType,
                  const std::string& entityAssetName, const std::string& entityGroupName,
                  int priority = 0, std::any userData = {});
  /// Hides a shown entity or cancels a loading one; false with a warning for any other id.
  bool HideEntity(int entityId, std::any userData = {});
  /// Hides every shown entity, in show order.
  void HideAllLoadedEntities(std::any userData = {});
  /// Cancels every loading show.
  void HideAllLoadingEntities();

  /// Attaches `childEntityId` under `parentTransformPath` of `parentEntityId` (or queues the
  /// attach while either loads); false with a warning when refused.
  bool AttachEntity(int childEntityId, int parentEntityId,
                    std::string_view parentTransformPath = {}, std::any userData = {});
  /// Detaches `childEntityId` from its parent (or cancels its queued attach); false when it
  /// was neither attached nor queued.
  bool DetachEntity(int childEntityId, std::any userData = {});

 protected:
  /// OnUpdate of the shown logics, then the pools' releases.
  void Update() override;
  /// The teardown of the contract.
  void OnServiceDestroy() override;
  /// The teardown of the contract, while every instance still exists.
  void OnApplicationQuit() override;

 private:
  enum class State { Loading, Shown };
  struct Record;
  using RecordMap = std::unordered_map<int, std::unique_ptr<Record>>;
  // One show in an order list; it is stale once its record is gone or has moved on.
  struct Slot {
    int entityId;
    std::uint64_t serial;
  };
  // Pooled shows delivered by one tracked job, in request order.
  struct PooledBatch {
    MainThreadQueue::Work work;
    int priority = 0;
    std::vector<Slot> shows;
  };
  struct LoadTicket {
    int entityId;
    std::uint64_t serial;
    EntityGroup* group;
    LifeRef groupLife;
  };
  struct QueuedAttach {
    int childId;
    int parentId;
    std::string path;
    std::any userData;
  };

  Record* Find(int entityId) const;
  bool Listed(const Slot& slot, State state) const;
  void Unlist(std::vector<Slot>& order, std::size_t& stale, State state);
  std::unique_ptr<Record> NewRecord(int entityId, std::uint64_t serial,
                                    const std::string& assetName, EntityGroup& group,
                                    const EntityLogicType& logicType, int priority,
                                    std::any userData, double requestedAt);
  void Insert(std::unique_ptr<Record> record);
  void Recycle(std::unique_ptr<Record> record);
  Record* Current(int entityId, std::uint64_t serial) const;
  bool IsLive(int entityId, std::uint64_t serial) const;
  const std::shared_ptr<MainThreadQueue>& RequireQueue();
  engine::GameObject& InstancesRoot();
  void EnsureGroupObjects(EntityGroup& group);
  std::unique_ptr<detail::EntityInstance> TakePooled(EntityGroup& group,
                                                     const std::string& assetName,
                                                     std::type_index logicType);
  void Fire(GameEventArgs* args);

  bool QueuePooledShow(MainThreadQueue& queue, int priority, int entityId, std::uint64_t serial);
  void DeliverPooledBatch(PooledBatch& batch);
  void DeliverPooled(int entityId, std::uint64_t serial);
  void OnAssetLoaded(const AssetHandle& asset, const LoadTicket& ticket, float duration);
  void OnAssetFailed(const std::string& assetName, LoadResourceStatus status,
                     const std::string& message, const LoadTicket& ticket);
  std::unique_ptr<detail::EntityInstance> Instantiate(const std::string& assetName,
                                                      EntityGroup& group);
  void ShowInstance(int entityId, std::uint64_t serial, float duration);
  void FailShow(int entityId, std::uint64_t serial, const std::string& message, bool hookError);
  void Fail(int entityId, const std::string& assetName, const std::string& groupName,
            const std::string& message, std::any userData, bool hookError);

  bool Hide(Record& record, bool isShutdown, std::any userData);
  void Cancel(Record& record);
  void Detach(int childId, const std::any& userData);
  bool Attach(int childId, int parentId, std::string_view path, const std::any& userData);
  void RunQueuedAttaches(int entityId);
  void DropQueuedAttaches(int entityId);
  std::unique_ptr<Record> Extract(int entityId);
  void Forget(int entityId);
  void Remove(int entityId);

  void Pool(EntityGroup& group, std::unique_ptr<detail::EntityInstance> instance);
  void TrimPool(EntityGroup& group, bool releaseExpired);
  void DestroyInstance(std::unique_ptr<detail::EntityInstance> instance);

  std::vector<std::unique_ptr<EntityGroup>> groups_;
  mutable EntityGroup* lastGroup_ = nullptr;  // one of groups_, or null
  RecordMap entities_;
  std::unordered_set<int> failedIds_;
  // Shown entities in show order and loading ones in request order. Leaving one only counts it
  // stale (hides in show order made erasing quadratic); the list drops its stale entries once
  // they are most of it.
  std::vector<Slot> shownOrder_;
  std::size_t shownStale_ = 0;
  std::vector<Slot> loadingOrder_;
  std::size_t loadingStale_ = 0;
  int shownTotal_ = 0;
  // Records and map nodes of finished shows, reused by later ones (a battle re-shows thousands
  // of entities a frame); as many as were ever in use at once.
  std::vector<std::unique_ptr<Record>> spareRecords_;
  std::vector<RecordMap::node_type> spareNodes_;
  std::shared_ptr<PooledBatch> openBatch_;  // the batch later pooled shows may still join
  std::vector<Slot> spareShows_;            // a delivered batch's list, kept for its capacity
  std::vector<QueuedAttach> queuedAttaches_;
  PrefabCache prefabs_;
  std::uint64_t nextSerial_ = 1;

  engine::GameObject* instancesRoot_ = nullptr;
  LifeRef instancesRootLife_;
  std::shared_ptr<MainThreadQueue> queue_;
  ServiceRef<EventComponent> events_;  // every show and hide raises an event
  bool shuttingDown_ = false;
  bool alive_ = true;
};

}  // namespace ruvo::framework
