/*
 * Opens, stacks, updates, closes and pools UI forms, each tracked by a Record under its serial id.
 * OpenUIForm either reserves a pooled instance, delivered through the main-thread queue, or loads
 * the prefab asset; both paths meet in OpenInstance, which runs the opening hooks. A group's
 * forms_ lists ids from the top down, and Refresh turns changes of that list into depth, cover and
 * pause hooks. Hooks are user code that may close forms or destroy objects, so the code after a
 * hook checks the form again by id or life token.
 */
#include "framework/ui/ui_component.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/pool/reference_pool.h"
#include "framework/resource/resource_component.h"
#include "framework/service/hook_guard.h"
#include "framework/service/service_list.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/ui/ui_events.h"

namespace ruvo::framework {

// One instantiated form prefab, owned by the opening it serves or by the pool.
struct UIComponent::Instance {
  std::string assetName;
  engine::GameObject* root = nullptr;
  // Guards the raw pointer above it: root may be read only while this token is alive, because
  // other code can destroy the object.
  LifeRef rootLife;
  UIFormLogic* logic = nullptr;
  // Kept apart from rootLife, as the logic component can be gone while its root object still
  // lives.
  LifeRef logicLife;
  double lastUse = 0.0;  // unscaled time it entered the pool

  bool RootAlive() const { return rootLife.Alive(); }
  UIFormLogic* Logic() const { return logicLife.Alive() ? logic : nullptr; }
};

// One opening, from request to close. forms_ owns it until Extract hands it over, so a Record
// pointer can dangle after any hook; keep the serial id and call Find again.
struct UIComponent::Record {
  int serial = 0;
  State state = State::Loading;
  std::string assetName;
  UIGroup* group = nullptr;  // groups live as long as the records
  int priority = 0;
  bool pauseCovered = false;
  std::any userData;
  double requestedAt = 0.0;  // unscaled time of the request
  // Loading: a reserved pooled instance, or null while the asset loads. Open: the instance.
  std::unique_ptr<Instance> instance;
  bool fresh = false;  // the instance was built for this opening: OnInit is due
  // Set before the closing hooks run. IsLive is false from then on, and a second close from inside
  // one of those hooks is refused.
  bool closing = false;

  UIFormLogic* Logic() const { return instance ? instance->Logic() : nullptr; }
};

namespace {

void ReportHookError(const char* hook, int serialId, const std::string& message) {
  Log::Error("UI form {0}: {1} failed: {2}", serialId, hook, message);
}

// Keeps the order of the remaining ids, which carries meaning in the stack and in openOrder_. A
// missing id is no error: Extract tries several lists, though a form is not in all of them.
bool RemoveId(std::vector<int>& ids, int id) {
  const auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return false;
  ids.erase(it);
  return true;
}

}  // namespace

// Constructor and destructor are defined here, below Instance and Record, because destroying a
// unique_ptr to either needs the complete type.
UIComponent::UIComponent() = default;

UIComponent::~UIComponent() = default;

// ---- set-up ---------------------------------------------------------------------------------

engine::GameObject* UIComponent::InstanceRoot() const {
  return instanceRootLife_.Alive() ? instanceRoot_ : nullptr;
}

// A root handed in stays the caller's, so teardown leaves it alone. Passing null makes
// EnsureInstanceRoot create an owned one when it is next needed.
void UIComponent::SetInstanceRoot(engine::GameObject* root) {
  instanceRoot_ = root;
  instanceRootLife_ = root ? root->Life() : LifeRef();
  ownsInstanceRoot_ = false;
}

void UIComponent::SetInstanceAutoReleaseInterval(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    throw ArgumentOutOfRangeError(
        "The UI form instance auto-release interval must be a finite number of seconds >= 0.");
  }
  autoReleaseInterval_ = seconds;
}

void UIComponent::SetInstanceCapacity(int capacity) {
  if (capacity < 0) throw ArgumentOutOfRangeError("The UI form instance capacity must be >= 0.");
  capacity_ = capacity;
  // Applies a lower capacity at once. Expired instances are left for the timed sweep in Update.
  TrimPool(false);
}

void UIComponent::SetInstanceExpireTime(float seconds) {
  // Infinity is accepted here, unlike for the interval: idle time never reaches it, so instances
  // then leave the pool only by reuse, capacity, destruction or teardown.
  if (std::isnan(seconds) || seconds < 0.0f) {
    throw ArgumentOutOfRangeError(
        "The UI form instance expire time must be a number of seconds >= 0.");
  }
  expireTime_ = seconds;
}

engine::GameObject& UIComponent::EnsureInstanceRoot() {
  // Also true when the root was destroyed by other code; the replacement is owned here and goes at
  // teardown.
  if (!instanceRootLife_.Alive()) {
    instanceRoot_ = &GetEngine().GetScene().CreateGameObject("UI Form Instances");
    instanceRootLife_ = instanceRoot_->Life();
    ownsInstanceRoot_ = true;
  }
  return *instanceRoot_;
}

engine::GameObject& UIComponent::PoolRoot() {
  if (!poolRootLife_.Alive()) {
    // Inactive, so that instances built or kept here run no component hooks.
    poolRoot_ = &GetEngine().GetScene().CreateGameObject("UI Form Pool", &EnsureInstanceRoot());
    poolRoot_->SetActive(false);
    poolRootLife_ = poolRoot_->Life();
  }
  return *poolRoot_;
}

// ---- groups ---------------------------------------------------------------------------------

bool UIComponent::HasUIGroup(std::string_view uiGroupName) const {
  return GetUIGroup(uiGroupName) != nullptr;
}

UIGroup* UIComponent::GetUIGroup(std::string_view uiGroupName) const {
  for (const auto& group : groups_) {
    // AddUIGroup refuses a taken name, so the first match is the only one.
    if (group->Name() == uiGroupName) return group.get();
  }
  return nullptr;
}

std::vector<UIGroup*> UIComponent::GetAllUIGroups() const {
  std::vector<UIGroup*> out;
  out.reserve(groups_.size());
  for (const auto& group : groups_) out.push_back(group.get());
  return out;
}

bool UIComponent::AddUIGroup(std::string_view uiGroupName, int uiGroupDepth) {
  const std::string name(uiGroupName);
  const char* why = nullptr;
  if (!alive_ || shuttingDown_) {
    why = "the UI-form manager is shut down";
  } else if (name.empty()) {
    why = "the name is empty";
  } else if (HasUIGroup(name)) {
    why = "the name is taken";
  }
  if (why != nullptr) {
    Log::Warning("Add UI group '{0}' refused: {1}.", name, why);
    return false;
  }
  auto group = std::unique_ptr<UIGroup>(new UIGroup(*this, name, uiGroupDepth));
  // The group joins groups_ only once its object and helper exist, so a refused call leaves no
  // half-made group behind.
  if (!EnsureGroupObject(*group)) return false;
  groups_.push_back(std::move(group));
  ApplyDepth(*groups_.back());
  return true;
}

// Does nothing while both object and helper live. OpenInstance calls it as well, so a group whose
// object or helper was destroyed from outside gets a new one at the next opening.
bool UIComponent::EnsureGroupObject(UIGroup& group) {
  if (group.GroupObject() != nullptr && group.Helper() != nullptr) return true;
  engine::Scene& scene = GetEngine().GetScene();
  if (group.GroupObject() == nullptr) {
    group.object_ = &scene.CreateGameObject(group.Name(), &EnsureInstanceRoot());
    group.objectLife_ = group.object_->Life();
  }
  engine::GameObject& object = *group.object_;
  UIGroupHelperBase* helper = nullptr;
  // GuardHook yields the message of whatever the callable threw, or nothing when it returned
  // normally.
  std::optional<std::string> error = GuardHook([&] {
    helper = helperFactory_ ? helperFactory_(object) : object.AddComponent<DefaultUIGroupHelper>();
  });
  if (!error &&
      (helper == nullptr || !helper->HasGameObject() || &helper->GetGameObject() != &object)) {
    // Covers a null helper, one without an object and one placed on some other object, whose life
    // would not follow the group's.
    error = "the helper factory added no helper to the group's object";
  }
  if (error) {
    Log::Warning("Add UI group '{0}' refused: {1}.", group.Name(), *error);
    engine::Object::DestroyImmediate(&object);
    // Cleared along with the object, so that a later call builds both object and helper from the
    // start.
    group.object_ = nullptr;
    group.objectLife_ = LifeRef();
    return false;
  }
  group.helper_ = helper;
  group.helperLife_ = helper->Life();
  return true;
}

void UIComponent::ApplyDepth(UIGroup& group) {
  if (UIGroupHelperBase* helper = group.Helper()) {
    if (auto thrown = GuardHook([&] { helper->SetDepth(group.Depth()); })) {
      // A failing helper loses only this depth change; the group stays registered.
      Log::Error("UI group '{0}': SetDepth of its helper failed: {1}", group.Name(), *thrown);
    }
  }
}

// ---- queries --------------------------------------------------------------------------------

UIComponent::Record* UIComponent::Find(int serialId) const {
  const auto it = forms_.find(serialId);
  return it == forms_.end() ? nullptr : it->second.get();
}

// Loading forms and forms inside their closing hooks are not live, so the public lookups,
// refreshes and updates pass over them.
bool UIComponent::IsLive(int serialId) const {
  const Record* record = Find(serialId);
  return record != nullptr && record->state == State::Open && !record->closing;
}

bool UIComponent::HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }

bool UIComponent::HasUIForm(const std::string& uiFormAssetName) const {
  return GetUIForm(uiFormAssetName) != nullptr;
}

UIFormLogic* UIComponent::GetUIForm(int serialId) const {
  // Can be null for a live form too, when its logic was destroyed from outside and Update has not
  // yet forgotten it.
  return IsLive(serialId) ? Find(serialId)->Logic() : nullptr;
}

UIFormLogic* UIComponent::GetUIForm(const std::string& uiFormAssetName) const {
  // Searched from the back, so among several open forms of one asset the latest opened wins.
  // Refocusing changes the group's stack but not this order.
  for (auto it = openOrder_.rbegin(); it != openOrder_.rend(); ++it) {
    UIFormLogic* logic = GetUIForm(*it);
    if (logic != nullptr && Find(*it)->assetName == uiFormAssetName) return logic;
  }
  return nullptr;
}

std::vector<UIFormLogic*> UIComponent::GetUIForms(const std::string& uiFormAssetName) const {
  std::vector<UIFormLogic*> out;
  for (int serial : openOrder_) {
    UIFormLogic* logic = GetUIForm(serial);
    if (logic != nullptr && Find(serial)->assetName == uiFormAssetName) out.push_back(logic);
  }
  return out;
}

std::vector<UIFormLogic*> UIComponent::GetAllLoadedUIForms() const {
  std::vector<UIFormLogic*> out;
  for (int serial : openOrder_) {
    if (UIFormLogic* logic = GetUIForm(serial)) out.push_back(logic);
  }
  return out;
}

std::vector<int> UIComponent::GetAllLoadingUIFormSerialIds() const { return loadingOrder_; }

bool UIComponent::IsLoadingUIForm(int serialId) const {
  const Record* record = Find(serialId);
  return record != nullptr && record->state == State::Loading;
}

bool UIComponent::IsLoadingUIForm(const std::string& uiFormAssetName) const {
  for (int serial : loadingOrder_) {
    // Find cannot give null here: an id enters loadingOrder_ right after its record enters forms_,
    // and Extract removes both.
    if (Find(serial)->assetName == uiFormAssetName) return true;
  }
  return false;
}

bool UIComponent::IsValidUIForm(const UIFormLogic* uiForm) const {
  if (uiForm == nullptr || uiForm->Service() != this) return false;
  // A pooled logic may still carry the id of its last opening, so the id has to lead back to this
  // very logic. The pointer is read above, so it must be null or point at a living object.
  return GetUIForm(uiForm->SerialId()) == uiForm;
}

// ---- services used --------------------------------------------------------------------------

const std::shared_ptr<MainThreadQueue>& UIComponent::RequireQueue() {
  return MainThreadQueueComponent::Require(
      queue_, "The UI-form manager needs the main-thread queue service to deliver its forms.");
}

// Takes args over from the caller. Without an event service, or during shutdown, they go back to
// the ReferencePool instead of leaking.
void UIComponent::Fire(GameEventArgs* args) {
  auto* events = shuttingDown_ ? nullptr : events_.Get();
  if (events != nullptr) {
    events->Fire(EventSender(this), args);
  } else {
    ReferencePool::Release(args);
  }
}

// ---- open -----------------------------------------------------------------------------------

int UIComponent::OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName,
                            int priority, bool pauseCoveredUIForm, std::any userData) {
  // A shut-down manager and a missing queue service throw. The refusals further down still return
  // a serial id and report through Fail, so a returned id does not mean that the form will open.
  if (!alive_ || shuttingDown_) {
    throw InvalidOperationError("Open UI form '" + uiFormAssetName +
                                "' refused: the UI-form manager is shut down.");
  }
  // Asked for even when the asset has to be loaded, so a missing service shows at the first
  // opening and not only once a pooled instance is reused.
  const std::shared_ptr<MainThreadQueue> queue = RequireQueue();
  // Ids only count up, so a late callback for a closed form finds no record rather than a newer
  // form's.
  const int serial = nextSerialId_++;
  // Moves userData away, so it is usable only until the record takes userData over; from then on
  // failures go through FailOpen.
  const auto fail = [&](const std::string& why) {
    Fail(serial, uiFormAssetName, uiGroupName, pauseCoveredUIForm, why, std::move(userData), false);
    return serial;
  };
  UIGroup* group = GetUIGroup(uiGroupName);
  if (group == nullptr) return fail("the UI group '" + uiGroupName + "' does not exist");
  if (uiFormAssetName.empty()) return fail("the asset name is empty");

  auto record = std::make_unique<Record>();
  record->serial = serial;
  record->assetName = uiFormAssetName;
  record->group = group;
  record->priority = priority;
  record->pauseCovered = pauseCoveredUIForm;
  record->requestedAt = GetEngine().GetTime().UnscaledTime();

  record->instance = TakePooled(uiFormAssetName);
  if (record->instance) {
    // Delivered by the queue like a load, so the form lands when and in the order a load would.
    const MainThreadQueue::Work work = queue->BeginWork(
        "open UI form " + std::to_string(serial) + " '" + uiFormAssetName + "'", priority);
    // The callback can outlive this component, so the raw self may be touched only after life has
    // proved alive.
    const bool posted = queue->Complete(work, [life = Life(), self = this, serial] {
      if (life.Alive()) self->DeliverPooled(serial);
    });
    if (!posted) {
      // The record is not in forms_ yet, so returning the instance to the pool is all there is to
      // undo.
      Pool(std::move(record->instance));
      return fail("the main-thread queue is shut down");
    }
    record->userData = std::move(userData);
    // Adding the record after Complete is early enough: Complete only queues the callback, which
    // runs in a later drain on the main thread.
    forms_.emplace(serial, std::move(record));
    loadingOrder_.push_back(serial);
    return serial;
  }

  ResourceComponent* resource = prefabs_.Resource();
  if (resource == nullptr) return fail("there is no resource manager to load the asset");
  record->userData = std::move(userData);
  // Added before LoadAsset is called, so that a callback finds its record however early it comes.
  forms_.emplace(serial, std::move(record));
  loadingOrder_.push_back(serial);

  // The serial id travels with the load as its user data and comes back to both callbacks as
  // ticket.
  LoadAssetCallbacks callbacks{
      [life = Life(), self = this, resource](const std::string& /*name*/, const AssetHandle& asset,
                                             float duration, const std::any& ticket) {
        // A manager gone meanwhile takes nothing: the use goes straight back.
        if (!life.Alive() || !self->alive_) {
          resource->UnloadAsset(asset);
          return;
        }
        self->OnAssetLoaded(asset, std::any_cast<int>(ticket), duration);
      },
      [life = Life(), self = this](const std::string& name, LoadResourceStatus status,
                                   const std::string& message, const std::any& ticket) {
        if (!life.Alive() || !self->alive_) return;
        self->OnAssetFailed(name, status, message, std::any_cast<int>(ticket));
      }};
  if (auto error = GuardHook(
          [&] { resource->LoadAsset(uiFormAssetName, priority, std::move(callbacks), serial); })) {
    // Harmless if a callback has already failed this form, since FailOpen ignores an id without a
    // record.
    FailOpen(serial, "cannot load the asset '" + uiFormAssetName + "': " + *error, false);
  }
  return serial;
}

std::unique_ptr<UIComponent::Instance> UIComponent::TakePooled(const std::string& assetName) {
  TrimPool(false);  // drops instances destroyed elsewhere
  // Starts at the newest end, so the instance pooled last is reused first and the older ones are
  // left to expire.
  for (auto it = pool_.rbegin(); it != pool_.rend(); ++it) {
    if ((*it)->assetName != assetName || (*it)->Logic() == nullptr) continue;
    auto taken = std::move(*it);
    // base() points one past the element a reverse iterator names. For a match at index 1 of
    // three, it.base() is index 2 and next(it).base() is index 1, the emptied slot to erase.
    pool_.erase(std::next(it).base());
    return taken;
  }
  return nullptr;
}

void UIComponent::DeliverPooled(int serialId) {
  Record* record = Find(serialId);
  // The form may have been closed between request and delivery; Drop has then put the instance
  // back into the pool.
  if (!alive_ || record == nullptr || record->state != State::Loading) return;
  // The reserved instance waited under the pool object since the request, where other code could
  // have destroyed it.
  if (!record->instance || !record->instance->RootAlive() || record->Logic() == nullptr) {
    FailOpen(serialId, "its pooled instance was destroyed", false);
    return;
  }
  const double now = GetEngine().GetTime().UnscaledTime();
  // The reported duration is the wait since the request: asked for at 12.0 s and delivered at 12.5
  // s gives 0.5.
  OpenInstance(serialId, static_cast<float>(now - record->requestedAt));
}

void UIComponent::OnAssetLoaded(const AssetHandle& asset, int serialId, float duration) {
  const Record* record = Find(serialId);
  if (record == nullptr || record->state != State::Loading) {
    prefabs_.GiveBack(asset);  // the form was closed while it loaded: dropped
    return;
  }
  const std::string name = asset->name;
  if (auto error = GuardHook([&] { prefabs_.Take(asset); })) {
    FailOpen(serialId, "the asset '" + name + "' is not a valid prefab: " + *error, false);
    return;
  }

  std::unique_ptr<Instance> instance;
  std::optional<std::string> error = GuardHook([&] { instance = Instantiate(name); });
  // Stays null when Instantiate threw, in which case error holds the reason.
  if (!instance) {
    prefabs_.ReleaseIfUnused(name);
    FailOpen(serialId,
             "the asset '" + name + "' cannot be instantiated: " + error.value_or("no root"),
             false);
    return;
  }
  UIFormLogic* logic = instance->root->GetComponent<UIFormLogic>();
  if (logic == nullptr) {
    // Pooling it would be useless, as TakePooled passes over instances without a logic and
    // TrimPool drops them.
    DestroyInstance(std::move(instance));
    FailOpen(serialId, "the prefab of '" + name + "' has no UIFormLogic on its root", false);
    return;
  }
  instance->logic = logic;
  instance->logicLife = logic->Life();
  Record* pending = Find(serialId);
  pending->instance = std::move(instance);
  // Makes OpenInstance call OnInit. A reused instance had that call in its first opening and gets
  // only OnOpen.
  pending->fresh = true;
  OpenInstance(serialId, duration);
}

void UIComponent::OnAssetFailed(const std::string& assetName, LoadResourceStatus status,
                                const std::string& message, int serialId) {
  const Record* record = Find(serialId);
  // A form closed while it loaded has no record left, so its failed load is neither logged nor
  // announced here.
  if (record == nullptr || record->state != State::Loading) return;
  FailOpen(serialId,
           "cannot load the asset '" + assetName + "' (" +
               std::string(LoadResourceStatusName(status)) + "): " + message,
           false);
}

std::unique_ptr<UIComponent::Instance> UIComponent::Instantiate(const std::string& assetName) {
  // Built below the pool holder, so no component of it wakes before the opening.
  engine::GameObject& root = prefabs_.Instantiate(assetName, GetEngine().GetScene(), &PoolRoot());
  auto instance = std::make_unique<Instance>();
  instance->assetName = assetName;
  instance->root = &root;
  instance->rootLife = root.Life();
  return instance;
}

// The record must be Loading and hold an instance whose root and logic are alive. Each hook below
// may close the form, so an IsLive check follows it, and a form closed on the way gets no success
// event. The record and instance pointers must not be used after the first hook.
void UIComponent::OpenInstance(int serialId, float duration) {
  Record* record = Find(serialId);
  UIGroup& group = *record->group;
  Instance& instance = *record->instance;
  UIFormLogic* logic = instance.Logic();

  // Done before the form is marked open, so a failure here finds it in no stack and FailOpen has
  // nothing to refresh.
  if (auto error = GuardHook([&] {
        if (!EnsureGroupObject(group)) throw InvalidOperationError("the group has no object");
        instance.root->GetTransform().SetParent(&group.GroupObject()->GetTransform(), false);
      })) {
    FailOpen(serialId, "cannot place it in its group: " + *error, false);
    return;
  }

  // The form counts as open before its hooks run, so they may close, refocus or query it.
  record->state = State::Open;
  RemoveId(loadingOrder_, serialId);
  // The id goes to the back of openOrder_, which keeps age, but to the front of the group's
  // forms_, which keeps stacking.
  openOrder_.push_back(serialId);
  group.forms_.insert(group.forms_.begin(), serialId);

  logic->service_ = this;
  logic->serviceLife_ = Life();
  logic->group_ = &group;
  logic->groupLife_ = group.Life();
  logic->serialId_ = serialId;
  logic->assetName_ = record->assetName;
  logic->groupName_ = group.Name();
  logic->pauseCovered_ = record->pauseCovered;
  // No real depth is negative, so the first refresh sees a change and calls OnDepthChanged.
  logic->depthInGroup_ = -1;
  logic->groupDepthSeen_ = group.Depth();
  // Close leaves both flags true on an instance it pools. Without the reset, a reused form would
  // get OnResume and OnReveal as if it had been open all along.
  logic->paused_ = false;
  logic->covered_ = false;
  logic->available_ = true;

  const std::any userData = record->userData;  // the record may go while the hooks run
  if (record->fresh) {
    // Cleared first, because OnInit may close the form and free the record.
    record->fresh = false;
    if (auto thrown = GuardHook([&] { logic->OnInit(userData); })) {
      FailOpen(serialId, "OnInit failed: " + *thrown, true);
      return;
    }
    if (!IsLive(serialId)) return;
  }
  if (auto thrown = GuardHook([&] { logic->OnOpen(userData); })) {
    FailOpen(serialId, "OnOpen failed: " + *thrown, true);
    return;
  }
  if (!IsLive(serialId)) return;
  // Comes after OnOpen, so unless a hook refreshes the group sooner, the form learns its depth and
  // the forms below learn that they are covered only once it has opened.
  Refresh(group);
  if (!IsLive(serialId)) return;
  Fire(OpenUIFormSuccessEventArgs::Create(serialId, GetUIForm(serialId), duration, userData));
}

// Ends a request that already has a record, and does nothing if the record is gone. The form gets
// no OnClose, even after a successful OnInit. hookError marks a failure inside the form's own
// code, which is logged as an error instead of a warning.
void UIComponent::FailOpen(int serialId, const std::string& message, bool hookError) {
  if (Find(serialId) == nullptr) return;
  const bool wasOpen = Find(serialId)->state == State::Open;
  std::unique_ptr<Record> owned = Extract(serialId);
  if (UIFormLogic* logic = owned->Logic()) logic->available_ = false;
  // A half-opened instance is not trusted to the pool.
  if (owned->instance) DestroyInstance(std::move(owned->instance));
  // Only an open form was in the stack, where its removal shifts depths and may reveal the form
  // below.
  if (wasOpen) Refresh(*owned->group);
  Fail(serialId, owned->assetName, owned->group->Name(), owned->pauseCovered, message,
       std::move(owned->userData), hookError);
}

void UIComponent::Fail(int serialId, const std::string& assetName, const std::string& groupName,
                       bool pauseCovered, const std::string& message, std::any userData,
                       bool hookError) {
  // Messages passed on from other services may end their sentence already.
  std::string_view why = message;
  if (!why.empty() && why.back() == '.') why.remove_suffix(1);
  const std::string text = Log::Format("Open UI form {0} ('{1}' in group '{2}') failed: {3}.",
                                       serialId, assetName, groupName, why);
  // The text is passed as an argument so that braces in an asset name or message are not taken for
  // placeholders.
  Log::Write(hookError ? LogLevel::Error : LogLevel::Warning, "{0}", text);
  if (shuttingDown_) return;
  Fire(OpenUIFormFailureEventArgs::Create(serialId, assetName, groupName, pauseCovered, text,
                                          std::move(userData)));
}

// ---- stack ----------------------------------------------------------------------------------

void UIComponent::Refresh(UIGroup& group) {
  // Hooks run by RefreshOnce may open, close or refocus a form of this same group and so come back
  // here. Only a request is left then, because a nested walk would call hooks on forms that the
  // outer walk is still halfway through.
  if (group.refreshing_) {
    group.refreshAgain_ = true;  // the running refresh walks the stack once more
    return;
  }
  group.refreshing_ = true;
  // Each pass only reacts to changes, so a few passes settle any stack that hooks rearrange;
  // the bound keeps hooks that rearrange it at every pass from looping for ever.
  constexpr int kMaxPasses = 16;
  // The first pass counts too: after the 16th, ++pass gives 16 and the loop ends, with
  // refreshAgain_ still set if the stack has not settled.
  int pass = 0;
  do {
    group.refreshAgain_ = false;
    RefreshOnce(group);
  } while (group.refreshAgain_ && ++pass < kMaxPasses);
  if (group.refreshAgain_) {
    Log::Warning("UI group '{0}': its forms kept rearranging it while it was refreshed.",
                 group.Name());
  }
  group.refreshing_ = false;
  group.refreshAgain_ = false;
}

// Walks down the stack with two facts: cover is set once a running form has been passed, pause
// once one with pauseCovered_ has. With A on top, then B with pauseCovered_, then C, all newly
// stacked, A gets neither hook, B gets OnCover, and C gets OnCover and OnPause. The walk uses a
// copy, as hooks may change forms_.
void UIComponent::RefreshOnce(UIGroup& group) {
  const std::vector<int> stack = group.forms_;  // top first
  const int count = static_cast<int>(stack.size());
  // In a paused group even the top form is covered and paused.
  bool pause = group.Pause();
  bool cover = false;
  for (int i = 0; i < count; ++i) {
    const int serial = stack[i];
    // Depth counts up from the bottom: of three forms, indexes 0, 1 and 2 have depths 2, 1 and 0.
    const int depth = count - 1 - i;
    if (!IsLive(serial)) continue;
    UIFormLogic* logic = Find(serial)->Logic();
    if (logic == nullptr) continue;
    const LifeRef life = logic->Life();
    // Runs one hook and tells whether the form can be worked on further. A throw is logged and
    // counts as done. The life token is tested besides IsLive because the logic can be destroyed
    // while its record is still open.
    const auto hook = [&](const char* name, auto&& f) {
      if (!life.Alive() || !IsLive(serial)) return false;
      if (auto thrown = GuardHook(f)) ReportHookError(name, serial, *thrown);
      return life.Alive() && IsLive(serial);
    };
    if (logic->depthInGroup_ != depth || logic->groupDepthSeen_ != group.Depth()) {
      // Read once, so that what is stored below is what the form was told. If the hook changes the
      // group's depth, the next refresh sees the difference and calls again.
      const int groupDepth = group.Depth();
      if (!hook("OnDepthChanged", [&] { logic->OnDepthChanged(groupDepth, depth); })) continue;
      logic->depthInGroup_ = depth;
      logic->groupDepthSeen_ = groupDepth;
    }
    if (pause) {
      if (!logic->covered_) {
        // Flags change before their hook runs, so the hook sees the new state and one that throws
        // is not called again for the same change.
        logic->covered_ = true;
        if (!hook("OnCover", [&] { logic->OnCover(); })) continue;
      }
      if (!logic->paused_) {
        logic->paused_ = true;
        if (!hook("OnPause", [&] { logic->OnPause(); })) continue;
      }
      continue;
    }
    if (logic->paused_) {
      logic->paused_ = false;
      if (!hook("OnResume", [&] { logic->OnResume(); })) continue;
    }
    // Affects only the forms further down; this one keeps running. A form that was closed in
    // OnResume has left the loop body above and pauses nothing.
    if (logic->pauseCovered_) pause = true;
    if (cover) {
      if (!logic->covered_) {
        logic->covered_ = true;
        if (!hook("OnCover", [&] { logic->OnCover(); })) continue;
      }
    } else {
      if (logic->covered_) {
        logic->covered_ = false;
        // If OnReveal closes the form, cover stays false and the next running form down is treated
        // as the uncovered one.
        if (!hook("OnReveal", [&] { logic->OnReveal(); })) continue;
      }
      cover = true;
    }
  }
}

// ---- close and refocus ----------------------------------------------------------------------

bool UIComponent::CloseUIForm(int serialId, std::any userData) {
  Record* record = Find(serialId);
  if (record == nullptr) {
    Log::Warning("Close UI form {0} refused: the form is not open or loading.", serialId);
    return false;
  }
  return Close(*record, shuttingDown_, std::move(userData));
}

bool UIComponent::CloseUIForm(const UIFormLogic* uiForm, std::any userData) {
  if (!IsValidUIForm(uiForm)) {
    Log::Warning("Close UI form refused: the form logic is not an open form of this manager.");
    return false;
  }
  return CloseUIForm(uiForm->SerialId(), std::move(userData));
}

void UIComponent::CloseAllLoadedUIForms(std::any userData) {
  for (const auto& group : groups_) {
    // A copy, since Close edits forms_. Forms opened by hooks meanwhile are not in it and stay
    // open, while those already closed by hooks fail the IsLive test.
    const std::vector<int> stack = group->forms_;
    for (int serial : stack) {
      if (IsLive(serial)) Close(*Find(serial), shuttingDown_, userData);
    }
  }
}

void UIComponent::CloseAllLoadingUIForms() {
  // Copied because Drop takes ids out of loadingOrder_.
  const std::vector<int> loading = loadingOrder_;
  for (int serial : loading) {
    if (Record* record = Find(serial); record != nullptr && record->state == State::Loading) {
      Drop(*record);
    }
  }
}

// Calls OnCover and OnPause if the form is not in that state yet, then OnClose, then OnRecycle,
// and pools the instance. A shutdown close skips OnRecycle, the refresh and the event, and
// destroys the instance. A hook may free the record, so serial, group and logic are copied out
// first.
bool UIComponent::Close(Record& record, bool isShutdown, std::any userData) {
  const int serial = record.serial;
  if (record.state == State::Loading) {
    Drop(record);
    return true;
  }
  if (record.closing) {
    Log::Warning("Close UI form {0} refused: it is being closed already.", serial);
    return false;
  }
  record.closing = true;
  UIGroup& group = *record.group;
  UIFormLogic* logic = record.Logic();
  const LifeRef life = logic ? logic->Life() : LifeRef();
  const auto hook = [&](const char* name, auto&& f) {
    // Without a logic, life is an empty LifeRef, which counts as dead, so the OnClose call below
    // needs no null test.
    if (!life.Alive()) return;
    if (auto thrown = GuardHook(f)) ReportHookError(name, serial, *thrown);
  };
  if (logic != nullptr) {
    logic->available_ = false;
    if (!logic->covered_) {
      logic->covered_ = true;
      hook("OnCover", [&] { logic->OnCover(); });
    }
    if (life.Alive() && !logic->paused_) {
      logic->paused_ = true;
      hook("OnPause", [&] { logic->OnPause(); });
    }
  }
  // Removed before OnClose, so a refresh set off by that hook already gives the remaining forms
  // their new depths.
  RemoveId(group.forms_, serial);
  hook("OnClose", [&] { logic->OnClose(isShutdown, userData); });
  if (Find(serial) == nullptr) return true;  // forgotten by a hook that destroyed its instance

  std::unique_ptr<Record> owned = Extract(serial);
  std::unique_ptr<Instance> instance = std::move(owned->instance);
  if (instance && instance->RootAlive() && !isShutdown) {
    instance->root->SetActive(false);
    if (UIFormLogic* recycled = instance->Logic()) {
      if (auto thrown = GuardHook([&] { recycled->OnRecycle(); })) {
        ReportHookError("OnRecycle", serial, *thrown);
      }
    }
  }
  if (instance) {
    // Tested again because OnRecycle may itself have destroyed the root or the logic.
    if (isShutdown || !instance->RootAlive() || instance->Logic() == nullptr) {
      DestroyInstance(std::move(instance));
    } else {
      Pool(std::move(instance));
    }
  }
  if (!isShutdown) {
    // Runs after the record has left the lists, so hooks and event listeners find the form gone
    // and may open it anew.
    Refresh(group);
    Fire(CloseUIFormCompleteEventArgs::Create(serial, owned->assetName, group.Name(),
                                              std::move(userData)));
  }
  return true;
}

// Ends a form that never opened, with no hooks and no event. A load under way is not cancelled;
// OnAssetLoaded gives the asset back when it finds no record.
void UIComponent::Drop(Record& record) {
  std::unique_ptr<Record> owned = Extract(record.serial);
  if (owned->instance) Pool(std::move(owned->instance));
}

bool UIComponent::RefocusUIForm(const UIFormLogic* uiForm, std::any userData) {
  if (!IsValidUIForm(uiForm)) {
    Log::Warning("Refocus UI form refused: the form logic is not an open form of this manager.");
    return false;
  }
  return RefocusUIForm(uiForm->SerialId(), std::move(userData));
}

bool UIComponent::RefocusUIForm(int serialId, std::any userData) {
  if (!IsLive(serialId)) {
    Log::Warning("Refocus UI form {0} refused: the form is not open.", serialId);
    return false;
  }
  Refocus(*Find(serialId), std::move(userData));
  return true;
}

void UIComponent::Refocus(Record& record, std::any userData) {
  const int serial = record.serial;
  UIGroup& group = *record.group;
  RemoveId(group.forms_, serial);
  group.forms_.insert(group.forms_.begin(), serial);
  // Outside a running refresh this has revealed and resumed the form, if its group is not paused,
  // before OnRefocus is called. A form that was on top already gets OnRefocus too.
  Refresh(group);
  if (!IsLive(serial)) return;
  if (UIFormLogic* logic = Find(serial)->Logic()) {
    if (auto thrown = GuardHook([&] { logic->OnRefocus(userData); })) {
      ReportHookError("OnRefocus", serial, *thrown);
    }
  }
}

// The id must have a record, as the iterator is used untested. The instance is only handed over:
// its destructor leaves the scene object alone, so the caller has to pass it to Pool or
// DestroyInstance.
std::unique_ptr<UIComponent::Record> UIComponent::Extract(int serialId) {
  const auto it = forms_.find(serialId);
  std::unique_ptr<Record> owned = std::move(it->second);
  forms_.erase(it);
  RemoveId(loadingOrder_, serialId);
  RemoveId(openOrder_, serialId);
  RemoveId(owned->group->forms_, serialId);
  return owned;
}

// For an open form whose root or logic was destroyed by other code. No closing hook is called and
// no event is fired, but the refresh lets the forms below move up.
void UIComponent::Forget(int serialId) {
  Record* record = Find(serialId);
  if (record == nullptr) return;
  Log::Warning(
      "UI form {0} ('{1}') lost its instance or logic, destroyed outside the UI-form manager; "
      "it is forgotten.",
      serialId, record->assetName);
  std::unique_ptr<Record> owned = Extract(serialId);
  if (owned->instance) DestroyInstance(std::move(owned->instance));
  Refresh(*owned->group);
}

// ---- pool -----------------------------------------------------------------------------------

void UIComponent::Pool(std::unique_ptr<Instance> instance) {
  if (!instance->RootAlive() || shuttingDown_ || !alive_) {
    DestroyInstance(std::move(instance));
    return;
  }
  instance->root->SetActive(false);
  instance->root->GetTransform().SetParent(&PoolRoot().GetTransform(), false);
  instance->lastUse = GetEngine().GetTime().UnscaledTime();
  // Added at the back with the current time, so pool_ runs from the longest idle to the latest;
  // reuse and trimming rely on that order.
  pool_.push_back(std::move(instance));
  // With a capacity of 0, this destroys the instance just added.
  TrimPool(false);
}

// Removes dead instances, with releaseExpired also those idle too long, and then the longest idle
// until the capacity holds: five instances at capacity 3 lose index 0 twice.
void UIComponent::TrimPool(bool releaseExpired) {
  // The capacity can be set before the component has a game object to reach the engine through.
  // The time counts only for expiry, so 0 does no harm there.
  const double now = HasGameObject() ? GetEngine().GetTime().UnscaledTime() : 0.0;
  // Taken out of the pool before destruction, so that hooks of a dying instance see a
  // consistent pool.
  const auto drop = [&](std::size_t i) {
    std::unique_ptr<Instance> instance = std::move(pool_[i]);
    pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(i));
    DestroyInstance(std::move(instance));
  };
  for (std::size_t i = 0; i < pool_.size();) {
    // With an expire time of 60, an instance pooled at 100 goes in the first sweep at 160 or
    // later. An expire time of 0 empties the pool at each sweep.
    const bool expired = releaseExpired && now - pool_[i]->lastUse >= expireTime_;
    if (!pool_[i]->RootAlive() || pool_[i]->Logic() == nullptr || expired) {
      // The index stays put, as the next instance has moved into this place.
      drop(i);
    } else {
      ++i;
    }
  }
  while (pool_.size() > static_cast<std::size_t>(capacity_)) drop(0);
}

void UIComponent::DestroyInstance(std::unique_ptr<Instance> instance) {
  if (instance->RootAlive()) engine::Object::DestroyImmediate(instance->root);
  // Called even when the root is already dead, so prefabs_ also hears of instances that other code
  // destroyed.
  prefabs_.ReleaseInstance(instance->assetName);
}

// ---- frame and teardown ---------------------------------------------------------------------

void UIComponent::Update() {
  if (!alive_) return;
  const engine::Time& time = GetEngine().GetTime();
  const float elapse = time.DeltaTime();
  const float realElapse = time.UnscaledDeltaTime();
  // Indexed because OnUpdate may add a group, which can reallocate groups_ and break iterators, or
  // tear the manager down, which empties it and ends the loop.
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const std::vector<int> stack = groups_[g]->forms_;
    for (int serial : stack) {
      if (!IsLive(serial)) continue;
      Record* record = Find(serial);
      UIFormLogic* logic = record->Logic();
      // IsLive looks only at the record, so this is where an instance destroyed from outside is
      // noticed.
      if (logic == nullptr || !record->instance->RootAlive()) {
        Forget(serial);
        continue;
      }
      // A form that is covered but not paused still gets its updates.
      if (logic->paused_) continue;
      if (auto thrown = GuardHook([&] { logic->OnUpdate(elapse, realElapse); })) {
        ReportHookError("OnUpdate", serial, *thrown);
      }
    }
  }
  // Uses unscaled time, so the pool is swept at the same pace while game time is slowed or
  // stopped.
  sinceRelease_ += realElapse;
  const bool due = sinceRelease_ >= autoReleaseInterval_;
  // Restarts from zero instead of subtracting the interval, so one very long frame causes one
  // sweep, not several in a row.
  if (due) sinceRelease_ = 0.0;
  TrimPool(due);
}

// Tears down right at quit; a later OnServiceDestroy finds alive_ false and returns.
void UIComponent::OnApplicationQuit() { OnServiceDestroy(); }

void UIComponent::OnServiceDestroy() {
  if (!alive_) return;
  // Set before anything is closed: openings now throw, AddUIGroup refuses, and Pool destroys
  // instead of keeping, so the hooks run below cannot refill what is being emptied.
  shuttingDown_ = true;
  CloseAllLoadingUIForms();
  for (const auto& group : groups_) {
    while (!group->forms_.empty()) {
      const int serial = group->forms_.front();
      Record* record = Find(serial);
      if (record != nullptr && !record->closing) Close(*record, true, {});
      // A form whose close is already running (teardown from inside its hook) goes anyway.
      if (Find(serial) != nullptr) {
        std::unique_ptr<Record> owned = Extract(serial);
        if (owned->instance) DestroyInstance(std::move(owned->instance));
      }
      // Makes sure that each round removes at least the front id, even one without a record, so
      // the loop ends.
      RemoveId(group->forms_, serial);
    }
  }
  // Catches records that are in no stack, such as a form whose own OnClose started this teardown:
  // Close had already taken it out of its group. That Close then finds no record and returns.
  while (!forms_.empty()) {
    std::unique_ptr<Record> owned = Extract(forms_.begin()->first);
    if (owned->instance) DestroyInstance(std::move(owned->instance));
  }
  while (!pool_.empty()) {
    std::unique_ptr<Instance> instance = std::move(pool_.back());
    pool_.pop_back();
    DestroyInstance(std::move(instance));
  }
  prefabs_.Clear();
  // Group objects go after the forms placed under them, so each form is destroyed through
  // DestroyInstance and not as a child of its group.
  for (const auto& group : groups_) {
    if (engine::GameObject* object = group->GroupObject()) engine::Object::DestroyImmediate(object);
  }
  // The pool object may be a child of the instance root, so it is destroyed first.
  if (poolRootLife_.Alive()) engine::Object::DestroyImmediate(poolRoot_);
  if (ownsInstanceRoot_ && instanceRootLife_.Alive()) {
    engine::Object::DestroyImmediate(instanceRoot_);
  }
  instanceRoot_ = nullptr;
  instanceRootLife_ = LifeRef();
  groups_.clear();
  queue_.reset();
  alive_ = false;
}

}  // namespace ruvo::framework
