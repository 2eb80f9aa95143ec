/*
 * Checks how PointerEvent and DragEvent on one card image pass pointer input to the functions set
 * on them. The recorded functions append a line to a shared log, so a single comparison covers
 * order, argument values and calls that must not happen. The Move, Press and Release helpers each
 * run one frame, which is when input turns into calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/pointer_event_data.h"
#include "ui/widgets/drag_event.h"
#include "ui/widgets/pointer_event.h"
#include "widget_fixture.h"

namespace ruvo::testing {
namespace {

using engine::GameObject;
using engine::PointerEventData;
using engine::Vector2;
using ::testing::ElementsAre;

class PointerRelaysTest : public WidgetFixture {
 protected:
  PointerRelaysTest() {
    GameObject& go = ImageAt("Card", kCentre, {100, 100});
    relay_ = go.AddComponent<ui::PointerEvent>();
    drag_ = go.AddComponent<ui::DragEvent>();
    auto record = [this](const char* what) {
      return [this, what](PointerEventData& d, GameObject& o) {
        log.push_back(o.Name() + ":" + what + "@" + std::to_string(static_cast<int>(d.position.x)));
      };
    };
    relay_->PointEnterDelegate = record("enter");
    relay_->PointerExitDelegate = record("exit");
    relay_->PointDownDelegate = record("down");
    relay_->PointUpDelegate = record("up");
    // Drag functions get only the event data, not the object, so their log lines carry the delta
    // in place of a name.
    auto dragRecord = [this](const char* what) {
      return [this, what](PointerEventData& d) {
        log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(d.delta.x)));
      };
    };
    drag_->DragBeginDelegate = dragRecord("begin");
    drag_->DragingDelegate = dragRecord("drag");
    drag_->DragEndDelegate = dragRecord("end");
  }

  static constexpr Vector2 kCentre{400, 300};
  ui::PointerEvent* relay_ = nullptr;
  ui::DragEvent* drag_ = nullptr;
  std::vector<std::string> log;
};

TEST_F(PointerRelaysTest, APointerSequenceReachesEachFunctionInOrder) {
  Move(kCentre);
  Press(kCentre);
  Move({420, 300});  // past the drag threshold
  Move({430, 300});
  Release({430, 300});
  Move({10, 10});
  // The move from 400 to 420 yields both begin and drag in one frame with the same delta of 20. On
  // release, up comes before end, and end has delta 0 because the pointer did not move.
  EXPECT_THAT(log, ElementsAre("Card:enter@400", "Card:down@400", "begin 20", "drag 20", "drag 10",
                               "Card:up@430", "end 0", "Card:exit@10"));
}

TEST_F(PointerRelaysTest, UnsetFunctionsAreSkippedAndAFunctionMayClearItself) {
  relay_->PointEnterDelegate = nullptr;
  drag_->DragingDelegate = nullptr;
  relay_->PointDownDelegate = [this](PointerEventData&, GameObject&) {
    log.push_back("once");
    // The function clears its own slot while it is still running, so nothing it captured is
    // touched after this line.
    relay_->PointDownDelegate = nullptr;
  };
  Move(kCentre);
  Press(kCentre);
  Move({420, 300});
  Release({420, 300});
  Press({420, 300});
  Release({420, 300});
  // The second press adds no line, which shows the slot stayed empty. Without movement there is no
  // second drag either, so only the up line follows.
  EXPECT_THAT(log, ElementsAre("once", "begin 20", "Card:up@420", "end 0", "Card:up@420"));
}

TEST_F(PointerRelaysTest, DestroyingTheRelayReleasesItsFunctions) {
  auto token = std::make_shared<int>(0);
  relay_->PointUpDelegate = [token](PointerEventData&, GameObject&) {};
  relay_->PointEnterDelegate = [token](PointerEventData&, GameObject&) {};
  // One reference is the local token, and each of the two stored lambdas holds another.
  EXPECT_EQ(token.use_count(), 3);
  engine::Object::Destroy(relay_);
  // A frame runs before the check, so the functions need not be released inside Destroy itself.
  // relay_ must not be used from here on.
  Frames();
  EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace ruvo::testing
