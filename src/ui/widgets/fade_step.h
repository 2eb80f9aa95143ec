#pragma once
// The opacity fade of a canvas group as a timed step: at its first advance it takes the group's
// opacity as the start, then each frame adds the frame's game time and sets the opacity that far
// between start and target, and once the time has reached the duration sets the target exactly
// and calls `done` (if given). A duration of 0 or less sets the target at the first advance. The
// step ends without `done` when the group is destroyed.
#include <functional>

#include "engine/timed_step/timed_step_scheduler.h"

namespace ruvo::engine {
class CanvasGroup;
}

namespace ruvo::ui {

/// A fade of `group` to `alpha` over `duration` seconds, to start on a component. A non-finite
/// `alpha` or a NaN `duration` raises ArgumentError.
engine::TimedStepScheduler::StepFunction FadeStep(engine::CanvasGroup& group, float alpha,
                                                  float duration,
                                                  std::function<void()> done = nullptr);

}  // namespace ruvo::ui
