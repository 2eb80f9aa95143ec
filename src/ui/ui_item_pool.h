#pragma once
// The UI items of one kind, made from one template and recycled through a single-spawn pool of
// the object-pool service named as the pool. Scripts make a pool, show items with their tables
// and call Update once a frame; nothing in the host creates pools.
//
// An item is free (inactive, in the object pool) or shown (active, in the active list, in the
// order shown). ShowItem makes it shown; HideItem, HideAllItem, Destroy and Update for a
// finished item make it free again. Free items are reused by later ShowItem calls; the object
// pool destroys free items beyond the capacity when it releases unused objects. After Destroy
// the pool refuses every operation with InvalidOperationError. Main thread only.
#include <string>
#include <vector>

#include "common/trackable.h"
#include "engine/game_object_ref.h"
#include "framework/object_pool/object_pool.h"
#include "script/bind/lua_value.h"
#include "ui/ui_item_object.h"

namespace ruvo::engine {
class Transform;
}

namespace ruvo::ui {

class UIItem;

class UIItemPool : public Trackable {
 public:
  /// Keeps `itemTemplate` and `capacity` and creates the object pool `name` with that
  /// capacity. NullReferenceError for a null template or without the object-pool service;
  /// the service's errors for a name already taken or a negative capacity.
  UIItemPool(std::string name, engine::GameObject* itemTemplate, int capacity);
  UIItemPool(const UIItemPool&) = delete;
  UIItemPool& operator=(const UIItemPool&) = delete;
  /// Without Destroy: destroys the object pool and with it every item's object, calling no
  /// script function.
  ~UIItemPool() override;

  /// The template instantiated when no free item is at hand; null after Destroy.
  engine::GameObject* Template() const { return template_.Get(); }
  void SetTemplate(engine::GameObject* itemTemplate) { template_ = itemTemplate; }
  /// The capacity given at construction; 1 after Destroy.
  int mPoolCapacity = 1;
  /// Where new items are placed; null keeps them at the scene root.
  engine::Transform* Parent() const;
  void SetParent(engine::Transform* parent);

  /// Takes a free item (or makes one), appends it to the shown items and calls its Init with
  /// `table`. Nil raises NullReferenceError, a value that is not a table InvalidCastError,
  /// before any item is taken.
  UIItem* ShowItem(const bind::LuaValue& table);
  /// Refreshes the shown items from the last to the first and hides each one that is finished.
  void Update();
  /// Resets the item and returns it to the pool; an item this pool does not show is refused
  /// with a warning.
  void HideItem(UIItem* item);
  /// Resets every shown item and returns each to the pool.
  void HideAllItem();
  /// Clears the template (capacity 1), hides every shown item, releases every free item and
  /// destroys the object pool. The pool is unusable afterwards.
  void Destroy();

  /// The shown items, in the order they were shown.
  std::vector<UIItem*> ActiveItems() const;
  /// The object pool; null after Destroy.
  framework::ObjectPool<UIItemObject>* ItemPool() const;
  /// The name of the object pool.
  const std::string& Name() const { return name_; }

 private:
  struct Shown {
    UIItem* item;
    LifeRef life;
  };

  void RequireUsable(const char* operation) const;
  UIItem* CreateItem();
  // Resets the item and gives it back to the object pool; Reset's error is raised after.
  void Free(UIItem& item);

  std::string name_;
  engine::GameObjectRef template_;
  engine::Transform* parent_ = nullptr;
  LifeRef parentLife_;
  framework::ObjectPool<UIItemObject>* mItemPool = nullptr;
  LifeRef poolLife_;
  std::vector<Shown> mActiveItems;
  bool destroyed_ = false;
};

}  // namespace ruvo::ui
