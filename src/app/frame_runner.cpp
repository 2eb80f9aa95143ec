/*
 * Drives the engine one fixed step at a time until it quits, reaches the frame limit or fails.
 * Step compares the log counters before and after each frame, and Fail turns a problem into the
 * stored reason that ends Run. ExitCode and Summary then report from the totals.
 */
#include "app/frame_runner.h"

#include <chrono>
#include <thread>

#include "framework/service/service_list.h"
#include "framework/thread/main_thread_queue_component.h"

namespace ruvo::app {
using framework::Log;
using framework::LogLevel;

namespace {

std::string Plural(std::uint64_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

FrameRunner::FrameRunner(FrameRunOptions options) : options_(options) {}

void FrameRunner::Prepare() const {
  if (auto* queue = framework::ServiceList::Get<framework::MainThreadQueueComponent>()) {
    queue->SetFixedStepDelivery(!options_.realtime);
  }
}

void FrameRunner::Fail(const std::string& reason) {
  // The first reason is kept; later ones are neither stored nor logged.
  if (!failure_.empty()) return;
  failure_ = reason;
  Log::Error("{0}", reason);
}

bool FrameRunner::Step(engine::Engine& engine, const FrameCheck& check) {
  const float step = engine.GetTime().FixedDeltaTime();
  if (options_.realtime) {
    using Clock = std::chrono::steady_clock;
    const auto frameTime =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
    // Each deadline builds on the previous one, not on the current time, so delays do not
    // accumulate: after a late frame the sleep is shorter or returns at once.
    nextFrame_ = frames_ == 0 ? Clock::now() + frameTime : nextFrame_ + frameTime;
    std::this_thread::sleep_until(nextFrame_);
  }
  const std::uint64_t fatalBefore = counter_.Count(LogLevel::Fatal);
  const std::uint64_t failuresBefore = counter_.Failures();
  engine.Step(step);
  ++frames_;
  // Only messages logged during this step count here, whereas ExitCode looks at the totals.
  if (counter_.Count(LogLevel::Fatal) > fatalBefore) {
    Fail("stopped at the end of frame " + std::to_string(frames_) +
         ": a fatal message was logged");
  } else if (options_.strict && counter_.Failures() > failuresBefore) {
    Fail("stopped at the end of frame " + std::to_string(frames_) +
         ": an error was logged and the run is strict");
  } else if (check) {
    if (std::string reason = check(); !reason.empty()) Fail(reason);
  }
  return !Failed();
}

RunEnd FrameRunner::Run(engine::Engine& engine, const FrameCheck& check) {
  while (!engine.QuitRequested() && frames_ < options_.frameLimit) {
    if (!Step(engine, check)) return RunEnd::Failed;
  }
  // Quit is tested before the limit, so a quit requested in the last allowed frame is reported as
  // Quit.
  return engine.QuitRequested() ? RunEnd::Quit : RunEnd::FrameLimit;
}

int FrameRunner::ExitCode() const {
  if (Failed() || counter_.Count(LogLevel::Fatal) > 0) return 1;
  if (options_.strict && counter_.Failures() > 0) return 1;
  return 0;
}

std::string FrameRunner::Summary() const {
  return Plural(Errors(), "error") + ", " + Plural(Warnings(), "warning");
}

}  // namespace ruvo::app
