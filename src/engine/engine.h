#pragma once
// One headless engine: the scene, time, the frame loop, layer names, quality levels and
// application facts.
// Engines are independent; several may exist one after another (or side by side) in one
// process. Everything runs on the thread that steps the engine.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/input/input.h"
#include "engine/layers.h"
#include "engine/quality_settings.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace ruvo::engine {

class CanvasUpdateRegistry;
class Component;
class TimedStepScheduler;
class TweenRunner;

/// What escaped a lifecycle hook or a frame hook.
struct CallbackError {
  std::string_view hook;       // "Update", "OnEnable", "hook:Late" ...
  const Component* component;  // null for frame hooks; valid only during the report
  std::string message;
};

class Engine {
 public:
  using ErrorHandler = std::function<void(const CallbackError&)>;

  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  /// Destroys every object in reverse order of creation (OnDisable and OnDestroy run).
  ~Engine();

  Scene& GetScene() { return *scene_; }
  const Scene& GetScene() const { return *scene_; }
  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  FrameLoop& GetFrameLoop() { return *loop_; }
  Application& GetApplication() { return application_; }
  const Application& GetApplication() const { return application_; }
  Layers& GetLayers() { return layers_; }
  const Layers& GetLayers() const { return layers_; }
  QualitySettings& GetQualitySettings() { return quality_; }
  const QualitySettings& GetQualitySettings() const { return quality_; }
  /// The pointer's state for the frame, and where a front end feeds pointer events.
  Input& GetInput() { return input_; }
  const Input& GetInput() const { return input_; }
  /// The timed steps that components started.
  TimedStepScheduler& GetTimedSteps() { return *timedSteps_; }
  /// The running tweens.
  TweenRunner& GetTweens() { return *tweens_; }
  /// The enabled UI graphics and their mesh rebuilds.
  CanvasUpdateRegistry& GetCanvasUpdates() { return *canvasUpdates_; }

  /// Runs one frame of `unscaledSeconds`; returns false without running one while the
  /// application is paused. A negative or non-finite step raises ArgumentOutOfRangeError;
  /// stepping from inside a frame raises InvalidOperationError.
  bool Step(float unscaledSeconds);
  /// Runs `frames` frames of the fixed step; a negative count raises ArgumentOutOfRangeError.
  void RunFixed(int frames);

  /// Tells every component that the application quits (once; later calls do nothing).
  void Quit();
  /// Records focus and, when it changes, tells every component.
  void SetFocus(bool focused);
  /// Records pause and, when it changes, tells every component. Paused, Step runs no frames.
  void SetPaused(bool paused);
  /// Asks the run loop to end (the runner then calls Quit).
  void RequestQuit() { quit_requested_ = true; }
  /// True once RequestQuit was called.
  bool QuitRequested() const { return quit_requested_; }

  /// Replaces the receiver of hook errors; an empty handler restores the default (stderr).
  void SetErrorHandler(ErrorHandler handler);
  /// Passes an error to the handler; never throws.
  void ReportError(const CallbackError& error) noexcept;

  /// The most recently created engine that still exists; null if none.
  static Engine* Current();

 private:
  Time time_;
  Application application_;
  Layers layers_;
  QualitySettings quality_;
  ErrorHandler error_handler_;
  Input input_;
  // Outlive the scene: its teardown still stops timed steps and unregisters graphics.
  std::unique_ptr<CanvasUpdateRegistry> canvasUpdates_;
  std::unique_ptr<TimedStepScheduler> timedSteps_;
  std::unique_ptr<TweenRunner> tweens_;
  std::unique_ptr<FrameLoop> loop_;
  std::unique_ptr<Scene> scene_;  // destroyed first
  bool stepping_ = false;
  bool quit_notified_ = false;
  bool quit_requested_ = false;
};

}  // namespace ruvo::engine
