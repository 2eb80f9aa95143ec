/*
 * Owns the parts of one engine and drives them a frame at a time. Step validates its input,
 * advances the time, lets the frame loop run the frame and then cleans up destroyed objects and
 * empty slots. Quit, focus and pause changes are recorded first and then broadcast through the
 * loop. Errors raised in hooks come back through ReportError.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/errors.h"
#include "engine/component.h"
#include "engine/timed_step/timed_step_scheduler.h"
#include "engine/tween/tween_runner.h"
#include "engine/ui/canvas_update_registry.h"

namespace ruvo::engine {
namespace {

// Engines alive in this process, oldest first; Current() is the newest.
std::vector<Engine*>& LiveEngines() {
  static std::vector<Engine*> engines;
  return engines;
}

// The hook name is a string_view and need not end in a null character, so it is printed with an
// explicit length.
void PrintError(const CallbackError& e) {
  std::string where = e.component != nullptr ? " of '" + e.component->Name() + "'" : "";
  std::fprintf(stderr, "ruvo engine: %.*s%s raised: %s\n", static_cast<int>(e.hook.size()),
               e.hook.data(), where.c_str(), e.message.c_str());
}

}  // namespace

Engine::Engine()
    : canvasUpdates_(std::make_unique<CanvasUpdateRegistry>(*this)),
      timedSteps_(std::make_unique<TimedStepScheduler>(*this)),
      tweens_(std::make_unique<TweenRunner>(*this)),
      loop_(std::make_unique<FrameLoop>(*this)),
      scene_(std::make_unique<Scene>(*this)) {
  LiveEngines().push_back(this);
}

// The objects go while the loop still exists, since their last hooks run through it. The engine
// leaves the live list last, so Current() can still find it during those hooks.
Engine::~Engine() {
  scene_->DestroyAll();
  scene_.reset();
  loop_.reset();
  auto& engines = LiveEngines();
  engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
}

bool Engine::Step(float unscaledSeconds) {
  if (stepping_) throw InvalidOperationError("Engine::Step cannot be called inside a frame");
  if (!std::isfinite(unscaledSeconds) || unscaledSeconds < 0.0f) {
    throw ArgumentOutOfRangeError("frame step must be a finite value >= 0, got " +
                                  std::to_string(unscaledSeconds));
  }
  if (application_.paused_) return false;
  // A guard object clears the flag even if the frame throws; otherwise each later Step would be
  // refused.
  struct SteppingFlag {
    bool& flag;
    explicit SteppingFlag(bool& f) : flag(f) { flag = true; }
    ~SteppingFlag() { flag = false; }
  } stepping(stepping_);
  time_.BeginFrame(unscaledSeconds);
  loop_->RunFrame(time_);
  // Destruction waits until the frame's walks are over, and Compact follows to close the slots
  // emptied by then.
  scene_->FlushDestroyed();
  loop_->Compact();
  return true;
}

void Engine::RunFixed(int frames) {
  if (frames < 0) {
    throw ArgumentOutOfRangeError("frame count must be >= 0, got " + std::to_string(frames));
  }
  // The step is read anew for each frame, so a change made by a hook applies to the next one.
  // While paused, these calls run nothing.
  for (int i = 0; i < frames; ++i) Step(time_.FixedDeltaTime());
}

void Engine::Quit() {
  // The flag is set before the broadcast, so a quit hook that calls Quit again does not start a
  // second one.
  if (quit_notified_) return;
  quit_notified_ = true;
  application_.quitting_ = true;
  loop_->BroadcastQuit();
}

void Engine::SetFocus(bool focused) {
  if (application_.focused_ == focused) return;
  application_.focused_ = focused;
  loop_->BroadcastFocus(focused);
}

void Engine::SetPaused(bool paused) {
  if (application_.paused_ == paused) return;
  application_.paused_ = paused;
  loop_->BroadcastPause(paused);
}

void Engine::SetErrorHandler(ErrorHandler handler) { error_handler_ = std::move(handler); }

void Engine::ReportError(const CallbackError& error) noexcept {
  try {
    if (error_handler_) {
      error_handler_(error);
    } else {
      PrintError(error);
    }
  } catch (...) {
    // A failing handler must not take the frame down; the default sink still sees the error.
    try {
      PrintError(error);
    } catch (...) {
    }
  }
}

Engine* Engine::Current() {
  auto& engines = LiveEngines();
  return engines.empty() ? nullptr : engines.back();
}

}  // namespace ruvo::engine
