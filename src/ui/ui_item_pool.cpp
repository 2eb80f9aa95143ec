/*
 * Lends items to scripts and takes them back, with two records of each: the object pool's, which
 * says whether it is in use, and mActiveItems, which keeps the order shown. ShowItem reuses or
 * instantiates an item and lists it; the hiding methods unlist it and go through Free, which
 * resets and unspawns it. Script functions called on the way may call back into the pool, so the
 * list is updated or copied before they run.
 */
#include "ui/ui_item_pool.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "common/errors.h"
#include "core/tools.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/transform.h"
#include "framework/log/log.h"
#include "framework/object_pool/object_pool_component.h"
#include "ui/service_lookup.h"
#include "ui/ui_item.h"

namespace ruvo::ui {

namespace {

framework::ObjectPoolComponent& ObjectPools() {
  framework::ObjectPoolComponent* pools = Ruvo::detail::ServiceOr(Ruvo::Game::ObjectPool());
  if (pools == nullptr) throw NullReferenceError("UIItemPool: the object-pool service is missing");
  return *pools;
}

void CheckTable(const bind::LuaValue& table) {
  if (table.IsNil()) throw NullReferenceError("UIItemPool.ShowItem: the table is nil");
  if (table.Type() != LUA_TTABLE) {
    throw InvalidCastError("UIItemPool.ShowItem: expected a script table");
  }
}

}  // namespace

UIItemPool::UIItemPool(std::string name, engine::GameObject* itemTemplate, int capacity)
    : mPoolCapacity(capacity), name_(std::move(name)), template_(itemTemplate) {
  // Checked before the object pool is created, so a refused template leaves no named pool behind.
  if (itemTemplate == nullptr) throw NullReferenceError("UIItemPool: the template is missing");
  mItemPool = ObjectPools().CreateSingleSpawnObjectPool<UIItemObject>(name_, capacity);
  // The service can destroy the object pool on its own, so the raw pointer is checked against this
  // life reference.
  poolLife_ = mItemPool->Life();
}

UIItemPool::~UIItemPool() {
  // Collected by the scripts or torn down with them: no script function is called any more,
  // the object pool goes and takes every item's object with it.
  framework::ObjectPool<UIItemObject>* pool = destroyed_ ? nullptr : ItemPool();
  if (pool == nullptr) return;
  // An exception leaving a destructor would end the program, so a failure is only logged.
  try {
    ObjectPools().DestroyObjectPool(pool);
  } catch (const std::exception& e) {
    framework::Log::Warning("UIItemPool '{0}' could not destroy its object pool: {1}", name_,
                            e.what());
  }
}

engine::Transform* UIItemPool::Parent() const { return parentLife_.Alive() ? parent_ : nullptr; }

void UIItemPool::SetParent(engine::Transform* parent) {
  parent_ = parent;
  parentLife_ = parent != nullptr ? parent->Life() : LifeRef();
}

framework::ObjectPool<UIItemObject>* UIItemPool::ItemPool() const {
  return poolLife_.Alive() ? mItemPool : nullptr;
}

std::vector<UIItem*> UIItemPool::ActiveItems() const {
  std::vector<UIItem*> items;
  for (const Shown& s : mActiveItems) {
    if (s.life.Alive()) items.push_back(s.item);
  }
  return items;
}

void UIItemPool::RequireUsable(const char* operation) const {
  if (destroyed_) {
    throw InvalidOperationError(std::string("UIItemPool.") + operation + ": the pool '" + name_ +
                                "' is destroyed");
  }
  if (ItemPool() == nullptr) {
    throw InvalidOperationError(std::string("UIItemPool.") + operation + ": the object pool '" +
                                name_ + "' no longer exists");
  }
}

UIItem* UIItemPool::ShowItem(const bind::LuaValue& table) {
  RequireUsable("ShowItem");
  CheckTable(table);
  UIItem* item = CreateItem();
  // Listed before Init runs, so the item already counts as shown inside Init and can still be
  // hidden if Init throws.
  mActiveItems.push_back({item, item->Life()});
  item->Init(table);
  return item;
}

UIItem* UIItemPool::CreateItem() {
  // A reused item comes back as it is: the current template and parent apply to new instances
  // alone. A record whose item is gone leads on to a new instance.
  if (mItemPool->CanSpawn()) {
    if (UIItemObject* free = mItemPool->Spawn()) {
      if (UIItem* item = free->Item()) return item;
    }
  }
  engine::GameObject* original = Template();
  if (original == nullptr) throw NullReferenceError("UIItemPool: the template is missing");
  engine::GameObject& go = engine::Prefab::Capture(*original).Instantiate(original->GetScene());
  if (engine::Transform* parent = Parent()) {
    Ruvo::Tools::SetParent(&go.GetTransform(), parent, false, false, false);
  }
  UIItem* item = go.GetOrAddComponent<UIItem>();
  // Registered as already in use, because ShowItem shows the item at once; it becomes free at its
  // first Unspawn.
  mItemPool->Register(UIItemObject::Create(item), true);
  return item;
}

void UIItemPool::Update() {
  RequireUsable("Update");
  // A snapshot: the scripts' functions may show and hide items while it is walked.
  const std::vector<Shown> shown = mActiveItems;
  // With A, B and C shown, C is refreshed first; if that hides B, B is skipped, and an item D
  // shown meanwhile waits for the next Update.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (!it->life.Alive()) continue;
    const bool stillShown =
        std::any_of(mActiveItems.begin(), mActiveItems.end(),
                    [&](const Shown& s) { return s.item == it->item && s.life.Alive(); });
    if (stillShown && it->item->Refresh()) HideItem(it->item);
  }
  // Items destroyed behind the pool's back are forgotten.
  std::erase_if(mActiveItems, [](const Shown& s) { return !s.life.Alive(); });
}

void UIItemPool::HideItem(UIItem* item) {
  RequireUsable("HideItem");
  if (item == nullptr) throw NullReferenceError("UIItemPool.HideItem: the item is nil");
  // The life check keeps a dead entry from matching a new item at the same address. The item
  // passed in must still exist, since the warning reads its name.
  auto it = std::find_if(mActiveItems.begin(), mActiveItems.end(),
                         [item](const Shown& s) { return s.item == item && s.life.Alive(); });
  if (it == mActiveItems.end()) {
    framework::Log::Warning("UIItemPool '{0}' does not show the item '{1}'.", name_, item->Name());
    return;
  }
  // Removed before Reset runs, so a nested HideItem for the same item ends in the warning above
  // and not in a second Unspawn.
  mActiveItems.erase(it);
  Free(*item);
}

void UIItemPool::Free(UIItem& item) {
  std::exception_ptr failure;
  try {
    item.Reset();
  } catch (...) {
    failure = std::current_exception();
  }
  // Looked up after Reset, during which the object pool may have gone. The error waits until the
  // item is back, so a failing script cannot keep it in use.
  if (framework::ObjectPool<UIItemObject>* pool = ItemPool()) pool->Unspawn(&item);
  if (failure) std::rethrow_exception(failure);
}

void UIItemPool::HideAllItem() {
  RequireUsable("HideAllItem");
  // The list is emptied first, so items shown during a Reset stay shown. A failure does not stop
  // the rest; the first one is raised at the end.
  const std::vector<Shown> shown = std::exchange(mActiveItems, {});
  std::exception_ptr failure;
  for (const Shown& s : shown) {
    if (!s.life.Alive()) continue;
    try {
      Free(*s.item);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void UIItemPool::Destroy() {
  if (destroyed_) {
    throw InvalidOperationError("UIItemPool.Destroy: the pool '" + name_ + "' is destroyed");
  }
  template_ = {};
  mPoolCapacity = 1;
  // Set before the first Reset, so scripts called from there can no longer show or hide items of
  // this pool.
  destroyed_ = true;
  std::exception_ptr failure;
  const std::vector<Shown> shown = std::exchange(mActiveItems, {});
  for (const Shown& s : shown) {
    if (!s.life.Alive()) continue;
    try {
      Free(*s.item);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (framework::ObjectPool<UIItemObject>* pool = ItemPool()) {
    pool->ReleaseAllUnused();
    ObjectPools().DestroyObjectPool(pool);
  }
  mItemPool = nullptr;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ruvo::ui
