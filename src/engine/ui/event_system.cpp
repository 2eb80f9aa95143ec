/*
 * Turns a frame's pointer input into calls on the handler interfaces of UI components. Process
 * replays the events in order: ProcessMove casts a ray, stores the front hit in current_ and sends
 * exit, enter and drag calls, then ProcessPress or ProcessRelease works from that hit, so the move
 * must come first. Each button has its own PointerEventData, kept from press to release, while the
 * hovered chain is shared. Handlers may destroy objects, this system included, so targets are held
 * as GameObjectRef and a local LifeRef is tested after each dispatch before members are touched
 * again.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_update_registry.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycast_filter.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace ruvo::engine {
namespace {

// Where `t` stands in a depth-first walk of its scene: the sibling indices from its root down.
std::vector<int> SceneOrder(const Transform& t) {
  // Vectors compare element by element and a prefix sorts first, so {0, 2} comes before {0, 2, 1}
  // and that before {1}: parents before children, siblings in order.
  std::vector<int> path;
  for (const Transform* at = &t; at != nullptr; at = at->Parent()) {
    path.push_back(at->GetSiblingIndex());
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Presses on the same object closer than this count as one multi-click.
constexpr double kMultiClickSeconds = 0.3;

// Enabled event systems, oldest first. Per thread: each engine runs on one thread.
thread_local std::vector<EventSystem*> tEnabledSystems;

// Collects the handlers before any is called, each with its life reference, so a handler may add
// or destroy components without upsetting the walk in Execute.
template <class H>
std::vector<std::pair<H*, LifeRef>> HandlersOn(const GameObject& go) {
  std::vector<std::pair<H*, LifeRef>> out;
  for (Component* c : go.GetAllComponents()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (H* h = dynamic_cast<H*>(c)) out.emplace_back(h, c->Life());
  }
  return out;
}

template <class H>
bool HasHandler(const GameObject& go) {
  for (Component* c : go.GetAllComponents()) {
    if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c) != nullptr) return true;
  }
  return false;
}

// The first object from `go` upward with a handler of H; null if none.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go != nullptr ? &go->GetTransform() : nullptr; t != nullptr;
       t = t->Parent()) {
    // An object whose handlers are all disabled is passed over, and the search goes on with its
    // parent.
    if (HasHandler<H>(t->GetGameObject())) return &t->GetGameObject();
  }
  return nullptr;
}

// Calls `call` on every handler of H on `go`; false when there is none. Stops when `system`
// (the dispatching event system, whose record `call` passes) was destroyed by a handler.
template <class H, class F>
bool Execute(Engine& engine, const LifeRef& system, GameObject* go, const char* event, F&& call) {
  if (go == nullptr) return false;
  auto handlers = HandlersOn<H>(*go);
  for (auto& [handler, life] : handlers) {
    if (!system.Alive()) break;
    if (!life.Alive()) continue;
    try {
      call(*handler);
    } catch (const std::exception& e) {
      // The cross-cast to Component needs a live object, so a handler that destroyed itself and
      // then threw is reported without one.
      engine.ReportError(
          {event, life.Alive() ? dynamic_cast<Component*>(handler) : nullptr, e.what()});
    } catch (...) {
      engine.ReportError({event, nullptr, "unknown exception"});
    }
  }
  return !handlers.empty();
}

// Execute on the first object from `go` upward that handles H; returns that object (null if
// a handler destroyed it).
template <class H, class F>
GameObjectRef ExecuteHierarchy(Engine& engine, const LifeRef& system, GameObject* go,
                               const char* event, F&& call) {
  GameObjectRef target = GetEventHandler<H>(go);
  Execute<H>(engine, system, target.Get(), event, std::forward<F>(call));
  return target;
}

struct Candidate {
  RaycastResult result;
  bool overlay = false;
  int rootIndex = 0;
  const Canvas* root = nullptr;
};

bool FiltersAllow(const Graphic& graphic, const GameObject& top, Vector2 point,
                  const Camera* camera) {
  for (const Transform* t = &graphic.GetTransform(); t != nullptr; t = t->Parent()) {
    for (Component* c : t->GetGameObject().GetAllComponents()) {
      auto* filter = dynamic_cast<RaycastFilter*>(c);
      if (filter != nullptr && c->IsActiveAndEnabled() &&
          !filter->IsRaycastLocationValid(point, camera)) {
        return false;
      }
    }
    // Filters on the root canvas's own object still count; those above it are not asked.
    if (&t->GetGameObject() == &top) break;
  }
  return true;
}

}  // namespace

EventSystem::EventSystem() {
  for (std::size_t i = 0; i < kPointerButtonCount; ++i) {
    data_[i].button = static_cast<PointerButton>(i);
  }
}

EventSystem::~EventSystem() {
  tEnabledSystems.erase(std::remove(tEnabledSystems.begin(), tEnabledSystems.end(), this),
                        tEnabledSystems.end());
}

EventSystem* EventSystem::Current(const Engine& engine) {
  // Searched from the newest, so the system enabled last wins; systems of other engines on the
  // same thread are passed over.
  for (auto it = tEnabledSystems.rbegin(); it != tEnabledSystems.rend(); ++it) {
    if (&(*it)->GetEngine() == &engine) return *it;
  }
  return nullptr;
}

void EventSystem::OnEnable() {
  // Removing it first keeps the list free of duplicates and moves a re-enabled system to the
  // newest place.
  tEnabledSystems.erase(std::remove(tEnabledSystems.begin(), tEnabledSystems.end(), this),
                        tEnabledSystems.end());
  tEnabledSystems.push_back(this);
}

void EventSystem::OnDisable() {
  tEnabledSystems.erase(std::remove(tEnabledSystems.begin(), tEnabledSystems.end(), this),
                        tEnabledSystems.end());
}

void EventSystem::SetPixelDragThreshold(int pixels) {
  if (pixels < 0) {
    throw ArgumentOutOfRangeError("pixelDragThreshold must be >= 0, got " + std::to_string(pixels));
  }
  dragThreshold_ = pixels;
}

const PointerEventData& EventSystem::PointerData(PointerButton button) const {
  auto i = static_cast<std::size_t>(button);
  if (i >= kPointerButtonCount) throw ArgumentOutOfRangeError("unknown pointer button");
  return data_[i];
}

PointerEventData& EventSystem::Data(PointerButton button) {
  return const_cast<PointerEventData&>(PointerData(button));
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
  std::vector<Candidate> hits;
  if (!HasGameObject()) return {};
  // The enabled root canvases in scene order (depth first), as a walk of the scene would meet
  // them; the engine keeps the enabled canvases, so the scene's other objects are not visited.
  std::vector<std::pair<std::vector<int>, Canvas*>> roots;
  const Scene& scene = GetGameObject().GetScene();
  for (Canvas* canvas : GetEngine().GetCanvasUpdates().Canvases()) {
    if (!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
    if (&canvas->GetGameObject().GetScene() != &scene) continue;
    roots.emplace_back(SceneOrder(canvas->GetTransform()), canvas);
  }
  std::sort(roots.begin(), roots.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  int rootIndex = 0;
  for (const auto& entry : roots) {
    Canvas* canvas = entry.second;
    ++rootIndex;
    // Without a live camera a canvas of any mode is tested as an overlay, with a null camera.
    bool overlay = canvas->GetRenderMode() == RenderMode::ScreenSpaceOverlay ||
                   canvas->WorldCamera() == nullptr;
    const Camera* camera = overlay ? nullptr : canvas->WorldCamera();
    const GameObject& top = canvas->GetGameObject();
    int depth = 0;
    for (Graphic* g : top.GetComponentsInChildren<Graphic>()) {
      // Counted before the checks, so the number is the graphic's place in the canvas's whole
      // list, whatever is skipped.
      ++depth;
      if (!g->IsActiveAndEnabled() || !g->RaycastTarget()) continue;
      const Canvas* own = g->GetCanvas();
      if (own == nullptr || &own->RootCanvas() != canvas) continue;  // under a nested root
      const RectTransform* rect = g->GetRectTransform();
      if (rect == nullptr || !CanvasGroup::GroupBlocksRaycasts(g->GetGameObject())) continue;
      auto world =
          RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, screenPoint, camera);
      if (!world) continue;
      // The point is taken back into the rectangle's own space, so the bounds test also holds for
      // rotated or scaled elements.
      Vector3 local = rect->InverseTransformPoint(*world);
      if (!rect->GetRect().Contains({local.x, local.y})) continue;
      if (!FiltersAllow(*g, top, screenPoint, camera)) continue;
      Candidate c;
      c.result.gameObject = &g->GetGameObject();
      c.result.graphic = g;
      c.result.sortingOrder = own->SortingCanvas().SortingOrder();
      c.result.depth = depth;
      c.result.distance =
          camera != nullptr ? Vector3::Distance(camera->GetTransform().Position(), *world) : 0;
      c.result.screenPosition = screenPoint;
      c.result.worldPosition = *world;
      c.overlay = overlay;
      c.rootIndex = rootIndex;
      c.root = canvas;
      hits.push_back(std::move(c));
    }
  }
  // Front hit first: the higher sorting order, then overlays before camera canvases, then between
  // different camera canvases the nearer by more than 0.0001, then the later root in scene order,
  // then the greater depth. Two graphics of one overlay canvas at depths 3 and 7 with equal order
  // thus rank 7 before 3.
  std::stable_sort(hits.begin(), hits.end(), [](const Candidate& a, const Candidate& b) {
    if (a.result.sortingOrder != b.result.sortingOrder) {
      return a.result.sortingOrder > b.result.sortingOrder;
    }
    if (a.overlay != b.overlay) return a.overlay;
    if (!a.overlay && a.root != b.root &&
        std::fabs(a.result.distance - b.result.distance) > 1e-4f) {
      return a.result.distance < b.result.distance;
    }
    if (a.rootIndex != b.rootIndex) return a.rootIndex > b.rootIndex;
    return a.result.depth > b.result.depth;
  });
  std::vector<RaycastResult> out;
  out.reserve(hits.size());
  for (Candidate& c : hits) out.push_back(std::move(c.result));
  return out;
}

bool EventSystem::IsPointerOverGameObject() const {
  if (!HasGameObject()) return false;
  return !RaycastAll(GetEngine().GetInput().MousePosition()).empty();
}

void EventSystem::Update() { Process(); }

void EventSystem::Process() {
  const Input& input = GetEngine().GetInput();
  LifeRef self = Life();
  // Without events the pointer is still checked, since elements can move, appear or vanish under a
  // resting pointer.
  if (input.FrameEvents().empty()) {
    ProcessMove(input.MousePosition());
    return;
  }
  // A handler may add input events for the next frame; the frame's list stays as it was.
  std::vector<PointerInput> events = input.FrameEvents();
  for (const PointerInput& e : events) {
    // A handler may have destroyed or disabled the system; the frame's remaining events are then
    // dropped.
    if (!self.Alive() || !IsActiveAndEnabled()) return;
    ProcessMove(e.position);
    if (!self.Alive()) return;
    if (e.kind == PointerInput::Kind::Press) ProcessPress(e.button);
    if (e.kind == PointerInput::Kind::Release) ProcessRelease(e.button);
  }
}

void EventSystem::ProcessMove(Vector2 position) {
  auto hits = RaycastAll(position);
  current_ = hits.empty() ? RaycastResult{} : hits.front();
  LifeRef self = Life();
  // Enter and exit handlers read the new position too.
  for (PointerEventData& d : data_) {
    // The delta must be taken before the position is overwritten. With two events in a frame, each
    // delta covers its own step only.
    d.delta = position - d.position;
    d.position = position;
    d.pointerCurrentRaycast = current_;
  }
  HandleEnterExit(current_.gameObject.Get());
  if (!self.Alive()) return;
  Engine& engine = GetEngine();
  for (std::size_t b = 0; b < kPointerButtonCount; ++b) {
    PointerEventData& d = data_[b];
    d.hovered = hovered_;
    if (!held_[b] || (!d.pointerDrag && !d.dragging)) continue;
    if (!d.dragging && d.pointerDrag &&
        (position - d.pressPosition).Magnitude() >= static_cast<float>(dragThreshold_)) {
      // From here on the press can no longer become a click. With a threshold of 10 and a press at
      // (100, 100), a move to (106, 108) is exactly 10 away and begins the drag.
      d.dragging = true;
      d.eligibleForClick = false;
      Execute<BeginDragHandler>(engine, self, d.pointerDrag.Get(), "OnBeginDrag",
                                [&](BeginDragHandler& h) { h.OnBeginDrag(d); });
      if (!self.Alive()) return;
    }
    // Runs in the same pass as the begin, so the move that crosses the threshold also sends
    // OnDrag; a resting pointer sends none.
    if (d.dragging && d.delta.SqrMagnitude() > 0.0f) {
      Execute<DragHandler>(engine, self, d.pointerDrag.Get(), "OnDrag",
                           [&](DragHandler& h) { h.OnDrag(d); });
      if (!self.Alive()) return;
    }
  }
}

void EventSystem::HandleEnterExit(GameObject* target) {
  Engine& engine = GetEngine();
  LifeRef self = Life();
  std::vector<GameObjectRef> next;
  for (Transform* t = target != nullptr ? &target->GetTransform() : nullptr; t != nullptr;
       t = t->Parent()) {
    // The hovered chain runs from the hit up to its root object, so ancestors count as hovered
    // too.
    next.emplace_back(&t->GetGameObject());
  }
  auto contains = [](const std::vector<GameObjectRef>& list, const GameObject* go) {
    return std::any_of(list.begin(), list.end(),
                       [go](const GameObjectRef& r) { return r.Get() == go; });
  };
  // The new chain is in place before handlers run, so they read the new state while the old one is
  // compared from the local copy.
  std::vector<GameObjectRef> old = std::move(hovered_);
  hovered_ = next;
  // Enter and exit belong to no button; they are sent with the left button's record.
  PointerEventData& d = Data(PointerButton::Left);
  for (PointerEventData& each : data_) {
    each.pointerEnter = target;
    each.hovered = hovered_;
  }
  for (const GameObjectRef& r : old) {
    GameObject* go = r.Get();
    // Objects in both chains get no call: moving from a button to the panel that holds it sends an
    // exit to the button and nothing to the panel.
    if (go == nullptr || contains(next, go)) continue;
    Execute<PointerExitHandler>(engine, self, go, "OnPointerExit",
                                [&](PointerExitHandler& h) { h.OnPointerExit(d); });
    if (!self.Alive()) return;
  }
  for (const GameObjectRef& r : next) {
    GameObject* go = r.Get();
    if (go == nullptr || contains(old, go)) continue;
    Execute<PointerEnterHandler>(engine, self, go, "OnPointerEnter",
                                 [&](PointerEnterHandler& h) { h.OnPointerEnter(d); });
    if (!self.Alive()) return;
  }
}

void EventSystem::ProcessPress(PointerButton button) {
  Engine& engine = GetEngine();
  LifeRef self = Life();
  PointerEventData& d = Data(button);
  // Refs, not pointers: a down handler may destroy the object it was pressed on.
  GameObjectRef hit = current_.gameObject;
  d.pressPosition = d.position;
  d.pointerPressRaycast = current_;
  d.delta = Vector2::Zero;
  d.dragging = false;
  d.eligibleForClick = true;
  d.rawPointerPress = hit;
  GameObjectRef pressed = ExecuteHierarchy<PointerDownHandler>(
      engine, self, hit.Get(), "OnPointerDown", [&](PointerDownHandler& h) { h.OnPointerDown(d); });
  if (!self.Alive()) return;
  // With no down handler, or when its object was destroyed by the call, the object that would take
  // the click becomes the pressed one, so a component that handles clicks alone still gets them.
  if (!pressed.Get()) pressed = GetEventHandler<PointerClickHandler>(hit.Get());
  std::size_t b = static_cast<std::size_t>(button);
  held_[b] = true;
  double now = engine.GetTime().UnscaledTime();
  GameObject* pressedNow = pressed.Get();
  // The time runs from press to press in unscaled seconds: presses at 1.0, 1.2 and 1.4 s on one
  // object count 1, 2 and 3, while a next one at 1.9 s starts again at 1.
  if (pressedNow != nullptr && pressedNow == lastPressed_[b].Get() &&
      now - d.clickTime < kMultiClickSeconds) {
    ++d.clickCount;
  } else {
    d.clickCount = 1;
  }
  d.clickTime = now;
  d.pointerPress = pressed;
  // Found from the hit, not from the pressed object, so a button inside a draggable area can take
  // the press while the area takes the drag.
  d.pointerDrag = GetEventHandler<DragHandler>(hit.Get());
}

void EventSystem::ProcessRelease(PointerButton button) {
  Engine& engine = GetEngine();
  LifeRef self = Life();
  PointerEventData& d = Data(button);
  GameObjectRef pressed = d.pointerPress;
  Execute<PointerUpHandler>(engine, self, pressed.Get(), "OnPointerUp",
                            [&](PointerUpHandler& h) { h.OnPointerUp(d); });
  if (!self.Alive()) return;
  // Searched anew from the present hit: a click needs the same handling object at press and
  // release, and children of one button count as that button.
  GameObject* clickTarget = GetEventHandler<PointerClickHandler>(current_.gameObject.Get());
  if (pressed.Get() != nullptr && pressed.Get() == clickTarget && d.eligibleForClick) {
    Execute<PointerClickHandler>(engine, self, pressed.Get(), "OnPointerClick",
                                 [&](PointerClickHandler& h) { h.OnPointerClick(d); });
    if (!self.Alive()) return;
  }
  // Comes after the up call; a begun drag has cleared eligibleForClick, so the click above is
  // skipped.
  if (d.dragging) {
    Execute<EndDragHandler>(engine, self, d.pointerDrag.Get(), "OnEndDrag",
                            [&](EndDragHandler& h) { h.OnEndDrag(d); });
    if (!self.Alive()) return;
  }
  std::size_t b = static_cast<std::size_t>(button);
  // Cleared after the handlers, so OnPointerUp, OnPointerClick and OnEndDrag can still read the
  // press and drag fields.
  held_[b] = false;
  lastPressed_[b] = pressed;  // for counting a multi-click at the next press
  d.eligibleForClick = false;
  d.dragging = false;
  d.pointerDrag = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerPress = nullptr;
}

void EventSystem::Register(ComponentRegistry& registry) {
  registry.Add(ComponentTypeBuilder<EventSystem>("EventSystem")
                   .OnePerObject()
                   .Field("pixelDragThreshold", &EventSystem::PixelDragThreshold,
                          &EventSystem::SetPixelDragThreshold));
}

}  // namespace ruvo::engine
