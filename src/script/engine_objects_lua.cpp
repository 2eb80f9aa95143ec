/*
 * Binds the engine's object model for Lua: objects, components, game objects, transforms, UI
 * pieces, mesh values and pointer events. BindEngineObjects runs the helpers once per environment,
 * in an order that puts base classes ahead of the classes derived from them; keep that when adding
 * one. Scripts reach members through getters, setters and small lambdas that turn references into
 * pointers, and vectors and colors cross as tables through the converters of engine_values_lua.h.
 * Finding an object by name and building a prefab from text use the scene of the engine running at
 * the time of the call.
 */
#include "script/engine_objects_lua.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "common/errors.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/prefab.h"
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

// Asks for the engine on every call, so nothing bound here holds on to a scene. The operation name
// starts the error text, as in "GameObject.Find: no engine is running".
engine::Scene& CurrentScene(const char* operation) {
  engine::Engine* e = engine::Engine::Current();
  if (e == nullptr) throw InvalidOperationError(std::string(operation) + ": no engine is running");
  return e->GetScene();
}

// Scripts name a parent by its transform while prefabs take a game object. A nil parent arrives as
// null and stays null, which makes the new object a root.
GameObject* ParentObject(Transform* parent) {
  return parent != nullptr ? &parent->GetGameObject() : nullptr;
}

void BindObjects(LuaEnv& env) {
  // Only a getter here, so `name` is read-only for whatever inherits it; GameObject declares it
  // again with a setter.
  Class<engine::Object>(env, "Ruvo.Engine.Object").Property("name", [](const engine::Object& o) {
    return o.Name();
  });
  // StartTimedStep takes the script's handle by const reference, so starting a step does not empty
  // the handle. StopAllTimedSteps passes the engine's count back as a plain int.
  Class<Component, engine::Object>(env, "Ruvo.Engine.Component")
      .Property("gameObject", [](Component& c) { return &c.GetGameObject(); })
      .Property("transform", [](Component& c) { return &c.GetTransform(); })
      .Property("enabled", &Component::Enabled, &Component::SetEnabled)
      .Method("StartTimedStep",
              [](Component& c, const ScriptTimedStep& s) { c.StartTimedStep(s.step); })
      .Method("StopAllTimedSteps",
              [](Component& c) { return static_cast<int>(c.StopAllTimedSteps()); });
  // Bound with no constructor and no members: a script can only receive one from the host and hand
  // it to StartTimedStep.
  Class<ScriptTimedStep>(env, "Ruvo.TimedStep");
  Class<GameObject, engine::Object>(env, "Ruvo.Engine.GameObject")
      .Property(
          "name", [](const GameObject& g) { return g.Name(); },
          [](GameObject& g, std::string name) { g.SetName(std::move(name)); })
      .Property("activeSelf", &GameObject::ActiveSelf)
      .Property("activeInHierarchy", &GameObject::ActiveInHierarchy)
      .Property("transform", [](GameObject& go) { return &go.GetTransform(); })
      .Property("layer", &GameObject::Layer, &GameObject::SetLayer)
      .Property("isStatic", &GameObject::IsStatic, &GameObject::SetStatic)
      .Method("SetActive", &GameObject::SetActive)
      .StaticFunction("Find",
                      [](std::string_view nameOrPath) {
                        return CurrentScene("GameObject.Find").Find(nameOrPath);
                      })
      // A copy of the object's tree as it is now, as the last child of `parent` (a root when
      // nil).
      .StaticFunction("Instantiate",
                      [](GameObject* original, Transform* parent) {
                        // Has to come before the dereference below, since a nil argument arrives
                        // as a null pointer.
                        if (original == nullptr) {
                          throw NullReferenceError("GameObject.Instantiate: the original is nil");
                        }
                        // The tree is captured at this moment and built again in the original's
                        // own scene, not the current engine's, so copying an object does not go
                        // through CurrentScene and needs no running-engine check.
                        return &engine::Prefab::Capture(*original).Instantiate(
                            original->GetScene(), ParentObject(parent));
                      })
      .StaticFunction("Destroy", [](GameObject* g) {
        // Nil gets an error that names the operation instead of being passed on to the engine as
        // null.
        if (g == nullptr) throw NullReferenceError("GameObject.Destroy: the object is nil");
        engine::Object::Destroy(g);
      });
}

void BindTransforms(LuaEnv& env) {
  // Vector and rotation properties give a fresh table on each read, so `t.position.x = 5` changes
  // only that table; the script has to assign the whole value back. A table assigned with fields
  // left out is not merged with the old value: `t.localScale = {x = 2}` sets (2, 0, 0). SetParent
  // has two overloads, and the one without the flag leaves worldPositionStays to the engine's
  // default.
  Class<Transform, Component>(env, "Ruvo.Engine.Transform")
      .Property("childCount", &Transform::ChildCount)
      .Property("parent", [](const Transform& t) { return t.Parent(); })
      .Property("position", &Transform::Position, &Transform::SetPosition)
      .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
      .Property("rotation", &Transform::Rotation, &Transform::SetRotation)
      .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
      .Property("eulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
      .Property("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
      .Property("forward", &Transform::Forward, &Transform::SetForward)
      .Method("Find", [](const Transform& t, std::string_view path) { return t.Find(path); })
      .Method("GetChild", [](const Transform& t, int index) { return &t.GetChild(index); })
      .Method("SetParent", [](Transform& t, Transform* parent,
                              bool worldPositionStays) { t.SetParent(parent, worldPositionStays); })
      .Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent); });
  using engine::RectTransform;
  // Names Transform as its base, so only the rectangle's own properties are listed and the rest is
  // inherited.
  Class<RectTransform, Transform>(env, "Ruvo.Engine.RectTransform")
      .Property("anchoredPosition", &RectTransform::AnchoredPosition,
                &RectTransform::SetAnchoredPosition)
      .Property("anchoredPosition3D", &RectTransform::AnchoredPosition3D,
                &RectTransform::SetAnchoredPosition3D)
      .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
      .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
      .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta);
}

// Prefab documents as text (the format of engine/prefab.h), for scripts that build small trees.
struct PrefabText {};

void BindPrefab(LuaEnv& env) {
  // The empty struct only gives the class a C++ type to register under. There is no constructor,
  // so scripts use the static function and never hold a PrefabText.
  Class<PrefabText>(env, "Ruvo.Engine.Prefab")
      .StaticFunction("Instantiate", [](std::string_view document, Transform* parent) {
        // Parse runs before the arguments are evaluated, so an error in the document is raised
        // ahead of a missing engine. The pointer returned is to the object built in the scene, not
        // to the prefab, which is not kept here.
        return &engine::Prefab::Parse(document).Instantiate(CurrentScene("Prefab.Instantiate"),
                                                            ParentObject(parent));
      });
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
  // Holds what Image and Text have in common, and must stay ahead of both. Button and Slider below
  // derive from Component instead, so they offer no `color` or `raycastTarget`.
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
                // The handle goes back to the script because RemoveClickListener accepts only that
                // number, not the function; a script that drops it cannot take the listener off
                // again.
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
  // Fields are bound straight to the data members, but a vector field is still read as a new
  // table: `v.position.x = 1` leaves the vertex unchanged, while `v.position = p` writes it.
  Class<UIVertex>(env, "Ruvo.Engine.UIVertex")
      .Constructor<>()
      .Field("position", &UIVertex::position)
      .Field("color", &UIVertex::color)
      .Field("uv0", &UIVertex::uv0)
      .Field("uv1", &UIVertex::uv1)
      .Field("uv2", &UIVertex::uv2)
      .Field("uv3", &UIVertex::uv3);
  using engine::VertexHelper;
  // AddVert is overloaded in C++, so its bare address would be ambiguous; the casts pick one
  // signature each. In Lua both share a name and differ by their arguments: position, color and
  // uv, or a single UIVertex. The two counts have no setter.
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
  // Getters without setters keep the record read-only for scripts. The button is handed over as a
  // plain number. The pointerEnter, pointerPress and pointerDrag getters call Get() when the
  // script reads them, not when the record was copied, so a script that keeps the record gets what
  // the reference yields at that later time.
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
  // Object is the first class bound below, so its presence stands for the whole set. A module that
  // bound Object by itself would make this call return with nothing added; call this function
  // instead.
  if (env.Internal().FindClassByType(typeid(engine::Object)) != nullptr) return;
  BindObjects(env);
  BindTransforms(env);
  BindPrefab(env);
  BindCanvasPieces(env);
  BindMeshValues(env);
  BindPointerEvents(env);
}

}  // namespace ruvo::bind
