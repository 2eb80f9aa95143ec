#pragma once
// The frame loop of the `run` and `script` commands, with their error policy.
//
// Frames are steps of the engine's fixed step. In fixed-step runs (the default) they run as fast
// as the processor allows and the main-thread queue delivers tracked work in lockstep with the
// frames (see MainThreadQueue), so the same game gives the same frames on every machine, except
// for what arrives from the network. Real-time runs pace frames by the wall clock and deliver
// results as they arrive.
//
// Errors. A device keeps playing after an error, and so does a run: an error is logged and the
// next frame begins. A run stops with a failure at the end of a frame that logged a fatal
// message, when the caller says there is nothing to play, or, in strict runs, at the end of the
// first frame that logged an error. Counts include everything from the runner's construction,
// the teardown too; Summary gives them for the run's last line.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "framework/log/log.h"

namespace ruvo::app {

struct FrameRunOptions {
  long long frameLimit = 36000;  // frames at most, the first included
  bool realtime = false;         // pace frames by the wall clock
  bool strict = false;           // stop at the end of the first frame that logged an error
};

/// How a run ended.
enum class RunEnd {
  Quit,          // the scripts asked to quit
  FrameLimit,    // the frame limit was reached
  Failed,        // a fatal message, an error in a strict run, or nothing to play
};

class FrameRunner {
 public:
  /// Checked after every frame; returns a reason to stop the run as failed, or empty to go on.
  using FrameCheck = std::function<std::string()>;

  explicit FrameRunner(FrameRunOptions options);

  /// Sets the main-thread queue's delivery for the options (fixed-step unless real-time); call
  /// after the start scene is built.
  void Prepare() const;
  /// Runs one frame and applies the policy to it; false when the run must stop as failed
  /// (the reason is logged).
  bool Step(engine::Engine& engine, const FrameCheck& check = {});
  /// Runs frames until the scripts quit, the frame limit or a failure; `check` runs after each.
  RunEnd Run(engine::Engine& engine, const FrameCheck& check = {});

  /// Frames run so far.
  long long Frames() const { return frames_; }
  /// True once a frame or a check failed the run.
  bool Failed() const { return !failure_.empty(); }
  /// Marks the run failed with `reason` (logged at error level).
  void Fail(const std::string& reason);
  /// Errors and fatal messages since construction.
  std::uint64_t Errors() const { return counter_.Failures(); }
  /// Warnings since construction.
  std::uint64_t Warnings() const { return counter_.Count(framework::LogLevel::Warning); }
  /// The exit status: 1 when the run failed or a fatal message was logged (teardown included),
  /// or in a strict run any error; 0 otherwise.
  int ExitCode() const;
  /// "N errors, M warnings", for the run's last line.
  std::string Summary() const;

 private:
  FrameRunOptions options_;
  framework::LogCounter counter_;
  long long frames_ = 0;
  std::string failure_;
  std::chrono::steady_clock::time_point nextFrame_;  // real-time runs
};

}  // namespace ruvo::app
