/*
 * Ties an item's component to a reference-pooled record, through which the object pool tracks the
 * item and destroys its scene object on release.
 */
#include "ui/ui_item_object.h"

#include "common/errors.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "framework/pool/reference_pool.h"
#include "ui/ui_item.h"

namespace ruvo::ui {

UIItemObject* UIItemObject::Create(UIItem* target) {
  if (target == nullptr) throw NullReferenceError("UIItemObject.Create: the item is missing");
  auto* object = framework::ReferencePool::Acquire<UIItemObject>();
  object->Initialize({}, target);
  return object;
}

UIItem* UIItemObject::Item() const { return static_cast<UIItem*>(Target()); }

void UIItemObject::Release(bool /*isShutdown*/) {
  // The whole game object goes, not just the component.
  if (UIItem* item = Item()) engine::Object::Destroy(&item->GetGameObject());
}

}  // namespace ruvo::ui
