// What the pointer event data tells enter and exit handlers.
#include "engine/ui/pointer_event_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_root.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;

// Writes where the pointer is, and how far it moved, at each enter and exit.
class PositionRecorder : public Component, public PointerEnterHandler, public PointerExitHandler {
 public:
  // Keeps the address of the caller's list, not a copy, so entries show up in the vector that the
  // test reads.
  explicit PositionRecorder(std::vector<std::string>& log) : log_(&log) {}
  void OnPointerEnter(PointerEventData& d) override { Write("enter", d); }
  void OnPointerExit(PointerEventData& d) override { Write("exit", d); }

 private:
  void Write(const char* what, const PointerEventData& d) {
    // Each entry is one string of hook name, x position, x delta and whether the raycast found an
    // object. The casts cut fractions off so that the text can be compared exactly.
    log_->push_back(std::string(what) + " " + std::to_string(static_cast<int>(d.position.x)) + " " +
                    std::to_string(static_cast<int>(d.delta.x)) + " " +
                    (d.pointerCurrentRaycast.gameObject.Get() != nullptr ? "hit" : "none"));
  }
  std::vector<std::string>* log_;
};

// The box is 100 wide and centred on x 400, so it covers 350 to 450. The pointer starts left of
// it, goes in and leaves on the right.
TEST(PointerEventDataTest, EnterAndExitSeeThePositionThePointerMovedTo) {
  Engine engine;
  engine.GetApplication().GetScreen().width = 800;
  engine.GetApplication().GetScreen().height = 600;
  Scene& scene = engine.GetScene();
  scene.CreateGameObject("EventSystem").AddComponent<EventSystem>();
  GameObject& root = CreateUIRoot(scene);
  GameObject& box = scene.CreateGameObject("Box", &root);
  auto* rect = box.AddComponent<RectTransform>();
  rect->SetSizeDelta({100, 100});
  rect->SetPosition({400, 300, 0});
  box.AddComponent<Image>();
  std::vector<std::string> log;
  box.AddComponent<PositionRecorder>(log);

  // This first step lies outside the box and logs nothing, but it fixes where the next delta is
  // measured from.
  engine.GetInput().Move({100, 300});
  engine.Step(1.0f / 60.0f);
  // The enter reports the new x of 420 and a delta of 420 - 100 = 320.
  engine.GetInput().Move({420, 300});
  engine.Step(1.0f / 60.0f);
  // The exit also sees the new place: x 700, delta 700 - 420 = 280, and "none" because the raycast
  // at 700 no longer finds an object.
  engine.GetInput().Move({700, 300});
  engine.Step(1.0f / 60.0f);
  EXPECT_THAT(log, ElementsAre("enter 420 320 hit", "exit 700 280 none"));
}

}  // namespace
}  // namespace ruvo::engine
