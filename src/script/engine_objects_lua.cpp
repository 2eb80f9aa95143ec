#include "script/engine_objects_lua.h"

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/vertex_helper.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"

namespace ruvo::bind {
namespace {

using engine::Component;
using engine::GameObject;
using engine::Transform;

void BindSceneTree(LuaEnv& env) {
  Class<engine::Object>(env, "Ruvo.Engine.Object").Property("name", [](const engine::Object& o) {
    return o.Name();
  });
  Class<Component, engine::Object>(env, "Ruvo.Engine.Component")
      .Property("gameObject", [](Component& c) { return &c.GetGameObject(); })
      .Property("transform", [](Component& c) { return &c.GetTransform(); })
      .Property("enabled", &Component::Enabled, &Component::SetEnabled)
      .Method("StartTimedStep",
              [](Component& c, const ScriptTimedStep& s) { c.StartTimedStep(s.step); })
      .Method("StopAllTimedSteps",
              [](Component& c) { return static_cast<int>(c.StopAllTimedSteps()); });
  Class<GameObject, engine::Object>(env, "Ruvo.Engine.GameObject")
      .Property("activeSelf", &GameObject::ActiveSelf)
      .Property("activeInHierarchy", &GameObject::ActiveInHierarchy)
      .Property("transform", [](GameObject& go) { return &go.GetTransform(); })
      .Method("SetActive", &GameObject::SetActive);
  Class<Transform, Component>(env, "Ruvo.Engine.Transform")
      .Property("childCount", &Transform::ChildCount)
      .Property("parent", [](const Transform& t) { return t.Parent(); })
      .Property("position", [](const Transform& t) { return t.Position(); })
      .Method("Find", [](const Transform& t, const std::string& path) { return t.Find(path); });
  using engine::RectTransform;
  Class<RectTransform, Transform>(env, "Ruvo.Engine.RectTransform")
      .Property("anchoredPosition", &RectTransform::AnchoredPosition,
                &RectTransform::SetAnchoredPosition)
      .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta);
  Class<ScriptTimedStep>(env, "Ruvo.TimedStep");
}

void BindCanvasPieces(LuaEnv& env) {
  using engine::Canvas;
  Class<Canvas, Component>(env, "Ruvo.Engine.Canvas")
      .Property("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder)
      .Property("overrideSorting", &Canvas::OverrideSorting, &Canvas::SetOverrideSorting);
  using engine::CanvasGroup;
  Class<CanvasGroup, Component>(env, "Ruvo.Engine.CanvasGroup")
      .Property("alpha", &CanvasGroup::Alpha, &CanvasGroup::SetAlpha)
      .Property("interactable", &CanvasGroup::Interactable, &CanvasGroup::SetInteractable)
      .Property("blocksRaycasts", &CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts);
  using engine::Graphic;
  Class<Graphic, Component>(env, "Ruvo.Engine.Graphic")
      .Property("color", &Graphic::GetColor, &Graphic::SetColor)
      .Property("raycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget)
      .Method("SetAllDirty", &Graphic::SetAllDirty);
  using engine::Image;
  Class<Image, Graphic>(env, "Ruvo.Engine.Image")
      .Property("spriteName", &Image::SpriteName, &Image::SetSpriteName)
      .Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount);
  using engine::Text;
  Class<Text, Graphic>(env, "Ruvo.Engine.Text")
      .Property("text", &Text::GetText, &Text::SetText)
      .Property("fontSize", &Text::FontSize, &Text::SetFontSize);
  using engine::Button;
  Class<Button, Component>(env, "Ruvo.Engine.Button")
      .Property("interactable", &Button::Interactable, &Button::SetInteractable)
      .Method("AddClickListener",
              [](Button& b, std::function<void()> fn) {
                return b.OnClick().AddListener(std::move(fn));
              })
      .Method("RemoveClickListener",
              [](Button& b, std::uint64_t handle) { return b.OnClick().RemoveListener(handle); });
  using engine::Slider;
  Class<Slider, Component>(env, "Ruvo.Engine.Slider")
      .Property("value", &Slider::Value, &Slider::SetValue)
      .Property("minValue", &Slider::MinValue, &Slider::SetMinValue)
      .Property("maxValue", &Slider::MaxValue, &Slider::SetMaxValue);
}

// Vertices and the helper are values a mesh modifier works on; a script may build its own.
void BindMeshValues(LuaEnv& env) {
  using engine::UIVertex;
  Class<UIVertex>(env, "Ruvo.Engine.UIVertex")
      .Constructor<>()
      .Field("position", &UIVertex::position)
      .Field("color", &UIVertex::color)
      .Field("uv0", &UIVertex::uv0)
      .Field("uv1", &UIVertex::uv1)
      .Field("uv2", &UIVertex::uv2)
      .Field("uv3", &UIVertex::uv3);
  using engine::VertexHelper;
  Class<VertexHelper>(env, "Ruvo.Engine.VertexHelper")
      .Constructor<>()
      .Property("currentVertCount", &VertexHelper::CurrentVertCount)
      .Property("currentIndexCount", &VertexHelper::CurrentIndexCount)
      .Method("Clear", &VertexHelper::Clear)
      .Method("AddVert",
              static_cast<void (VertexHelper::*)(engine::Vector3, engine::Color, engine::Vector2)>(
                  &VertexHelper::AddVert))
      .Method("AddVert",
              static_cast<void (VertexHelper::*)(const UIVertex&)>(&VertexHelper::AddVert))
      .Method("AddTriangle", &VertexHelper::AddTriangle)
      .Method("PopulateUIVertex", &VertexHelper::PopulateUIVertex)
      .Method("SetUIVertex", &VertexHelper::SetUIVertex);
}

// A copy of the event system's record, taken when the handler was called.
void BindPointerEvents(LuaEnv& env) {
  using engine::PointerEventData;
  Class<PointerEventData>(env, "Ruvo.Engine.PointerEventData")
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

}  // namespace

void BindEngineObjects(LuaEnv& env) {
  if (env.Internal().FindClassByType(typeid(engine::Object)) != nullptr) return;
  BindSceneTree(env);
  BindCanvasPieces(env);
  BindMeshValues(env);
  BindPointerEvents(env);
}

}  // namespace ruvo::bind
