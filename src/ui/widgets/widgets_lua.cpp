#include "ui/widgets/widgets_lua.h"

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertex_helper.h"
#include "script/bind/bind.h"
#include "script/engine_components_lua.h"
#include "script/engine_values_lua.h"
#include "ui/widgets/common_button.h"
#include "ui/widgets/drag_event.h"
#include "ui/widgets/editor_list_view.h"
#include "ui/widgets/event_receiver.h"
#include "ui/widgets/gravity_controller.h"
#include "ui/widgets/guide_mask.h"
#include "ui/widgets/outline_script.h"
#include "ui/widgets/pointer_event.h"
#include "ui/widgets/scale_button.h"
#include "ui/widgets/ui_gray_switch.h"
#include "ui/widgets/widget_types.h"

namespace ruvo::ui {
namespace {

using engine::GameObject;
using engine::PointerEventData;
using engine::RectTransform;

template <class T>
bool Bound(bind::LuaEnv& env) {
  return env.Internal().FindClassByType(typeid(T)) != nullptr;
}

// The engine values the relays and the mask hand to scripts. Other modules may offer the same
// classes; whichever binds first wins, so each is bound only when it is not yet.
void BindEngineUIValues(bind::LuaEnv& env) {
  if (!Bound<GameObject>(env)) {
    bind::Class<GameObject>(env, "Ruvo.Engine.GameObject")
        .Property("name", [](const GameObject& go) { return go.Name(); })
        .Property("activeSelf", &GameObject::ActiveSelf)
        .Property("activeInHierarchy", &GameObject::ActiveInHierarchy)
        .Method("SetActive", &GameObject::SetActive);
  }
  if (!Bound<RectTransform>(env)) {
    bind::Class<RectTransform>(env, "Ruvo.Engine.RectTransform")
        .Property("gameObject", [](const RectTransform& r) { return &r.GetGameObject(); })
        .Property("anchoredPosition", &RectTransform::AnchoredPosition,
                  &RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .Property("position", [](const RectTransform& r) { return r.Position(); });
  }
  if (!Bound<engine::UIVertex>(env)) {
    using engine::UIVertex;
    bind::Class<UIVertex>(env, "Ruvo.Engine.UIVertex")
        .Constructor<>()
        .Field("position", &UIVertex::position)
        .Field("color", &UIVertex::color)
        .Field("uv0", &UIVertex::uv0)
        .Field("uv1", &UIVertex::uv1)
        .Field("uv2", &UIVertex::uv2)
        .Field("uv3", &UIVertex::uv3);
  }
  if (!Bound<engine::VertexHelper>(env)) {
    using engine::VertexHelper;
    bind::Class<VertexHelper>(env, "Ruvo.Engine.VertexHelper")
        .Constructor<>()
        .Property("currentVertCount", &VertexHelper::CurrentVertCount)
        .Property("currentIndexCount", &VertexHelper::CurrentIndexCount)
        .Method("Clear", &VertexHelper::Clear)
        .Method(
            "AddVert",
            static_cast<void (VertexHelper::*)(engine::Vector3, engine::Color, engine::Vector2)>(
                &VertexHelper::AddVert))
        .Method("AddVert", static_cast<void (VertexHelper::*)(const engine::UIVertex&)>(
                               &VertexHelper::AddVert))
        .Method("AddTriangle", &VertexHelper::AddTriangle)
        .Method("PopulateUIVertex", &VertexHelper::PopulateUIVertex)
        .Method("SetUIVertex", &VertexHelper::SetUIVertex);
  }
  if (!Bound<PointerEventData>(env)) {
    // A copy of the event system's record, taken when the handler was called.
    bind::Class<PointerEventData>(env, "Ruvo.Engine.PointerEventData")
        .Property("button", [](const PointerEventData& d) { return static_cast<int>(d.button); })
        .Property("position", [](const PointerEventData& d) { return d.position; })
        .Property("delta", [](const PointerEventData& d) { return d.delta; })
        .Property("pressPosition", [](const PointerEventData& d) { return d.pressPosition; })
        .Property("pointerEnter", [](const PointerEventData& d) { return d.pointerEnter.Get(); })
        .Property("pointerPress", [](const PointerEventData& d) { return d.pointerPress.Get(); })
        .Property("pointerDrag", [](const PointerEventData& d) { return d.pointerDrag.Get(); })
        .Property("dragging", [](const PointerEventData& d) { return d.dragging; })
        .Property("clickCount", [](const PointerEventData& d) { return d.clickCount; })
        .Property("clickTime", [](const PointerEventData& d) { return d.clickTime; });
  }
}

void BindButtons(bind::LuaEnv& env) {
  using List = CommonButton::EventList;
  bind::Class<List>(env, "Ruvo.CommonButton.EventList")
      .Method("AddListener",
              [](List& list, std::function<void()> fn) { return list.AddListener(std::move(fn)); })
      .Method("RemoveListener",
              [](List& list, std::uint64_t handle) { return list.RemoveListener(handle); })
      .Method("RemoveAllListeners", [](List& list) { list.RemoveAllListeners(); })
      .Method("Invoke", [](const List& list) { list.Invoke(); })
      .Property("Count", [](const List& list) { return list.Count(); });
  bind::Class<CommonButton>(env, "Ruvo.CommonButton")
      .Constant("FadeTime", CommonButton::FadeTime)
      .Constant("OnHoverAlpha", CommonButton::OnHoverAlpha)
      .Constant("OnClickAlpha", CommonButton::OnClickAlpha)
      .Property("mOnHover", [](CommonButton& b) { return &b.OnHover(); })
      .Property("mOnClick", [](CommonButton& b) { return &b.OnClick(); });

  bind::Class<ScaleButton>(env, "Ruvo.ScaleButton")
      .Property("ScaleSize", &ScaleButton::ScaleSize, &ScaleButton::SetScaleSize)
      .Property("ScaleSmallTime", &ScaleButton::ScaleSmallTime, &ScaleButton::SetScaleSmallTime)
      .Property("ScaleRevertTime", &ScaleButton::ScaleRevertTime, &ScaleButton::SetScaleRevertTime)
      .Property("interactable", &ScaleButton::Interactable, &ScaleButton::SetInteractable);
}

void BindMaskAndLooks(bind::LuaEnv& env) {
  bind::Class<UIGraySwitch>(env, "Ruvo.UIGraySwitch")
      .Method("SetGray", &UIGraySwitch::SetGray)
      .Property("mGray", &UIGraySwitch::Gray, &UIGraySwitch::SetGrayName);

  bind::Class<GuideMask>(env, "Ruvo.GuideMask")
      .Method("Play", &GuideMask::Play)
      .Method("Close", &GuideMask::Close)
      .Method("IsRaycastLocationValid", &GuideMask::IsRaycastLocationValid)
      .Property("mTargetArea", &GuideMask::TargetArea)
      .Property("mButton", &GuideMask::ButtonRect)
      .Property("mTarget", &GuideMask::Target)
      .Property("mTargetMin", &GuideMask::TargetMin)
      .Property("mTargetMax", &GuideMask::TargetMax);

  bind::Class<OutlineScript>(env, "OutlineScript")
      .Method("ModifyMesh", &OutlineScript::ModifyMesh)
      .Field("OutlineColor", &OutlineScript::OutlineColor)
      .Field("OutlineWidth", &OutlineScript::OutlineWidth);
}

void BindRelays(bind::LuaEnv& env) {
  bind::Class<PointerEvent>(env, "PointerEvent")
      .Field("PointEnterDelegate", &PointerEvent::PointEnterDelegate)
      .Field("PointerExitDelegate", &PointerEvent::PointerExitDelegate)
      .Field("PointDownDelegate", &PointerEvent::PointDownDelegate)
      .Field("PointUpDelegate", &PointerEvent::PointUpDelegate);
  bind::Class<DragEvent>(env, "DragEvent")
      .Field("DragBeginDelegate", &DragEvent::DragBeginDelegate)
      .Field("DragingDelegate", &DragEvent::DragingDelegate)
      .Field("DragEndDelegate", &DragEvent::DragEndDelegate);
  bind::Class<EditorListView>(env, "EditorListView")
      .Field("itemName", &EditorListView::itemName)
      .Field("initCount", &EditorListView::initCount);
  bind::Class<EventReceiver>(env, "EventReceiver")
      .Method("NewEvent", [](EventReceiver& r, const std::string& name) { r.NewEvent(name); });
  bind::Class<GravityController>(env, "GravityController");
}

}  // namespace

void BindWidgets(bind::LuaEnv& env) {
  RegisterWidgetTypes();
  bind::BindEngineComponents(env);  // the camera IsRaycastLocationValid takes
  BindEngineUIValues(env);
  BindButtons(env);
  BindMaskAndLooks(env);
  BindRelays(env);
}

}  // namespace ruvo::ui
