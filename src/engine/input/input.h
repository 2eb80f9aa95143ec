#pragma once
// The pointer's state for one frame, as the engine's input. A front end (or a test, or a script
// driving a headless run) feeds pointer events at screen points between frames; the frame's
// Input phase applies everything fed since the last frame, in order, before any component of
// that phase runs. During the frame the state stays fixed, and the events of the frame stay
// readable so a frame with a press and a release still reports both.
//
// Screen points are pixels with the origin at the bottom-left, as the cameras use them. A
// touch front end reports its one finger as the left button; TouchCount is 1 while it is held.
// Main thread only, like the rest of the engine.
#include <array>
#include <cstddef>
#include <vector>

#include "engine/math/vector2.h"

namespace ruvo::engine {

/// A pointer button; Left is also a touch.
enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

inline constexpr std::size_t kPointerButtonCount = 3;

/// One fed pointer event.
struct PointerInput {
  enum class Kind { Move, Press, Release };
  Kind kind = Kind::Move;
  Vector2 position;
  PointerButton button = PointerButton::Left;
};

class Input {
 public:
  Input();

  // ---- feeding (applied at the next frame's Input phase) ----
  /// Moves the pointer to `screen`. A non-finite point raises ArgumentOutOfRangeError.
  void Move(Vector2 screen);
  /// Moves the pointer to `screen` and presses `button` there.
  void Press(Vector2 screen, PointerButton button = PointerButton::Left);
  /// Moves the pointer to `screen` and releases `button` there.
  void Release(Vector2 screen, PointerButton button = PointerButton::Left);
  /// Events fed and not applied yet.
  std::size_t PendingCount() const { return pending_.size(); }

  // ---- the frame's state ----
  /// The pointer's screen position after the frame's events (the mouse position).
  Vector2 MousePosition() const { return position_; }
  /// True while `button` is held.
  bool GetMouseButton(PointerButton button) const;
  /// True in the frame in which `button` was pressed.
  bool GetMouseButtonDown(PointerButton button) const;
  /// True in the frame in which `button` was released.
  bool GetMouseButtonUp(PointerButton button) const;
  /// 1 while the primary (left) button is held, else 0.
  int TouchCount() const { return held_[0] ? 1 : 0; }
  /// The events applied in this frame, in the order they were fed.
  const std::vector<PointerInput>& FrameEvents() const { return frame_; }

  /// Applies the fed events as the state of a new frame (called by the frame loop).
  void BeginFrame();

 private:
  void Feed(PointerInput::Kind kind, Vector2 screen, PointerButton button);

  std::vector<PointerInput> pending_;
  std::vector<PointerInput> frame_;
  Vector2 position_;
  std::array<bool, kPointerButtonCount> held_{};
  std::array<bool, kPointerButtonCount> down_{};
  std::array<bool, kPointerButtonCount> up_{};
};

}  // namespace ruvo::engine
