/*
 * Keeps a UI group's canvas at the sorting order that follows from the group's depth. Awake
 * supplies the canvas and rectangle, Start stretches the rectangle, and SetDepth may come before
 * or after either, because the depth is stored and applied again in Start.
 */
#include "ui/lua_gui_group_helper.h"

#include <cstdint>
#include <limits>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Ruvo {
namespace engine = ruvo::engine;

void LuaGuiGroupHelper::Awake() {
  engine::GameObject& go = GetGameObject();
  m_CachedCanvas = go.GetOrAddComponent<engine::Canvas>();
  // The group's object is made without a rectangle; it needs one to cover its parent.
  auto* rect = go.GetOrAddComponent<engine::RectTransform>();
  engine::Vector3 position = rect->LocalPosition();
  position.z = 0.0f;
  rect->SetLocalPosition(position);
}

void LuaGuiGroupHelper::Start() {
  ApplyOrder();
  if (auto* rect = GetGameObject().GetComponent<engine::RectTransform>()) {
    // Anchors on opposite corners with a zero size delta make the rectangle exactly as large as
    // its parent, and follow it when it resizes.
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetAnchoredPosition({0.0f, 0.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
  }
}

void LuaGuiGroupHelper::SetDepth(int depth) {
  m_Depth = depth;
  ApplyOrder();
}

void LuaGuiGroupHelper::ApplyOrder() {
  engine::Canvas* canvas = CachedCanvas();
  if (canvas == nullptr) return;
  canvas->SetOverrideSorting(true);
  // The product is taken in 64 bits and then clamped: depth 3 gives 30000, while depth 300000
  // gives 3000000000, which becomes 2147483647.
  const std::int64_t order = std::int64_t{m_Depth} * DepthFactor;
  constexpr std::int64_t lo = std::numeric_limits<int>::min();
  constexpr std::int64_t hi = std::numeric_limits<int>::max();
  canvas->SetSortingOrder(static_cast<int>(order < lo ? lo : order > hi ? hi : order));
}

ruvo::framework::UIComponent::UIGroupHelperFactory LuaGuiGroupHelper::Factory() {
  return [](engine::GameObject& groupObject) -> ruvo::framework::UIGroupHelperBase* {
    return groupObject.AddComponent<LuaGuiGroupHelper>();
  };
}

}  // namespace Ruvo
