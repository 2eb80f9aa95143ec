#pragma once
// The object-pool record of one UI item: its target is the item's UIItem component; when the
// pool lets it go, the item's scene object is destroyed if it still exists.
#include "framework/object_pool/object_base.h"

namespace ruvo::ui {

class UIItem;

class UIItemObject : public framework::ObjectBase {
 public:
  /// A record for `target` from the reference pool; NullReferenceError for a null target.
  static UIItemObject* Create(UIItem* target);

  /// The item, or null once it is destroyed.
  UIItem* Item() const;

 protected:
  void Release(bool isShutdown) override;
};

}  // namespace ruvo::ui
