/*
 * Queues pointer events as they are fed and turns them into one frame's state in a single step.
 * Feed checks each event and appends it to pending_; BeginFrame takes the whole queue and replays
 * it in order. The button getters read arrays that change only in that replay.
 */
#include "engine/input/input.h"

#include <cmath>

#include "common/errors.h"

namespace ruvo::engine {
namespace {

std::size_t IndexOf(PointerButton button) {
  auto i = static_cast<std::size_t>(button);
  if (i >= kPointerButtonCount) throw ArgumentOutOfRangeError("unknown pointer button");
  return i;
}

}  // namespace

Input::Input() = default;

void Input::Feed(PointerInput::Kind kind, Vector2 screen, PointerButton button) {
  // Called just for its range check, so a bad button throws before anything is queued.
  IndexOf(button);
  if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) {
    throw ArgumentOutOfRangeError("a pointer position must be finite");
  }
  pending_.push_back({kind, screen, button});
}

void Input::Move(Vector2 screen) { Feed(PointerInput::Kind::Move, screen, PointerButton::Left); }

void Input::Press(Vector2 screen, PointerButton button) {
  Feed(PointerInput::Kind::Press, screen, button);
}

void Input::Release(Vector2 screen, PointerButton button) {
  Feed(PointerInput::Kind::Release, screen, button);
}

bool Input::GetMouseButton(PointerButton button) const { return held_[IndexOf(button)]; }

bool Input::GetMouseButtonDown(PointerButton button) const { return down_[IndexOf(button)]; }

bool Input::GetMouseButtonUp(PointerButton button) const { return up_[IndexOf(button)]; }

void Input::BeginFrame() {
  frame_.clear();
  // Leaves pending_ empty, so events fed from now on wait for the next BeginFrame.
  frame_.swap(pending_);
  down_.fill(false);
  up_.fill(false);
  for (const PointerInput& e : frame_) {
    position_ = e.position;
    std::size_t b = IndexOf(e.button);
    if (e.kind == PointerInput::Kind::Press) {
      // A press of a held button (a front end that lost a release) counts once.
      if (!held_[b]) down_[b] = true;
      held_[b] = true;
    } else if (e.kind == PointerInput::Kind::Release) {
      // A release counts only if the button was held; press then release in one frame leaves down_
      // and up_ true, held_ false.
      if (held_[b]) up_[b] = true;
      held_[b] = false;
    }
  }
}

}  // namespace ruvo::engine
