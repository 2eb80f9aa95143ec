/*
 * Shows, hides, pools and attaches entities under integer ids. A show makes a Record in the
 * Loading state, served by a pooled instance through the main-thread queue or by an asset load;
 * both ways meet in ShowInstance, which marks it Shown and runs the logic's hooks. A hide takes
 * the Record out and returns the instance to its group's pool. Hooks may call back into the
 * service, so records are looked up again by id and serial after they ran. ShowInstance and
 * Extract keep the order lists and the counters in step with the records' states, and
 * OnServiceDestroy takes it all down.
 */
#include "framework/entity/entity_component.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <typeinfo>
#include <utility>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "framework/entity/entity_events.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/pool/reference_pool.h"
#include "framework/resource/resource_component.h"
#include "framework/service/hook_guard.h"
#include "framework/service/service_list.h"
#include "framework/thread/main_thread_queue_component.h"

namespace ruvo::framework {

// One show of an entity, from the request to its hide. `entities_` owns it under its id until
// Extract hands it out; afterwards it is destroyed or kept by Recycle for a later show.
struct EntityComponent::Record {
  Record(int id, std::uint64_t serial, std::string assetName, EntityGroup& group,
         EntityLogicType logicType, int priority, std::any userData, double requestedAt)
      : id(id),
        serial(serial),
        assetName(std::move(assetName)),
        group(&group),
        logicType(std::move(logicType)),
        priority(priority),
        userData(std::move(userData)),
        requestedAt(requestedAt) {}

  int id;
  std::uint64_t serial;  // tells this show from a later one of the same id
  State state = State::Loading;
  std::string assetName;
  EntityGroup* group;  // groups live as long as the records
  EntityLogicType logicType;
  int priority;
  std::any userData;
  double requestedAt;  // unscaled time of the request
  // Loading: a reserved pooled instance, or null while the asset loads. Shown: the instance.
  std::unique_ptr<detail::EntityInstance> instance;
  // Mirrors the parent's `children` list: Attach writes both sides and Detach clears both, so
  // neither may be changed alone.
  std::optional<int> parentId;
  std::vector<int> children;  // attach order
  // Set by Hide before its first hook. While it is set, a second hide, a new attach and updates
  // are held off.
  bool hiding = false;

  EntityLogic* Logic() const { return instance ? instance->Logic() : nullptr; }
};

namespace {

// For hooks whose failure is logged while the operation goes on. Failures of OnInit and OnShow go
// to FailShow instead.
void ReportHookError(const char* hook, int entityId, const std::string& message) {
  Log::Error("Entity {0}: {1} failed: {2}", entityId, hook, message);
}

bool RemoveId(std::vector<int>& ids, int id) {
  const auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return false;
  // Erased in place rather than swapped with the last, because the children's attach order has to
  // survive.
  ids.erase(it);
  return true;
}

// Zero passes: an interval of 0 makes a release due at each Update, and an expire time of 0 drops
// a pooled instance at the next due release.
bool ValidSeconds(float seconds) { return std::isfinite(seconds) && seconds >= 0.0f; }

}  // namespace

// Constructor and destructor are defined here, where Record is complete, because the class holds
// records through unique_ptr.
EntityComponent::EntityComponent() = default;

EntityComponent::~EntityComponent() = default;

// ---- groups ---------------------------------------------------------------------------------

bool EntityComponent::HasEntityGroup(std::string_view entityGroupName) const {
  return GetEntityGroup(entityGroupName) != nullptr;
}

EntityGroup* EntityComponent::GetEntityGroup(std::string_view entityGroupName) const {
  // Shows come in runs of one group: the last group found is tried first.
  if (lastGroup_ != nullptr && lastGroup_->Name() == entityGroupName) return lastGroup_;
  for (const auto& group : groups_) {
    if (group->Name() == entityGroupName) {
      // The raw pointer stays good while `groups_` grows, since the vector moves the unique_ptrs
      // and not the groups. Teardown resets it before the groups go.
      lastGroup_ = group.get();
      return lastGroup_;
    }
  }
  return nullptr;
}

std::vector<EntityGroup*> EntityComponent::GetAllEntityGroups() const {
  std::vector<EntityGroup*> out;
  out.reserve(groups_.size());
  for (const auto& group : groups_) out.push_back(group.get());
  return out;
}

bool EntityComponent::AddEntityGroup(std::string_view entityGroupName,
                                     float instanceAutoReleaseInterval, int instanceCapacity,
                                     float instanceExpireTime, int instancePriority) {
  // The first reason that applies is the one logged. An empty name has to be refused, because
  // ShowEntity reads an empty group name as the default group.
  const std::string name(entityGroupName);
  std::string why;
  if (!alive_ || shuttingDown_) {
    why = "the entity service is shut down";
  } else if (name.empty()) {
    why = "the name is empty";
  } else if (HasEntityGroup(name)) {
    why = "the name is taken";
  } else if (instanceCapacity < 0) {
    why = "the instance capacity " + std::to_string(instanceCapacity) + " is negative";
  } else if (!ValidSeconds(instanceAutoReleaseInterval)) {
    why = "the instance auto-release interval is not a finite number of seconds >= 0";
  } else if (!ValidSeconds(instanceExpireTime)) {
    why = "the instance expire time is not a finite number of seconds >= 0";
  }
  if (!why.empty()) {
    Log::Warning("Add entity group '{0}' refused: {1}.", name, why);
    return false;
  }
  groups_.push_back(std::unique_ptr<EntityGroup>(new EntityGroup(
      name, instanceAutoReleaseInterval, instanceCapacity, instanceExpireTime, instancePriority)));
  // A service without a game object yet adds just the group; Instantiate, ShowInstance and Pool
  // make its scene objects when they need them.
  if (HasGameObject()) EnsureGroupObjects(*groups_.back());
  return true;
}

engine::GameObject& EntityComponent::InstancesRoot() {
  // The raw pointer cannot tell whether the object still exists, so its life is asked and a
  // destroyed root is made anew.
  if (!instancesRootLife_.Alive()) {
    instancesRoot_ = &GetEngine().GetScene().CreateGameObject("Entity Instances");
    instancesRootLife_ = instancesRoot_->Life();
  }
  return *instancesRoot_;
}

// May be called any number of times: a holder is made when its accessor gives null. Callers run it
// before each use of a holder. The group's root has to come first, as the pool holder is created
// below it.
void EntityComponent::EnsureGroupObjects(EntityGroup& group) {
  engine::Scene& scene = GetEngine().GetScene();
  if (group.InstanceRoot() == nullptr) {
    group.root_ = &scene.CreateGameObject(group.Name(), &InstancesRoot());
    group.rootLife_ = group.root_->Life();
  }
  if (group.PoolRoot() == nullptr) {
    // Inactive, so that instances built or kept here run no component hooks.
    group.poolRoot_ = &scene.CreateGameObject("Pool", group.root_);
    group.poolRoot_->SetActive(false);
    group.poolRootLife_ = group.poolRoot_->Life();
  }
}

// ---- queries --------------------------------------------------------------------------------

EntityComponent::Record* EntityComponent::Find(int entityId) const {
  const auto it = entities_.find(entityId);
  return it == entities_.end() ? nullptr : it->second.get();
}

// A slot counts while its id still has the same show in the same state. A loading slot goes stale
// once the entity is shown or cancelled, and stays in the list until Unlist sweeps it.
bool EntityComponent::Listed(const Slot& slot, State state) const {
  const Record* record = Current(slot.entityId, slot.serial);
  return record != nullptr && record->state == state;
}

// Leaves the stale slot in place and counts it, so that one hide does not scan the list. With 100
// slots the 51st stale one starts the sweep, with 40 slots the 33rd. The record must have left
// `state` before the call; otherwise its slot would survive the sweep while the count goes back to
// 0.
void EntityComponent::Unlist(std::vector<Slot>& order, std::size_t& stale, State state) {
  if (++stale > 32 && stale * 2 > order.size()) {
    std::erase_if(order, [&](const Slot& slot) { return !Listed(slot, state); });
    stale = 0;
  }
}

// Finds the record of one certain show. If id 7 was hidden and shown again by a hook, a caller
// holding the old serial gets null instead of the new entity.
EntityComponent::Record* EntityComponent::Current(int entityId, std::uint64_t serial) const {
  Record* record = Find(entityId);
  return record != nullptr && record->serial == serial ? record : nullptr;
}

// The question to ask after a hook ran: is this very show still up, and not on its way out?
bool EntityComponent::IsLive(int entityId, std::uint64_t serial) const {
  const Record* record = Current(entityId, serial);
  return record != nullptr && record->state == State::Shown && !record->hiding;
}

bool EntityComponent::HasEntity(int entityId) const {
  const Record* record = Find(entityId);
  // Stays true while the hide hooks run, since the state remains Shown until Extract.
  return record != nullptr && record->state == State::Shown;
}

bool EntityComponent::IsLoadingEntity(int entityId) const {
  const Record* record = Find(entityId);
  return record != nullptr && record->state == State::Loading;
}

EntityLogic* EntityComponent::GetEntity(int entityId) const {
  const Record* record = Find(entityId);
  // Can be null for a shown entity as well, when its logic was destroyed elsewhere and Update has
  // not yet forgotten it.
  return record != nullptr && record->state == State::Shown ? record->Logic() : nullptr;
}

std::vector<EntityLogic*> EntityComponent::GetAllLoadedEntities() const {
  std::vector<EntityLogic*> out;
  for (const Slot& slot : shownOrder_) {
    // `shownOrder_` holds stale slots too. One whose id was shown again would otherwise list that
    // entity twice.
    if (!Listed(slot, State::Shown)) continue;
    if (EntityLogic* logic = GetEntity(slot.entityId)) out.push_back(logic);
  }
  return out;
}

std::vector<int> EntityComponent::GetAllLoadingEntityIds() const {
  std::vector<int> out;
  for (const Slot& slot : loadingOrder_) {
    if (Listed(slot, State::Loading)) out.push_back(slot.entityId);
  }
  return out;
}

EntityLogic* EntityComponent::GetParentEntity(int childEntityId) const {
  const Record* child = Find(childEntityId);
  if (child == nullptr || !child->parentId) return nullptr;
  return GetEntity(*child->parentId);
}

std::vector<EntityLogic*> EntityComponent::GetChildEntities(int parentEntityId) const {
  std::vector<EntityLogic*> out;
  if (const Record* parent = Find(parentEntityId)) {
    for (int id : parent->children) {
      if (EntityLogic* logic = GetEntity(id)) out.push_back(logic);
    }
  }
  return out;
}

// ---- services used --------------------------------------------------------------------------

const std::shared_ptr<MainThreadQueue>& EntityComponent::RequireQueue() {
  return MainThreadQueueComponent::Require(
      queue_, "The entity service needs the main-thread queue service to deliver its shows.");
}

void EntityComponent::Fire(GameEventArgs* args) {
  if (auto* events = events_.Get()) {
    events->Fire(EventSender(this), args);
  } else {
    // The arguments come from the reference pool; without an event service nobody else would give
    // them back.
    ReferencePool::Release(args);
  }
}

// ---- show -----------------------------------------------------------------------------------

void EntityComponent::ShowEntity(int entityId, const EntityLogicType& logicType,
                                 const std::string& entityAssetName,
                                 const std::string& entityGroupName, int priority,
                                 std::any userData) {
  const std::string idText = std::to_string(entityId);
  // A misuse by the caller throws, as here and in the next two checks. Failures that depend on the
  // state of things, such as a missing group, are logged and reported by the failure event.
  if (!alive_ || shuttingDown_) {
    throw InvalidOperationError("Show entity " + idText +
                                " refused: the entity service is shut down.");
  }
  if (!logicType.GetFactory()) {
    throw NullReferenceError("Show entity " + idText + " refused: the logic type '" +
                             logicType.Name() + "' has no factory.");
  }
  // An id whose show failed counts as used as well, so showing it again throws.
  if (entities_.count(entityId) != 0 || failedIds_.count(entityId) != 0) {
    throw InvalidOperationError("Entity id " + idText + " is already in use.");
  }
  const std::string groupName = entityGroupName.empty() ? kDefaultEntityGroupName : entityGroupName;
  EntityGroup* group = GetEntityGroup(groupName);
  if (group == nullptr) {
    // Marked before Fail, so that code reached from the failure event already finds the id among
    // the failed ones.
    failedIds_.insert(entityId);
    Fail(entityId, entityAssetName, groupName,
         "the entity group '" + groupName + "' does not exist", std::move(userData), false);
    return;
  }
  const std::shared_ptr<MainThreadQueue>& queue = RequireQueue();
  const std::uint64_t serial = nextSerial_++;
  // The user data moves into the record here, so the failure paths below take it back from there.
  std::unique_ptr<Record> record =
      NewRecord(entityId, serial, entityAssetName, *group, logicType, priority,
                std::move(userData), GetEngine().GetTime().UnscaledTime());

  record->instance = TakePooled(*group, entityAssetName, logicType.Type());
  if (record->instance) {
    // Delivered by the queue like a load, so the show lands when and in the order a load would.
    bool queued = false;
    try {
      queued = QueuePooledShow(*queue, priority, entityId, serial);
    } catch (...) {
      // The record is not in the map yet, so returning the instance to the pool is all there is to
      // undo.
      Pool(*group, std::move(record->instance));
      throw;
    }
    if (!queued) {
      Pool(*group, std::move(record->instance));
      failedIds_.insert(entityId);
      Fail(entityId, entityAssetName, groupName, "the main-thread queue is shut down",
           std::move(record->userData), false);
      Recycle(std::move(record));
      return;
    }
    // Entered after the queue took the job, so a refusal above has no map entry, list slot or
    // count to take back.
    Insert(std::move(record));
    loadingOrder_.push_back({entityId, serial});
    ++group->loadingCount_;
    return;
  }

  ResourceComponent* resource = prefabs_.Resource();
  if (resource == nullptr) {
    failedIds_.insert(entityId);
    Fail(entityId, entityAssetName, groupName, "there is no resource manager to load the asset",
         std::move(record->userData), false);
    return;
  }
  // In place before LoadAsset is called, so that a callback finds the record however soon it
  // comes.
  Insert(std::move(record));
  loadingOrder_.push_back({entityId, serial});
  ++group->loadingCount_;

  // Both callbacks hold a raw `self` and look at the service's life before touching it. They get a
  // ticket with id and serial rather than a record pointer, because the show may be cancelled and
  // its record reused before the load ends.
  LoadAssetCallbacks callbacks{
      [life = Life(), self = this, resource](const std::string& /*name*/, const AssetHandle& asset,
                                             float duration, const std::any& ticket) {
        // A service gone meanwhile takes nothing: the use goes straight back.
        if (!life.Alive() || !self->alive_) {
          resource->UnloadAsset(asset);
          return;
        }
        self->OnAssetLoaded(asset, std::any_cast<const LoadTicket&>(ticket), duration);
      },
      [life = Life(), self = this](const std::string& name, LoadResourceStatus status,
                                   const std::string& message, const std::any& ticket) {
        if (!life.Alive() || !self->alive_) return;
        self->OnAssetFailed(name, status, message, std::any_cast<const LoadTicket&>(ticket));
      }};
  try {
    resource->LoadAsset(entityAssetName, priority, std::move(callbacks),
                        LoadTicket{entityId, serial, group, group->Life()});
  } catch (...) {
    // Undoes the map entry, the list slot and the group's count in one step, which leaves the id
    // free again.
    Extract(entityId);
    throw;
  }
}

std::unique_ptr<EntityComponent::Record> EntityComponent::NewRecord(
    int entityId, std::uint64_t serial, const std::string& assetName, EntityGroup& group,
    const EntityLogicType& logicType, int priority, std::any userData, double requestedAt) {
  if (spareRecords_.empty()) {
    return std::make_unique<Record>(entityId, serial, assetName, group, logicType, priority,
                                    std::move(userData), requestedAt);
  }
  // A spare record had its state, instance, parent, children and hiding flag reset by Recycle; the
  // other fields are assigned here. A field added to Record has to be handled in one of the two
  // places, or it carries over from an earlier entity.
  std::unique_ptr<Record> record = std::move(spareRecords_.back());
  spareRecords_.pop_back();
  record->id = entityId;
  record->serial = serial;
  record->assetName = assetName;
  record->group = &group;
  record->logicType = logicType;
  record->priority = priority;
  record->userData = std::move(userData);
  record->requestedAt = requestedAt;
  return record;
}

// The id must not be in the map, which ShowEntity checks: on a duplicate the map would keep the
// old entry and the new record would be lost.
void EntityComponent::Insert(std::unique_ptr<Record> record) {
  const int id = record->id;
  if (spareNodes_.empty()) {
    entities_.emplace(id, std::move(record));
    return;
  }
  // Reuses a map node kept by Extract, which spares an allocation. The key can be changed while
  // the node is outside the map.
  RecordMap::node_type node = std::move(spareNodes_.back());
  spareNodes_.pop_back();
  node.key() = id;
  node.mapped() = std::move(record);
  entities_.insert(std::move(node));
}

void EntityComponent::Recycle(std::unique_ptr<Record> record) {
  // During and after teardown the record is simply destroyed, so the spare list is not filled
  // again.
  if (!alive_ || shuttingDown_) return;
  // What the record still holds is let go now, not when it is reused.
  record->state = State::Loading;
  record->userData.reset();
  record->instance.reset();
  record->parentId.reset();
  record->children.clear();
  record->hiding = false;
  spareRecords_.push_back(std::move(record));
}

bool EntityComponent::QueuePooledShow(MainThreadQueue& queue, int priority, int entityId,
                                      std::uint64_t serial) {
  // Joins the open batch if the priority is equal and no other work was queued since. If a load
  // was queued after the batch, a joined show would overtake it, so a new batch is begun instead.
  if (openBatch_ && openBatch_->priority == priority && queue.IsLatestWork(openBatch_->work)) {
    openBatch_->shows.push_back({entityId, serial});
    return true;
  }
  openBatch_.reset();
  auto batch = std::make_shared<PooledBatch>();
  batch->priority = priority;
  batch->shows.swap(spareShows_);  // the capacity of a delivered batch
  batch->shows.push_back({entityId, serial});
  batch->work = queue.BeginWork("show pooled entities", priority);
  // The job shares ownership of the batch, so the batch lives until its delivery even after
  // `openBatch_` has moved on to another.
  const bool posted = queue.Complete(batch->work, [life = Life(), self = this, batch] {
    if (life.Alive()) self->DeliverPooledBatch(*batch);
  });
  // A batch the queue refused is not kept open, and the false return tells ShowEntity to put the
  // instance back.
  if (posted) openBatch_ = std::move(batch);
  return posted;
}

void EntityComponent::DeliverPooledBatch(PooledBatch& batch) {
  // Shows asked for from here on are a later job's: they land at a later drain.
  if (openBatch_.get() == &batch) openBatch_.reset();
  for (const Slot& slot : batch.shows) {
    // As with separate jobs: nothing more once the service or the queue has gone down.
    if (!alive_ || !queue_ || queue_->IsShutDown()) return;
    // Caught for each show, so that one failing does not cost the others in the batch their
    // delivery.
    try {
      DeliverPooled(slot.entityId, slot.serial);
    } catch (const std::exception& e) {
      Log::Error("A main-thread callback failed: {0}", e.what());
    } catch (...) {
      Log::Error("A main-thread callback failed with an unknown exception.");
    }
  }
  // Keeps the larger of the two buffers for the next batch, so that steady use stops allocating.
  if (alive_ && batch.shows.capacity() > spareShows_.capacity()) {
    batch.shows.clear();
    spareShows_.swap(batch.shows);
  }
}

// Takes the instance out of the pool and hands its ownership to the caller, or returns null when
// the asset has no living instance there.
std::unique_ptr<detail::EntityInstance> EntityComponent::TakePooled(EntityGroup& group,
                                                                    const std::string& assetName,
                                                                    std::type_index logicType) {
  auto& pool = group.pool_;
  // The most recently pooled instance with the same logic, else any of the asset. Instances
  // destroyed elsewhere are passed over here and dropped by the frame's trim: trimming the whole
  // pool at every show made a battle's shows quadratic in the pool's size.
  auto pick = pool.rend();
  for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
    if ((*it)->assetName != assetName || !(*it)->RootAlive()) continue;
    const EntityLogic* logic = (*it)->Logic();
    if (logic != nullptr && std::type_index(typeid(*logic)) == logicType) {
      pick = it;
      break;
    }
    // Remembers the newest instance with another logic while the search goes on. ShowInstance
    // later replaces the logic of such a fallback.
    if (pick == pool.rend()) pick = it;
  }
  if (pick == pool.rend()) return nullptr;
  auto taken = std::move(*pick);
  // Turns the reverse iterator into a forward one for the same element. In a pool of three, a pick
  // at rbegin() gives index 2.
  pool.erase(std::next(pick).base());
  return taken;
}

void EntityComponent::DeliverPooled(int entityId, std::uint64_t serial) {
  Record* record = Current(entityId, serial);
  // A show that was cancelled while it waited ends here quietly, also when its id was shown anew
  // in the meantime.
  if (!alive_ || record == nullptr || record->state != State::Loading) return;
  if (!record->instance || !record->instance->RootAlive()) {
    FailShow(entityId, serial, "its pooled instance was destroyed", false);
    return;
  }
  const double now = GetEngine().GetTime().UnscaledTime();
  // The duration reported for a pooled show is the time it waited, in unscaled seconds since the
  // request.
  ShowInstance(entityId, serial, static_cast<float>(now - record->requestedAt));
}

// Goes on for a cancelled show too: `prefabs_` takes the loaded asset, and the instance built from
// it goes to the group's pool, where a later show can use it.
void EntityComponent::OnAssetLoaded(const AssetHandle& asset, const LoadTicket& ticket,
                                    float duration) {
  const Record* record = Current(ticket.entityId, ticket.serial);
  const bool pending = record != nullptr && record->state == State::Loading;
  // The group comes from the ticket because a cancelled show has no record left to ask. Its life
  // is checked, since teardown destroys the groups.
  EntityGroup* group = ticket.groupLife.Alive() ? ticket.group : nullptr;

  const std::string name = asset->name;
  if (auto error = GuardHook([&] { prefabs_.Take(asset); })) {
    if (pending) {
      FailShow(ticket.entityId, ticket.serial,
               "the asset '" + name + "' is not a valid prefab: " + *error, false);
    }
    return;
  }

  std::unique_ptr<detail::EntityInstance> instance;
  std::optional<std::string> error;
  if (group != nullptr) error = GuardHook([&] { instance = Instantiate(name, *group); });
  if (!instance) {
    // No instance was built, so the prefab just taken may have no user left.
    prefabs_.ReleaseIfUnused(name);
    if (pending) {
      FailShow(
          ticket.entityId, ticket.serial,
          "the asset '" + name + "' cannot be instantiated: " + error.value_or("its group is gone"),
          false);
    }
    return;
  }
  if (!pending) {
    // `group` cannot be null here, as an instance is built just when there is a group.
    Pool(*group, std::move(instance));  // a cancelled show's instance, with no callback
    return;
  }
  Current(ticket.entityId, ticket.serial)->instance = std::move(instance);
  ShowInstance(ticket.entityId, ticket.serial, duration);
}

void EntityComponent::OnAssetFailed(const std::string& assetName, LoadResourceStatus status,
                                    const std::string& message, const LoadTicket& ticket) {
  const Record* record = Current(ticket.entityId, ticket.serial);
  // A cancelled show has nothing to clean up when its load fails, so it gets neither a message nor
  // an event.
  if (record == nullptr || record->state != State::Loading) return;
  FailShow(ticket.entityId, ticket.serial,
           "cannot load the asset '" + assetName + "' (" +
               std::string(LoadResourceStatusName(status)) + "): " + message,
           false);
}

std::unique_ptr<detail::EntityInstance> EntityComponent::Instantiate(const std::string& assetName,
                                                                     EntityGroup& group) {
  EnsureGroupObjects(group);
  // Built below the pool holder, so no component of it wakes before the show.
  engine::GameObject& root =
      prefabs_.Instantiate(assetName, GetEngine().GetScene(), group.PoolRoot());
  // The instance has no logic yet; ShowInstance adds it. `rootLife` is what later tells that the
  // root was destroyed elsewhere.
  auto instance = std::make_unique<detail::EntityInstance>();
  instance->assetName = assetName;
  instance->root = &root;
  instance->rootLife = root.Life();
  return instance;
}

// Expects a current record in the Loading state with its instance set, which DeliverPooled and
// OnAssetLoaded see to. Each failure from here on goes through FailShow, which destroys the
// instance.
void EntityComponent::ShowInstance(int entityId, std::uint64_t serial, float duration) {
  Record* record = Current(entityId, serial);
  detail::EntityInstance& instance = *record->instance;
  EntityGroup& group = *record->group;

  // The entity counts as shown before its hooks run, so they may attach, hide or query it.
  record->state = State::Shown;
  // The counts change together with the state, because Extract reads the state to choose which
  // counts to lower.
  Unlist(loadingOrder_, loadingStale_, State::Loading);
  --group.loadingCount_;
  ++group.shownCount_;
  ++shownTotal_;
  shownOrder_.push_back({entityId, serial});

  const std::string& typeName = record->logicType.Name();
  // Moves the root out from below the inactive pool holder to the group's own root. The holders
  // are ensured first, as they may have been destroyed.
  std::optional<std::string> error = GuardHook([&] {
    EnsureGroupObjects(group);
    instance.root->GetTransform().SetParent(&group.InstanceRoot()->GetTransform(), false);
  });
  EntityLogic* logic = instance.Logic();
  bool created = false;
  // True for a fresh instance and for a pooled one with another logic. typeid compares exact
  // types, so a class derived from the requested one is replaced as well.
  if (!error && (logic == nullptr || std::type_index(typeid(*logic)) != record->logicType.Type())) {
    if (logic != nullptr) engine::Object::DestroyImmediate(logic);
    // Cleared before the factory runs, so that a failure there does not leave the instance
    // pointing to the destroyed logic.
    instance.logic = nullptr;
    instance.logicLife = LifeRef();
    EntityLogic* made = nullptr;
    error = GuardHook([&] { made = record->logicType.GetFactory()(*instance.root); });
    // The new logic has to sit on this very root and be of exactly the type it was asked for,
    // since TakePooled matches pooled instances by that type later.
    if (!error &&
        (made == nullptr || !made->HasGameObject() || &made->GetGameObject() != instance.root ||
         std::type_index(typeid(*made)) != record->logicType.Type())) {
      error =
          "the factory of '" + typeName + "' did not add a " + typeName + " to the instance's root";
    }
    if (!error) {
      instance.logic = made;
      instance.logicLife = made->Life();
      logic = made;
      created = true;
    } else {
      error = "cannot add its logic: " + *error;
    }
  }
  if (error) {
    FailShow(entityId, serial, *error, false);
    return;
  }

  // Bound and made available before the first hook, so OnInit can already work with its entity's
  // id and group.
  logic->Bind(*this, group, entityId, record->assetName);
  logic->available_ = true;
  std::any userData = record->userData;  // the record may go while the hooks run
  // OnInit runs when the logic was just added. A pooled instance that kept a fitting logic goes
  // straight to OnShow.
  if (created) {
    if (auto thrown = GuardHook([&] { logic->OnInit(userData); })) {
      FailShow(entityId, serial, "OnInit failed: " + *thrown, true);
      return;
    }
    // OnInit may have hidden its own entity; then neither OnShow nor the success event follows.
    if (!IsLive(entityId, serial)) return;
  }
  if (auto thrown = GuardHook([&] { logic->OnShow(userData); })) {
    FailShow(entityId, serial, "OnShow failed: " + *thrown, true);
    return;
  }
  if (!IsLive(entityId, serial)) return;
  record = Current(entityId, serial);
  Fire(ShowEntitySuccessEventArgs::Create(entityId, record->Logic(), duration,
                                          std::move(userData)));
  // Attaches that waited for this entity run after the success event was fired. An entity hidden
  // in between is skipped, because its waiting attaches were dropped by the hide.
  RunQueuedAttaches(entityId);
}

void EntityComponent::FailShow(int entityId, std::uint64_t serial, const std::string& message,
                               bool hookError) {
  // A show that got as far as its hooks may have attached; unlink it like a hide would.
  for (Record* r = Current(entityId, serial); r != nullptr && !r->children.empty();
       r = Current(entityId, serial)) {
    Detach(r->children.front(), {});
  }
  // The parent link goes after the children's, in the same order as in Hide.
  if (Record* r = Current(entityId, serial); r != nullptr && r->parentId) Detach(entityId, {});
  // The detach hooks above may have got rid of the entity, and Extract needs an id that is in the
  // map.
  if (Current(entityId, serial) == nullptr) return;
  std::unique_ptr<Record> owned = Extract(entityId);
  DropQueuedAttaches(entityId);
  // Cleared before the instance is destroyed, so hooks of the dying object see the entity as no
  // longer available.
  if (EntityLogic* logic = owned->Logic()) logic->available_ = false;
  // A half-shown instance is not trusted to the pool.
  if (owned->instance) DestroyInstance(std::move(owned->instance));
  failedIds_.insert(entityId);
  Fail(entityId, owned->assetName, owned->group->Name(), message, std::move(owned->userData),
       hookError);
  // Recycled last, since the call to Fail still reads the asset name and the group from this
  // record.
  Recycle(std::move(owned));
}

void EntityComponent::Fail(int entityId, const std::string& assetName, const std::string& groupName,
                           const std::string& message, std::any userData, bool hookError) {
  const std::string text = Log::Format("Show entity {0} ('{1}' in group '{2}') failed: {3}.",
                                       entityId, assetName, groupName, message);
  // A hook that threw is logged as an error, other causes as a warning. The event carries the same
  // text as the log.
  Log::Write(hookError ? LogLevel::Error : LogLevel::Warning, "{0}", text);
  // During teardown the log entry is all that remains; no event is fired.
  if (shuttingDown_) return;
  Fire(ShowEntityFailureEventArgs::Create(entityId, assetName, groupName, text,
                                          std::move(userData)));
}

// ---- hide -----------------------------------------------------------------------------------

bool EntityComponent::HideEntity(int entityId, std::any userData) {
  Record* record = Find(entityId);
  if (record == nullptr) {
    Log::Warning(IsFailedEntity(entityId)
                     ? "Hide entity {0} refused: its show failed."
                     : "Hide entity {0} refused: the entity is not shown or loading.",
                 entityId);
    return false;
  }
  // A loading entity is accepted here too: Hide cancels it without hooks or an event and returns
  // true.
  return Hide(*record, shuttingDown_, std::move(userData));
}

void EntityComponent::HideAllLoadedEntities(std::any userData) {
  // A copy, because the hide hooks may show, hide or sweep the list. Entities that a hook shows
  // during the loop are not in it and stay.
  const std::vector<Slot> shown = shownOrder_;
  for (const Slot& slot : shown) {
    Record* record = Current(slot.entityId, slot.serial);
    if (record != nullptr && record->state == State::Shown && !record->hiding) {
      Hide(*record, shuttingDown_, userData);
    }
  }
}

void EntityComponent::HideAllLoadingEntities() {
  // Copied because each Cancel can make Unlist sweep the list while it is being walked.
  const std::vector<Slot> loading = loadingOrder_;
  for (const Slot& slot : loading) {
    Record* record = Current(slot.entityId, slot.serial);
    if (record != nullptr && record->state == State::Loading) Cancel(*record);
  }
}

// Goes in a fixed order: children off, off the parent, OnHide, record out of the map, OnRecycle,
// instance to the pool, event. It also returns true when a hook got rid of the entity halfway.
// `record` must not be used after the first hook, hence the copies of id and serial.
bool EntityComponent::Hide(Record& record, bool isShutdown, std::any userData) {
  const int id = record.id;
  const std::uint64_t serial = record.serial;
  if (record.state == State::Loading) {
    Cancel(record);
    return true;
  }
  if (record.hiding) {
    Log::Warning("Hide entity {0} refused: it is being hidden already.", id);
    return false;
  }
  // Set before any hook, so that a hide of the same entity from inside one is refused instead of
  // running the hooks twice.
  record.hiding = true;
  for (Record* r = Current(id, serial); r != nullptr && !r->children.empty();
       r = Current(id, serial)) {
    Detach(r->children.front(), userData);
  }
  if (Record* r = Current(id, serial); r != nullptr && r->parentId) Detach(id, userData);

  Record* r = Current(id, serial);
  if (r == nullptr) return true;  // forgotten by a hook that destroyed its instance
  if (EntityLogic* logic = r->Logic()) {
    // Cleared before OnHide, so the logic no longer reads as available while that hook runs.
    logic->available_ = false;
    if (auto thrown = GuardHook([&] { logic->OnHide(isShutdown, userData); })) {
      ReportHookError("OnHide", id, *thrown);
    }
  }
  if (Current(id, serial) == nullptr) return true;

  // From here the id is free, so OnRecycle or a handler of the event may show it again without
  // meeting this record.
  std::unique_ptr<Record> owned = Extract(id);
  DropQueuedAttaches(id);
  std::unique_ptr<detail::EntityInstance> instance = std::move(owned->instance);
  EntityLogic* logic = nullptr;
  if (instance && instance->RootAlive()) {
    instance->root->SetActive(false);
    logic = instance->Logic();
    if (logic != nullptr) {
      if (auto thrown = GuardHook([&] { logic->OnRecycle(); })) {
        ReportHookError("OnRecycle", id, *thrown);
      }
      // Read again, because OnRecycle may have destroyed the logic.
      logic = instance->Logic();
    }
  }
  // Taken before the instance is given away; afterwards the raw pointer alone could not tell
  // whether the logic still exists.
  const LifeRef logicLife = logic != nullptr ? logic->Life() : LifeRef();
  if (instance) {
    // At shutdown nothing is kept for reuse, and an instance with a dead root could not be reused.
    if (isShutdown || !instance->RootAlive()) {
      DestroyInstance(std::move(instance));
    } else {
      Pool(*owned->group, std::move(instance));
    }
  }
  if (!isShutdown) {
    // Pooling may have destroyed the instance at once (capacity 0).
    if (!logicLife.Alive()) logic = nullptr;
    Fire(HideEntityCompleteEventArgs::Create(id, owned->assetName, owned->group->Name(), logic,
                                             std::move(userData)));
  }
  Recycle(std::move(owned));
  return true;
}

// Ends a loading show with neither hook nor event, as its logic was not shown. A running load is
// not stopped: OnAssetLoaded finds no record for its ticket and pools the instance. The caller's
// reference is spent after this.
void EntityComponent::Cancel(Record& record) {
  const int id = record.id;
  std::unique_ptr<Record> owned = Extract(id);
  DropQueuedAttaches(id);
  if (owned->instance) Pool(*owned->group, std::move(owned->instance));
  Recycle(std::move(owned));
}

// Takes the record out of the map and gives it to the caller. The id has to be present, as an
// empty node has nothing to hand out. Since the record is gone before Unlist runs, its slot
// already counts as stale.
std::unique_ptr<EntityComponent::Record> EntityComponent::Extract(int entityId) {
  RecordMap::node_type node = entities_.extract(entityId);
  std::unique_ptr<Record> owned = std::move(node.mapped());
  // The emptied node is kept for Insert, except during teardown.
  if (alive_ && !shuttingDown_) spareNodes_.push_back(std::move(node));
  if (owned->state == State::Loading) {
    Unlist(loadingOrder_, loadingStale_, State::Loading);
    --owned->group->loadingCount_;
  } else {
    Unlist(shownOrder_, shownStale_, State::Shown);
    --owned->group->shownCount_;
    --shownTotal_;
  }
  return owned;
}

// Drops an entity whose objects were destroyed from outside. Its links are undone with the usual
// detach hooks, but there is no OnHide and no hide event, since there may be no logic left to
// call.
void EntityComponent::Forget(int entityId) {
  Record* record = Find(entityId);
  if (record == nullptr) return;
  Log::Warning(
      "Entity {0} ('{1}') lost its instance or logic, destroyed outside the entity "
      "service; it is forgotten.",
      entityId, record->assetName);
  const std::uint64_t serial = record->serial;
  for (Record* r = Current(entityId, serial); r != nullptr && !r->children.empty();
       r = Current(entityId, serial)) {
    Detach(r->children.front(), {});
  }
  if (Record* r = Current(entityId, serial); r != nullptr && r->parentId) Detach(entityId, {});
  if (Current(entityId, serial) == nullptr) return;
  Remove(entityId);
}

// Takes an entity out without OnHide and destroys its instance instead of pooling it. Used by
// Forget and by the teardown.
void EntityComponent::Remove(int entityId) {
  std::unique_ptr<Record> owned = Extract(entityId);
  DropQueuedAttaches(entityId);
  if (EntityLogic* logic = owned->Logic()) logic->available_ = false;
  if (owned->instance) DestroyInstance(std::move(owned->instance));
}

// ---- attach ---------------------------------------------------------------------------------

bool EntityComponent::AttachEntity(int childEntityId, int parentEntityId,
                                   std::string_view parentTransformPath, std::any userData) {
  const Record* child = Find(childEntityId);
  const Record* parent = Find(parentEntityId);
  const char* why = nullptr;
  if (child == nullptr) {
    why = "the child is not shown or loading";
  } else if (parent == nullptr) {
    why = "the parent is not shown or loading";
  } else if (childEntityId == parentEntityId) {
    why = "an entity cannot be attached to itself";
  }
  if (why != nullptr) {
    Log::Warning("Attach entity {0} to entity {1} refused: {2}.", childEntityId, parentEntityId,
                 why);
    return false;
  }
  // An attach replaces any earlier one of the same child that is still waiting.
  std::erase_if(queuedAttaches_, [&](const QueuedAttach& q) { return q.childId == childEntityId; });
  // Waits until both are shown; ShowInstance then runs it. The true returned here means accepted:
  // Attach can still refuse the request later, and then just a warning in the log tells.
  if (child->state == State::Loading || parent->state == State::Loading) {
    queuedAttaches_.push_back(
        {childEntityId, parentEntityId, std::string(parentTransformPath), std::move(userData)});
    return true;
  }
  return Attach(childEntityId, parentEntityId, parentTransformPath, userData);
}

// Both ids must belong to shown entities, as the lookups below are not checked for null;
// AttachEntity and RunQueuedAttaches see to that.
bool EntityComponent::Attach(int childId, int parentId, std::string_view path,
                             const std::any& userData) {
  const auto refuse = [&](const std::string& why) {
    Log::Warning("Attach entity {0} to entity {1} refused: {2}.", childId, parentId, why);
    return false;
  };
  Record* child = Find(childId);
  Record* parent = Find(parentId);
  if (child->hiding || parent->hiding) return refuse("an entity being hidden cannot be attached");
  // Walks from the new parent up to its root. With 1 attached to 2 and 2 to 3, attaching 3 to 1
  // visits 1, 2 and 3 and is refused at 3. Because of this check the links form no ring, so the
  // walk ends.
  for (std::optional<int> at = parentId; at; at = Find(*at)->parentId) {
    if (*at == childId) return refuse("the parent is the child or one of its descendants");
  }
  EntityLogic* childLogic = child->Logic();
  EntityLogic* parentLogic = parent->Logic();
  if (childLogic == nullptr || parentLogic == nullptr) return refuse("a logic is destroyed");
  // An empty path means the parent's own transform. A function, because the search has to be
  // repeated after hooks that may have destroyed the target.
  const auto findTarget = [&]() -> engine::Transform* {
    engine::Transform& root = parentLogic->GetTransform();
    return path.empty() ? &root : root.Find(path);
  };
  // Tested before the old link is cut, so a wrong path leaves the child with its present parent.
  if (findTarget() == nullptr) {
    return refuse("entity " + std::to_string(parentId) + " has no child transform '" +
                  std::string(path) + "'");
  }
  // Noted before Detach runs hooks, so that an entity hidden and shown again under the same id is
  // not taken for this one.
  const std::uint64_t childSerial = child->serial;
  const std::uint64_t parentSerial = parent->serial;
  if (child->parentId) {
    Detach(childId, userData);
    if (!IsLive(childId, childSerial) || !IsLive(parentId, parentSerial)) {
      return refuse("an entity was hidden while the child was detached from its parent");
    }
    child = Find(childId);
    parent = Find(parentId);
    childLogic = child->Logic();
    parentLogic = parent->Logic();
    if (childLogic == nullptr || parentLogic == nullptr || findTarget() == nullptr) {
      return refuse("the parent's transform went while the child was detached");
    }
  }
  engine::Transform* target = findTarget();
  // Both sides are linked before the hooks run, so these already see the child below its parent.
  child->parentId = parentId;
  parent->children.push_back(childId);

  const LifeRef childLife = childLogic->Life();
  const LifeRef parentLife = parentLogic->Life();
  const LifeRef targetLife = target->Life();
  // If this hook fails, the link stays and the attach still counts as done.
  if (auto thrown = GuardHook([&] { childLogic->OnAttachTo(*parentLogic, *target, userData); })) {
    ReportHookError("OnAttachTo", childId, *thrown);
  }
  // OnAttachTo may destroy any of the three, and OnAttached is handed references to the child's
  // logic and the target.
  if (childLife.Alive() && parentLife.Alive() && targetLife.Alive()) {
    if (auto thrown = GuardHook([&] { parentLogic->OnAttached(*childLogic, *target, userData); })) {
      ReportHookError("OnAttached", parentId, *thrown);
    }
  }
  return true;
}

bool EntityComponent::DetachEntity(int childEntityId, std::any userData) {
  // Also withdraws an attach that is still waiting. The result is true if either a waiting attach
  // or a real link was removed.
  const bool dropped = std::erase_if(queuedAttaches_, [&](const QueuedAttach& q) {
                         return q.childId == childEntityId;
                       }) != 0;
  const Record* child = Find(childEntityId);
  if (child == nullptr || child->state != State::Shown || !child->parentId) return dropped;
  Detach(childEntityId, userData);
  return true;
}

void EntityComponent::Detach(int childId, const std::any& userData) {
  Record* child = Find(childId);
  if (child == nullptr || !child->parentId) return;
  const int parentId = *child->parentId;
  Record* parent = Find(parentId);
  // The link is cut on both sides before any hook. Hide, FailShow and Forget detach the first
  // child until none is left, so the list has to shrink even when a hook throws.
  child->parentId.reset();
  if (parent != nullptr) RemoveId(parent->children, childId);

  EntityLogic* childLogic = child->Logic();
  EntityLogic* parentLogic = parent != nullptr ? parent->Logic() : nullptr;
  // Taken before OnDetachFrom, which may destroy either logic; OnDetached is then left out.
  const LifeRef childLife = childLogic ? childLogic->Life() : LifeRef();
  const LifeRef parentLife = parentLogic ? parentLogic->Life() : LifeRef();
  if (childLogic != nullptr && parentLogic != nullptr) {
    if (auto thrown = GuardHook([&] { childLogic->OnDetachFrom(*parentLogic, userData); })) {
      ReportHookError("OnDetachFrom", childId, *thrown);
    }
  } else if (childLogic != nullptr) {
    // The parent's logic is gone; the child still goes home.
    if (engine::GameObject* home = child->group->InstanceRoot()) {
      childLogic->GetTransform().SetParent(&home->GetTransform(), true);
    }
  }
  if (childLife.Alive() && parentLife.Alive()) {
    if (auto thrown = GuardHook([&] { parentLogic->OnDetached(*childLogic, userData); })) {
      ReportHookError("OnDetached", parentId, *thrown);
    }
  }
}

void EntityComponent::RunQueuedAttaches(int entityId) {
  for (std::size_t i = 0; i < queuedAttaches_.size();) {
    const QueuedAttach& q = queuedAttaches_[i];
    const Record* child = Find(q.childId);
    const Record* parent = Find(q.parentId);
    // An attach has to name this entity and have both ends shown. If the other end is still
    // loading, it stays in the queue until that one's own show comes here.
    if ((q.childId != entityId && q.parentId != entityId) || child == nullptr ||
        parent == nullptr || child->state != State::Shown || parent->state != State::Shown) {
      ++i;
      continue;
    }
    // Moved out and erased before the call: the hooks in Attach may change the queue, which would
    // leave `q` dangling or run the same attach twice.
    QueuedAttach taken = std::move(queuedAttaches_[i]);
    queuedAttaches_.erase(queuedAttaches_.begin() + static_cast<std::ptrdiff_t>(i));
    Attach(taken.childId, taken.parentId, taken.path, taken.userData);
    i = 0;  // the hooks may have changed the queue; what was done is gone from it
  }
}

void EntityComponent::DropQueuedAttaches(int entityId) {
  std::erase_if(queuedAttaches_, [&](const QueuedAttach& q) {
    return q.childId == entityId || q.parentId == entityId;
  });
}

// ---- pools ----------------------------------------------------------------------------------

void EntityComponent::Pool(EntityGroup& group, std::unique_ptr<detail::EntityInstance> instance) {
  // An instance with a dead root is of no use to a later show, and during teardown nothing is
  // pooled. DestroyInstance still releases its use of the prefab.
  if (!instance->RootAlive() || shuttingDown_) {
    DestroyInstance(std::move(instance));
    return;
  }
  EnsureGroupObjects(group);
  instance->root->SetActive(false);
  instance->root->GetTransform().SetParent(&group.PoolRoot()->GetTransform(), false);
  // Stamped at each return and appended at the end, so the pool runs from the oldest to the
  // newest. TrimPool drops from the front and TakePooled searches from the back.
  instance->lastUse = GetEngine().GetTime().UnscaledTime();
  group.pool_.push_back(std::move(instance));
  // Only a full pool needs the trim (dead instances first, then the oldest): scanning the pool
  // at every hide made hiding many entities quadratic.
  if (group.pool_.size() > static_cast<std::size_t>(group.InstanceCapacity())) {
    TrimPool(group, false);
  }
}

// Drops instances with dead roots, with `releaseExpired` also those unused for too long, and then
// the oldest ones until the capacity is kept.
void EntityComponent::TrimPool(EntityGroup& group, bool releaseExpired) {
  const double now = GetEngine().GetTime().UnscaledTime();
  auto& pool = group.pool_;
  // Taken out of the pool before destruction, so that hooks of a dying instance see a
  // consistent pool.
  const auto drop = [&](std::size_t i) {
    std::unique_ptr<detail::EntityInstance> instance = std::move(pool[i]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
    DestroyInstance(std::move(instance));
  };
  for (std::size_t i = 0; i < pool.size();) {
    // With an expire time of 60, an instance last used at 100 s goes at the first due release from
    // 160 s on.
    const bool expired = releaseExpired && now - pool[i]->lastUse >= group.InstanceExpireTime();
    if (!pool[i]->RootAlive() || expired) {
      // The index stays, because the erase moves the next instance into this place.
      drop(i);
    } else {
      ++i;
    }
  }
  while (pool.size() > static_cast<std::size_t>(group.InstanceCapacity())) drop(0);
}

void EntityComponent::DestroyInstance(std::unique_ptr<detail::EntityInstance> instance) {
  // The object goes before its use of the prefab is released, so the prefab is not let go under a
  // living instance. The release also happens when the root is already dead, or the prefab's uses
  // would not balance.
  if (instance->RootAlive()) engine::Object::DestroyImmediate(instance->root);
  prefabs_.ReleaseInstance(instance->assetName);
}

// ---- frame and teardown ---------------------------------------------------------------------

void EntityComponent::Update() {
  if (!alive_) return;
  const engine::Time& time = GetEngine().GetTime();
  const float elapse = time.DeltaTime();
  const float realElapse = time.UnscaledDeltaTime();
  // A copy, stale entries and all: hooks may show and hide, and a hide may compact the list.
  const std::vector<Slot> shown = shownOrder_;
  for (const auto& [id, serial] : shown) {
    // Passes over entities that an earlier OnUpdate in this frame has hidden. One shown by a hook
    // is not in the copy and gets its first update in the next frame.
    Record* record = Current(id, serial);
    if (record == nullptr || record->state != State::Shown || record->hiding) continue;
    EntityLogic* logic = record->Logic();
    // Objects destroyed elsewhere are noticed here, by asking each frame.
    if (logic == nullptr || !record->instance->RootAlive()) {
      Forget(id);
      continue;
    }
    if (auto thrown = GuardHook([&] { logic->OnUpdate(elapse, realElapse); })) {
      ReportHookError("OnUpdate", id, *thrown);
    }
  }
  // Walks by index, because hooks of an instance destroyed by the trim may add a group, which
  // would invalidate iterators. The reference to the group stays good, as groups are held by
  // pointer.
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    EntityGroup& group = *groups_[i];
    // Counts unscaled time, so releases go on while the game's time scale is 0.
    group.sinceRelease_ += realElapse;
    const bool due = group.sinceRelease_ >= group.InstanceAutoReleaseInterval();
    if (due) group.sinceRelease_ = 0.0;
    // Runs each frame even when no release is due, to drop dead instances and whatever exceeds the
    // capacity.
    TrimPool(group, due);
  }
}

// Quitting runs the whole teardown at once; a later OnServiceDestroy returns at its `alive_`
// check.
void EntityComponent::OnApplicationQuit() { OnServiceDestroy(); }

void EntityComponent::OnServiceDestroy() {
  if (!alive_) return;
  // Set first: from here new shows and groups are refused, Fail fires no events, and Pool destroys
  // what it is given.
  shuttingDown_ = true;
  // Cancelled before the shown entities are hidden, so the hide hooks no longer meet loading ones.
  HideAllLoadingEntities();
  queuedAttaches_.clear();
  openBatch_.reset();
  // Repeats until a pass finds no shown entity, since hooks may change the list while the copy is
  // walked.
  for (bool more = true; more;) {
    more = false;
    const std::vector<Slot> shown = shownOrder_;
    for (const Slot& slot : shown) {
      Record* record = Current(slot.entityId, slot.serial);
      if (record == nullptr || record->state != State::Shown) continue;
      more = true;
      // An entity already being hidden, as when a hide hook starts the teardown, cannot be hidden
      // again; it is removed without further hooks so that the loop ends.
      if (record->hiding || !Hide(*record, true, {})) {
        if (Current(slot.entityId, slot.serial) != nullptr) Remove(slot.entityId);
      }
    }
  }
  while (!entities_.empty()) Remove(entities_.begin()->first);
  for (const auto& group : groups_) {
    while (!group->pool_.empty()) {
      // Out of the pool before it is destroyed, so hooks of the dying instance do not find it
      // there.
      std::unique_ptr<detail::EntityInstance> instance = std::move(group->pool_.back());
      group->pool_.pop_back();
      DestroyInstance(std::move(instance));
    }
  }
  spareRecords_.clear();
  spareNodes_.clear();
  // Comes after the shown and pooled instances were destroyed, because each of those releases its
  // use through `prefabs_`.
  prefabs_.Clear();
  if (instancesRootLife_.Alive()) engine::Object::DestroyImmediate(instancesRoot_);
  instancesRoot_ = nullptr;
  instancesRootLife_ = LifeRef();
  lastGroup_ = nullptr;
  // The groups go after the records, which point to them without owning them.
  groups_.clear();
  queue_.reset();
  // Last of all. From here Update does nothing, and a load that ends late gives its asset straight
  // back.
  alive_ = false;
}

}  // namespace ruvo::framework
