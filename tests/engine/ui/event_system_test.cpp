#include "engine/ui/event_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/raycast_filter.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_root.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

// Writes every pointer event it takes as "object:event" (with the button for presses).
class Recorder : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
 public:
  explicit Recorder(Log& log) : log_(&log) {}
  void OnPointerEnter(PointerEventData&) override { Write("enter"); }
  void OnPointerExit(PointerEventData&) override { Write("exit"); }
  void OnPointerDown(PointerEventData& d) override { Write("down", &d); }
  void OnPointerUp(PointerEventData& d) override { Write("up", &d); }
  void OnPointerClick(PointerEventData& d) override { Write("click", &d); }
  void OnBeginDrag(PointerEventData&) override { Write("begindrag"); }
  void OnDrag(PointerEventData& d) override {
    Write("drag " + std::to_string(static_cast<int>(d.delta.x)));
  }
  void OnEndDrag(PointerEventData&) override { Write("enddrag"); }

 private:
  void Write(const std::string& what, const PointerEventData* d = nullptr) {
    std::string entry = Name() + ":" + what;
    if (d != nullptr) entry += "(" + std::to_string(static_cast<int>(d->button)) + ")";
    log_->push_back(entry);
  }
  Log* log_;
};

// Lets pointers through inside a hole given in screen pixels.
class HoleFilter : public Component, public RaycastFilter {
 public:
  explicit HoleFilter(Rect hole) : hole_(hole) {}
  bool IsRaycastLocationValid(Vector2 p, const Camera*) const override {
    return !hole_.Contains(p);
  }

 private:
  Rect hole_;
};

class EventSystemTest : public ::testing::Test {
 protected:
  EventSystemTest() {
    engine.GetApplication().GetScreen().width = 800;
    engine.GetApplication().GetScreen().height = 600;
    events = scene.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    root = &CreateUIRoot(scene);
  }
  // An image of `size` centred at `centre` (screen pixels) under `parent`.
  GameObject& ImageAt(const char* name, GameObject& parent, Vector2 centre, Vector2 size) {
    GameObject& go = scene.CreateGameObject(name, &parent);
    auto* rect = go.AddComponent<RectTransform>();
    rect->SetSizeDelta(size);
    rect->SetPosition({centre.x, centre.y, 0});
    go.AddComponent<Image>();
    return go;
  }
  std::vector<std::string> HitNames(Vector2 p) {
    std::vector<std::string> names;
    for (const RaycastResult& r : events->RaycastAll(p))
      names.push_back(r.gameObject.Get()->Name());
    return names;
  }
  void Frame() { engine.Step(1.0f / 60.0f); }

  Engine engine;
  Scene& scene = engine.GetScene();
  Input& input = engine.GetInput();
  EventSystem* events;
  GameObject* root;
  Log log;
};

TEST_F(EventSystemTest, PressDragAndReleaseReachTheHandlersUpTheHierarchyInOrder) {
  GameObject& panel = ImageAt("panel", *root, {400, 300}, {200, 200});
  panel.AddComponent<Recorder>(log);
  ImageAt("icon", panel, {400, 300}, {50, 50});  // hit first, handles nothing itself

  input.Move({400, 300});
  Frame();
  EXPECT_THAT(log, ElementsAre("panel:enter"));
  log.clear();

  input.Press({400, 300});
  Frame();
  input.Move({405, 300});  // within the drag threshold
  Frame();
  EXPECT_THAT(log, ElementsAre("panel:down(0)"));
  log.clear();

  input.Move({420, 300});
  Frame();
  input.Move({440, 300});
  Frame();
  input.Release({440, 300});
  Frame();
  // A drag is no click.
  EXPECT_THAT(log, ElementsAre("panel:begindrag", "panel:drag 15", "panel:drag 20", "panel:up(0)",
                               "panel:enddrag"));
  log.clear();

  // Press and release in one frame still make a click; a right click is told apart.
  input.Press({400, 300});
  input.Release({400, 300});
  input.Press({400, 300}, PointerButton::Right);
  input.Release({400, 300}, PointerButton::Right);
  Frame();
  EXPECT_THAT(log, ElementsAre("panel:down(0)", "panel:up(0)", "panel:click(0)", "panel:down(1)",
                               "panel:up(1)", "panel:click(1)"));
  log.clear();

  // Released far outside: the move there drags, up goes to the pressed object, no click.
  input.Press({400, 300});
  input.Release({10, 10});
  Frame();
  EXPECT_THAT(log, ElementsAre("panel:down(0)", "panel:exit", "panel:begindrag", "panel:drag -390",
                               "panel:up(0)", "panel:enddrag"));
}

TEST_F(EventSystemTest, EnterAndExitFollowTheHoveredChain) {
  GameObject& outer = ImageAt("outer", *root, {400, 300}, {300, 300});
  outer.AddComponent<Recorder>(log);
  GameObject& inner = ImageAt("inner", outer, {400, 300}, {100, 100});
  inner.AddComponent<Recorder>(log);
  GameObject& other = ImageAt("other", *root, {700, 300}, {100, 100});
  other.AddComponent<Recorder>(log);

  input.Move({300, 300});  // outer only
  input.Move({400, 300});  // into inner: outer stays hovered
  input.Move({300, 300});  // back out of inner
  input.Move({700, 300});  // to another branch
  Frame();
  EXPECT_THAT(log,
              ElementsAre("outer:enter", "inner:enter", "inner:exit", "outer:exit", "other:enter"));
  log.clear();
  // A frame without events re-casts at the pointer: a graphic that moves away exits.
  dynamic_cast<RectTransform&>(other.GetTransform()).SetPosition({100, 100, 0});
  Frame();
  EXPECT_THAT(log, ElementsAre("other:exit"));
}

TEST_F(EventSystemTest, RaycastOrderFollowsSortingOrderThenDrawOrder) {
  ImageAt("first", *root, {400, 300}, {100, 100});
  ImageAt("second", *root, {400, 300}, {100, 100});  // drawn later: above
  GameObject& popup = ImageAt("popup", *root, {400, 300}, {100, 100});
  popup.GetTransform().SetAsFirstSibling();
  auto* nested = popup.AddComponent<Canvas>();
  nested->SetOverrideSorting(true);
  nested->SetSortingOrder(5);
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("popup", "second", "first"));

  // A second root canvas with a higher order lies above the whole first one; at equal order
  // the later root is above.
  GameObject& top = CreateUIRoot(scene, "top");
  ImageAt("topImage", top, {400, 300}, {100, 100});
  EXPECT_EQ(HitNames({400, 300}).at(0), "popup");
  top.GetComponent<Canvas>()->SetSortingOrder(10);
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("topImage", "popup", "second", "first"));
  EXPECT_TRUE(HitNames({10, 10}).empty());
  // The edges: the minimum edge is inside, the maximum one outside.
  EXPECT_EQ(HitNames({350, 250}).size(), 4u);
  EXPECT_TRUE(HitNames({450, 300}).empty());
}

TEST_F(EventSystemTest, TargetsGroupsFiltersAndInactiveObjectsDecideWhatIsHit) {
  GameObject& below = ImageAt("below", *root, {400, 300}, {200, 200});
  GameObject& mask = ImageAt("mask", *root, {400, 300}, {400, 400});
  mask.AddComponent<HoleFilter>(Rect{380, 280, 40, 40});
  EXPECT_THAT(HitNames({300, 300}), ElementsAre("mask", "below"));
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("below"));  // through the hole

  // A filter on an ancestor counts too.
  GameObject& child = ImageAt("child", mask, {400, 300}, {20, 20});
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("below"));
  mask.GetComponent<HoleFilter>()->SetEnabled(false);
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("child", "mask", "below"));

  child.GetComponent<Image>()->SetRaycastTarget(false);
  mask.AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("below"));
  input.Move({400, 300});
  Frame();
  EXPECT_TRUE(events->IsPointerOverGameObject());
  below.SetActive(false);
  EXPECT_TRUE(HitNames({400, 300}).empty());
  EXPECT_FALSE(events->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, ACameraCanvasMapsScreenPointsThroughItsCamera) {
  GameObject& camObject = scene.CreateGameObject("camera");
  auto* camera = camObject.AddComponent<Camera>();
  GameObject& world = CreateUIRoot(scene, "world", RenderMode::WorldSpace, camera);
  auto& rect = dynamic_cast<RectTransform&>(world.GetTransform());
  rect.SetSizeDelta({4, 4});
  rect.SetPosition({0, 0, 10});
  world.AddComponent<Image>();
  root->SetActive(false);

  // The screen centre looks straight at the canvas centre.
  auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {400, 300}, camera);
  ASSERT_TRUE(local.has_value());
  EXPECT_NEAR(local->x, 0.0f, 1e-4f);
  EXPECT_NEAR(local->y, 0.0f, 1e-4f);
  auto hits = events->RaycastAll({400, 300});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].distance, 10.0f, 1e-3f);
  EXPECT_TRUE(events->RaycastAll({0, 0}).empty());
  // A canvas behind the camera cannot be hit.
  rect.SetPosition({0, 0, -10});
  EXPECT_TRUE(events->RaycastAll({400, 300}).empty());
}

TEST_F(EventSystemTest, ButtonsClickOnlyWhenInteractableAndWithTheLeftButton) {
  GameObject& go = ImageAt("button", *root, {400, 300}, {100, 100});
  auto* button = go.AddComponent<Button>();
  int clicks = 0;
  button->OnClick().AddListener([&] { ++clicks; });
  auto click = [&](PointerButton b) {
    input.Press({400, 300}, b);
    input.Release({400, 300}, b);
    Frame();
  };
  click(PointerButton::Left);
  EXPECT_EQ(clicks, 1);
  click(PointerButton::Right);
  EXPECT_EQ(clicks, 1);

  button->SetInteractable(false);
  click(PointerButton::Left);
  EXPECT_EQ(clicks, 1);
  button->SetInteractable(true);
  auto* group = root->AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  EXPECT_FALSE(button->IsInteractable());
  click(PointerButton::Left);
  EXPECT_EQ(clicks, 1);
  group->SetInteractable(true);

  // Pressed state while held; listeners added during a click wait for the next.
  input.Press({400, 300});
  Frame();
  EXPECT_TRUE(button->IsPointerDown());
  EXPECT_TRUE(button->IsPointerInside());
  button->OnClick().AddListener([&] { button->OnClick().AddListener([&] { clicks += 100; }); });
  input.Release({400, 300});
  Frame();
  EXPECT_FALSE(button->IsPointerDown());
  EXPECT_EQ(clicks, 2);
  click(PointerButton::Left);
  EXPECT_EQ(clicks, 103);
}

TEST_F(EventSystemTest, HandlersThatThrowOrDestroyTheirObjectDoNotStopDispatch) {
  std::vector<std::string> errors;
  engine.SetErrorHandler([&](const CallbackError& e) { errors.push_back(e.message); });
  struct Thrower : Component, PointerDownHandler {
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
  };
  struct Destroyer : Component, PointerDownHandler {
    void OnPointerDown(PointerEventData&) override { Object::DestroyImmediate(&GetGameObject()); }
  };
  GameObject& a = ImageAt("a", *root, {200, 300}, {100, 100});
  a.AddComponent<Thrower>();
  a.AddComponent<Recorder>(log);
  GameObject& b = ImageAt("b", *root, {600, 300}, {100, 100});
  b.AddComponent<Destroyer>();
  b.AddComponent<Recorder>(log);

  input.Press({200, 300});
  input.Release({200, 300});
  input.Press({600, 300});
  input.Release({600, 300});
  input.Move({200, 300});
  Frame();
  EXPECT_THAT(errors, ElementsAre("boom"));
  // b's recorder went with its object: it saw its enter, nothing after the destroying press.
  EXPECT_THAT(log, ElementsAre("a:enter", "a:down(0)", "a:up(0)", "a:click(0)", "a:exit", "b:enter",
                               "a:enter"));
  EXPECT_EQ(scene.Find("b"), nullptr);
}

TEST_F(EventSystemTest, AHandlerMayDestroyTheEventSystemItself) {
  struct Closer : Component, PointerDownHandler {
    explicit Closer(EventSystem*& system) : system_(&system) {}
    void OnPointerDown(PointerEventData&) override {
      Object::DestroyImmediate(&(*system_)->GetGameObject());
      *system_ = nullptr;
    }
    EventSystem** system_;
  };
  GameObject& go = ImageAt("closer", *root, {400, 300}, {100, 100});
  go.AddComponent<Closer>(events);
  go.AddComponent<Recorder>(log);
  input.Press({400, 300});
  input.Release({400, 300});
  Frame();
  Frame();
  EXPECT_EQ(events, nullptr);
  // Its dispatch stopped with it: the recorder saw the enter before the press, nothing after.
  EXPECT_THAT(log, ElementsAre("closer:enter"));
  EXPECT_EQ(EventSystem::Current(engine), nullptr);
}

TEST_F(EventSystemTest, CurrentIsTheLastEnabledSystemOfTheEngine) {
  EXPECT_EQ(EventSystem::Current(engine), events);
  auto* second = scene.CreateGameObject("second").AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::Current(engine), second);
  second->SetEnabled(false);
  EXPECT_EQ(EventSystem::Current(engine), events);
  Engine other;
  EXPECT_EQ(EventSystem::Current(other), nullptr);
  Object::DestroyImmediate(&events->GetGameObject());
  EXPECT_EQ(EventSystem::Current(engine), nullptr);
  EXPECT_THROW(second->SetPixelDragThreshold(-1), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace ruvo::engine

namespace ruvo::engine {
namespace {

// The ray cast sees the canvases the engine holds as enabled: one disabled, deactivated or
// destroyed is not hit and one enabled again is; root canvases at equal order keep their scene
// order whatever order they were enabled in.
TEST_F(EventSystemTest, TheRaycastSeesEnabledCanvasesInSceneOrder) {
  GameObject& late = CreateUIRoot(scene, "late");
  ImageAt("lateImage", late, {400, 300}, {100, 100});
  ImageAt("rootImage", *root, {400, 300}, {100, 100});
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("lateImage", "rootImage"));

  root->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("lateImage"));
  late.SetActive(false);
  EXPECT_TRUE(HitNames({400, 300}).empty());
  root->GetComponent<Canvas>()->SetEnabled(true);  // enabled after "late": still below it
  late.SetActive(true);
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("lateImage", "rootImage"));
  late.GetTransform().SetAsFirstSibling();  // now earlier in the scene: below
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("rootImage", "lateImage"));

  Object::Destroy(&late);
  Frame();
  EXPECT_THAT(HitNames({400, 300}), ElementsAre("rootImage"));
}

}  // namespace
}  // namespace ruvo::engine
