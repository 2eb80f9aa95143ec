/*
 * Feeds pointer events into the engine's input and checks what the query methods report frame by
 * frame. Press, Move and Release only queue an event; the next Step applies the queue, and the
 * queries then describe that frame. Held buttons and the pointer position last until changed,
 * while the down and up flags and the event list cover a single frame.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/errors.h"
#include "engine/engine.h"

namespace ruvo::engine {
namespace {

TEST(InputTest, FedEventsBecomeTheStateOfTheNextFrameOnly) {
  Engine engine;
  Input& input = engine.GetInput();
  input.Press({10, 20});
  // Nothing changes until the frame applies it.
  EXPECT_FALSE(input.GetMouseButton(PointerButton::Left));
  EXPECT_EQ(input.MousePosition(), (Vector2{0, 0}));
  EXPECT_EQ(input.PendingCount(), 1u);

  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(input.MousePosition(), (Vector2{10, 20}));
  EXPECT_TRUE(input.GetMouseButton(PointerButton::Left));
  EXPECT_TRUE(input.GetMouseButtonDown(PointerButton::Left));
  EXPECT_FALSE(input.GetMouseButton(PointerButton::Right));
  // The held left button also shows up as one touch, which ends with its release.
  EXPECT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.PendingCount(), 0u);

  input.Move({30, 40});
  engine.Step(1.0f / 60.0f);
  EXPECT_TRUE(input.GetMouseButton(PointerButton::Left));
  EXPECT_FALSE(input.GetMouseButtonDown(PointerButton::Left));
  EXPECT_EQ(input.MousePosition(), (Vector2{30, 40}));

  input.Release({35, 45});
  engine.Step(1.0f / 60.0f);
  EXPECT_FALSE(input.GetMouseButton(PointerButton::Left));
  EXPECT_TRUE(input.GetMouseButtonUp(PointerButton::Left));
  EXPECT_EQ(input.TouchCount(), 0);

  engine.Step(1.0f / 60.0f);
  EXPECT_FALSE(input.GetMouseButtonUp(PointerButton::Left));
  EXPECT_TRUE(input.FrameEvents().empty());
  // The position stays where the release happened, even in a frame without events.
  EXPECT_EQ(input.MousePosition(), (Vector2{35, 45}));
}

TEST(InputTest, APressAndReleaseInOneFrameReportBothInOrder) {
  Engine engine;
  Input& input = engine.GetInput();
  input.Press({1, 1}, PointerButton::Right);
  input.Release({2, 2}, PointerButton::Right);
  engine.Step(1.0f / 60.0f);
  EXPECT_TRUE(input.GetMouseButtonDown(PointerButton::Right));
  EXPECT_TRUE(input.GetMouseButtonUp(PointerButton::Right));
  // The button is already up at the end of the frame, so code that polls only the held state would
  // miss this click; the down and up flags and the event list still show it.
  EXPECT_FALSE(input.GetMouseButton(PointerButton::Right));
  ASSERT_EQ(input.FrameEvents().size(), 2u);
  EXPECT_EQ(input.FrameEvents()[0].kind, PointerInput::Kind::Press);
  EXPECT_EQ(input.FrameEvents()[1].kind, PointerInput::Kind::Release);
  EXPECT_EQ(input.FrameEvents()[1].button, PointerButton::Right);
  EXPECT_EQ(input.MousePosition(), (Vector2{2, 2}));

  // A release of a button that is not held is no "up".
  input.Release({3, 3});
  engine.Step(1.0f / 60.0f);
  EXPECT_FALSE(input.GetMouseButtonUp(PointerButton::Left));
}

TEST(InputTest, BadEventsAreRefusedAndNothingIsQueued) {
  // No engine is needed, because values are checked when an event is fed and not when a frame
  // applies it.
  Input input;
  float inf = std::numeric_limits<float>::infinity();
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(input.Move({inf, 0}), ArgumentOutOfRangeError);
  EXPECT_THROW(input.Press({0, nan}), ArgumentOutOfRangeError);
  EXPECT_THROW(input.Press({0, 0}, static_cast<PointerButton>(7)), ArgumentOutOfRangeError);
  // Queries check the button as well. The cast to void discards a result that is of no use here.
  EXPECT_THROW((void)input.GetMouseButton(static_cast<PointerButton>(-1)), ArgumentOutOfRangeError);
  // Each refused event threw before it reached the queue.
  EXPECT_EQ(input.PendingCount(), 0u);
}

}  // namespace
}  // namespace ruvo::engine
