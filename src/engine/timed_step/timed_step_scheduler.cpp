/*
 * Runs resumable functions for components, keeping each in its own heap entry together with its
 * current wait. Start advances a new step at once; after that RunPass checks each entry's owner,
 * asks Due whether the wait is over and lets Advance call the function and store the next wait.
 * Ending a step only sets its flag, and Compact erases flagged entries once no walk is in
 * progress. That is what lets a step call Start, Stop or StopAll while the list is being walked.
 */
#include "engine/timed_step/timed_step_scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "common/errors.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

// Float deltas of 1/60 s do not add up to 0.5 exactly; without a tolerance a half-second wait
// would end a frame late on some step sizes.
constexpr double kSecondsTolerance = 1e-5;

// Marks a walk for as long as it lives, also when an exception leaves the scope. It counts rather
// than flags because a step resumed by RunPass may call Start, which nests a second walk.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  ~DepthGuard() { --depth_; }

 private:
  int& depth_;
};

}  // namespace

TimedStepScheduler::TimedStepScheduler(Engine& engine) : engine_(&engine) {}

TimedStepScheduler::~TimedStepScheduler() = default;

TimedStepHandle TimedStepScheduler::Start(Component& owner, StepFunction step) {
  if (!step) throw ArgumentError("StartTimedStep: the step function is empty");
  if (!owner.HasGameObject()) {
    throw InvalidOperationError("StartTimedStep: the component is not attached to an object");
  }
  if (!owner.GetGameObject().ActiveInHierarchy()) {
    throw InvalidOperationError("StartTimedStep: the object '" + owner.Name() + "' is inactive");
  }
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->owner = &owner;
  entry->ownerLife = owner.Life();
  entry->fn = std::move(step);
  // The pointer survives growth of `steps_`, because the vector moves only the owning pointers and
  // not the entries.
  Entry* e = entry.get();
  steps_.push_back(std::move(entry));
  TimedStepHandle handle{e->id};
  // Keeps the entry from being erased during its first call. A step that finishes here is just
  // flagged and stays in the list until a later Compact.
  DepthGuard guard(walkDepth_);
  if (!Advance(*e)) e->stopped = true;
  return handle;
}

bool TimedStepScheduler::Advance(Entry& e) {
  e.running = true;
  std::string error;
  try {
    StepWait next = e.fn();
    e.running = false;
    // The step may have stopped itself during the call; the wait it returned is then dropped.
    if (e.stopped || next.GetKind() == StepWait::Kind::Done) return false;
    e.wait = std::move(next);
    e.waitFrame = engine_->GetTime().FrameCount();
    e.elapsed = 0.0;
    e.framesLeft = e.wait.FramesToWait();
    return true;
  } catch (const std::exception& ex) {
    error = ex.what();
  } catch (...) {
    error = "unknown exception";
  }
  e.running = false;
  // The step may have destroyed its own component before throwing, so the owner is passed on only
  // if it still passes the check.
  engine_->ReportError({"TimedStep", OwnerAlive(e) ? e.owner : nullptr, error});
  return false;
}

bool TimedStepScheduler::OwnerAlive(const Entry& e) const {
  // Must come first: once the component is gone, `owner` dangles and may not be dereferenced.
  if (!e.ownerLife.Alive()) return false;
  const Component& c = *e.owner;
  return c.HasGameObject() && !c.GetGameObject().IsMarkedForDestroy() &&
         c.GetGameObject().ActiveInHierarchy() && !c.IsMarkedForDestroy();
}

// Changes the entry's counters, so it may run only once per entry and pass.
bool TimedStepScheduler::Due(Entry& e, float delta) {
  // The frame in which a wait began does not count. Frames(1) set in frame 5 is skipped in that
  // frame's pass and comes due in frame 6.
  if (e.waitFrame == engine_->GetTime().FrameCount()) return false;
  switch (e.wait.GetKind()) {
    case StepWait::Kind::Seconds:
      e.elapsed += delta;
      return e.elapsed + kSecondsTolerance >= e.wait.SecondsToWait();
    case StepWait::Kind::Frames:
      return --e.framesLeft <= 0;
    case StepWait::Kind::Until:
      return e.wait.Condition()();
    case StepWait::Kind::Done:
      return false;
  }
  return false;
}

void TimedStepScheduler::RunPass() {
  {
    DepthGuard guard(walkDepth_);
    float delta = engine_->GetTime().DeltaTime();
    // Steps started during the pass (by a resumed step) wait for the next one.
    for (std::size_t i = 0, n = steps_.size(); i < n; ++i) {
      // A resumed step may grow the vector, but the entry itself stays put. Nothing is erased
      // during the walk, so index i keeps naming the same entry.
      Entry& e = *steps_[i];
      if (e.stopped) continue;
      // An inactive object ends the step for good; activating it again later does not resume it.
      if (!OwnerAlive(e)) {
        e.stopped = true;
        continue;
      }
      bool due = false;
      try {
        due = Due(e, delta);
      } catch (const std::exception& ex) {
        engine_->ReportError({"TimedStep", e.owner, std::string("condition: ") + ex.what()});
        e.stopped = true;
      } catch (...) {
        engine_->ReportError({"TimedStep", e.owner, "condition: unknown exception"});
        e.stopped = true;
      }
      // `stopped` is tested again because the condition called by Due may have stopped this very
      // step.
      if (due && !e.stopped && !Advance(*steps_[i])) steps_[i]->stopped = true;
    }
  }
  // Runs after the guard's scope has closed; inside it Compact would return without erasing.
  Compact();
}

bool TimedStepScheduler::Stop(TimedStepHandle handle) {
  if (!handle) return false;
  for (auto& e : steps_) {
    if (e->id != handle.id || e->stopped) continue;
    // During a walk the flag alone ends the step, and the entry is erased by a later Compact.
    e->stopped = true;
    Compact();
    return true;
  }
  return false;
}

std::size_t TimedStepScheduler::StopAll(const Component& owner) {
  if (steps_.empty()) return 0;
  std::size_t stopped = 0;
  for (auto& e : steps_) {
    if (e->owner != &owner || e->stopped) continue;
    e->stopped = true;
    ++stopped;
  }
  if (stopped > 0) Compact();
  return stopped;
}

bool TimedStepScheduler::IsRunning(TimedStepHandle handle) const {
  if (!handle) return false;
  for (const auto& e : steps_) {
    // The owner is checked as well, since a step whose owner is gone stays unflagged until the
    // next pass.
    if (e->id == handle.id) return !e->stopped && OwnerAlive(*e);
  }
  return false;
}

std::size_t TimedStepScheduler::Count() const {
  std::size_t n = 0;
  for (const auto& e : steps_) n += (!e->stopped && OwnerAlive(*e)) ? 1 : 0;
  return n;
}

void TimedStepScheduler::Compact() {
  // A running step's function is still on the stack; it is released after it returns.
  if (walkDepth_ > 0) return;
  // remove_if keeps the order of the remaining entries, so steps go on being visited in the order
  // they were started.
  steps_.erase(std::remove_if(steps_.begin(), steps_.end(),
                              [](const auto& e) { return e->stopped && !e->running; }),
               steps_.end());
}

}  // namespace ruvo::engine
