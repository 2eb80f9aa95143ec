/*
 * Exposes the widgets to Lua. BindWidgets is the entry point: it registers the component types,
 * binds the engine's own components, and then binds the widget classes in three groups. Most
 * members go straight to the C++ methods and fields, so the checks in the setters hold for scripts
 * as well.
 */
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

// The listener list has a class of its own because mOnHover and mOnClick hand out its address. A
// listener added by a script therefore goes into the list the button returns and not into a copy.
void BindButtons(bind::LuaEnv& env) {
  using List = CommonButton::EventList;
  // A std::function cannot be compared with another, so RemoveListener takes a numeric handle in
  // place of the function. The result of AddListener is passed back to the script.
  bind::Class<List>(env, "Ruvo.CommonButton.EventList")
      .Method("AddListener",
              [](List& list, std::function<void()> fn) { return list.AddListener(std::move(fn)); })
      .Method("RemoveListener",
              [](List& list, std::uint64_t handle) { return list.RemoveListener(handle); })
      .Method("RemoveAllListeners", [](List& list) { list.RemoveAllListeners(); })
      .Method("Invoke", [](const List& list) { list.Invoke(); })
      .Property("Count", [](const List& list) { return list.Count(); });
  bind::Class<CommonButton, engine::Component>(env, "Ruvo.CommonButton")
      .Constant("FadeTime", CommonButton::FadeTime)
      .Constant("OnHoverAlpha", CommonButton::OnHoverAlpha)
      .Constant("OnClickAlpha", CommonButton::OnClickAlpha)
      .Property("mOnHover", [](CommonButton& b) { return &b.OnHover(); })
      .Property("mOnClick", [](CommonButton& b) { return &b.OnClick(); });

  // Writes go through the setters, so a script assigning a negative or NaN time meets the same
  // error as any C++ caller.
  bind::Class<ScaleButton, engine::Button>(env, "Ruvo.ScaleButton")
      .Property("ScaleSize", &ScaleButton::ScaleSize, &ScaleButton::SetScaleSize)
      .Property("ScaleSmallTime", &ScaleButton::ScaleSmallTime, &ScaleButton::SetScaleSmallTime)
      .Property("ScaleRevertTime", &ScaleButton::ScaleRevertTime, &ScaleButton::SetScaleRevertTime);
}

void BindMaskAndLooks(bind::LuaEnv& env) {
  // Assigning mGray runs SetGrayName, which refuses an empty name.
  bind::Class<UIGraySwitch, engine::Component>(env, "Ruvo.UIGraySwitch")
      .Method("SetGray", &UIGraySwitch::SetGray)
      .Property("mGray", &UIGraySwitch::Gray, &UIGraySwitch::SetGrayName);

  // The properties have getters and no setters: a script moves the hole through Play and Close,
  // and the area and the button come from the prefab fields.
  bind::Class<GuideMask, engine::Graphic>(env, "Ruvo.GuideMask")
      .Method("Play", &GuideMask::Play)
      .Method("Close", &GuideMask::Close)
      .Method("IsRaycastLocationValid", &GuideMask::IsRaycastLocationValid)
      .Property("mTargetArea", &GuideMask::TargetArea)
      .Property("mButton", &GuideMask::ButtonRect)
      .Property("mTarget", &GuideMask::Target)
      .Property("mTargetMin", &GuideMask::TargetMin)
      .Property("mTargetMax", &GuideMask::TargetMax);

  // Both fields are bound as plain members, so a write runs no setter; ProcessVertices reads the
  // width anew at each mesh rebuild.
  bind::Class<OutlineScript, engine::Component>(env, "OutlineScript")
      .Method("ModifyMesh", &OutlineScript::ModifyMesh)
      .Field("OutlineColor", &OutlineScript::OutlineColor)
      .Field("OutlineWidth", &OutlineScript::OutlineWidth);
}

void BindRelays(bind::LuaEnv& env) {
  // Scripts use these strings as they are spelled, including PointEnter beside PointerExit. A C++
  // member can be renamed freely, but changing its string breaks the scripts that assign it.
  bind::Class<PointerEvent, engine::Component>(env, "PointerEvent")
      .Field("PointEnterDelegate", &PointerEvent::PointEnterDelegate)
      .Field("PointerExitDelegate", &PointerEvent::PointerExitDelegate)
      .Field("PointDownDelegate", &PointerEvent::PointDownDelegate)
      .Field("PointUpDelegate", &PointerEvent::PointUpDelegate);
  bind::Class<DragEvent, engine::Component>(env, "DragEvent")
      .Field("DragBeginDelegate", &DragEvent::DragBeginDelegate)
      .Field("DragingDelegate", &DragEvent::DragingDelegate)
      .Field("DragEndDelegate", &DragEvent::DragEndDelegate);
  bind::Class<EditorListView, engine::Component>(env, "EditorListView")
      .Field("itemName", &EditorListView::itemName)
      .Field("initCount", &EditorListView::initCount);
  // The wrapper drops any result, so the script gets nothing back.
  bind::Class<EventReceiver, engine::Component>(env, "EventReceiver")
      .Method("NewEvent", [](EventReceiver& r, const std::string& name) { r.NewEvent(name); });
  // Bound without members of its own, which still gives scripts a class for the type.
  bind::Class<GravityController, engine::Component>(env, "GravityController");
}

}  // namespace

void BindWidgets(bind::LuaEnv& env) {
  // Calling this again is harmless for the registry, since types already present are skipped.
  RegisterWidgetTypes();
  // Comes before the widget classes, which name engine types as their bases and take them as
  // arguments.
  bind::BindEngineComponents(env);  // the camera, objects and pointer records handed out
  BindButtons(env);
  BindMaskAndLooks(env);
  BindRelays(env);
}

}  // namespace ruvo::ui
