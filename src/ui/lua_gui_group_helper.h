#pragma once
// The helper of a UI group of script forms: a canvas on the group's object, sorting by its own
// order, at the group's depth times DepthFactor, stretched over its parent. Forms of the group
// sort above it by their depth in the group (see LuaUIFormLogic).
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_group_helper.h"
#include "ui/object_ref.h"

namespace ruvo::engine {
class Canvas;
}

namespace Ruvo {

class LuaGuiGroupHelper : public ruvo::framework::UIGroupHelperBase {
 public:
  /// Sorting-order step between two UI groups.
  static constexpr int DepthFactor = 10000;

  /// Records the depth and sorts the group's canvas at `depth` × DepthFactor (saturated).
  void SetDepth(int depth) override;
  /// The depth as last set.
  int Depth() const { return m_Depth; }
  /// The group's canvas; null before creation or once destroyed.
  ruvo::engine::Canvas* CachedCanvas() const { return m_CachedCanvas.Get(); }

  /// The factory the UI-form manager makes these helpers with.
  static ruvo::framework::UIComponent::UIGroupHelperFactory Factory();

 protected:
  void Awake() override;
  void Start() override;

 private:
  void ApplyOrder();

  int m_Depth = 0;
  detail::ObjectRef<ruvo::engine::Canvas> m_CachedCanvas;
};

}  // namespace Ruvo
