/*
 * Builds a step function that moves a canvas group's opacity in a straight line to its target, a
 * bit at each advance. Its progress lives in a state shared by the copies of that function.
 */
#include "ui/widgets/fade_step.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/ui/canvas_group.h"
#include "ui/object_ref.h"

namespace ruvo::ui {

engine::TimedStepScheduler::StepFunction FadeStep(engine::CanvasGroup& group, float alpha,
                                                  float duration, std::function<void()> done) {
  if (!std::isfinite(alpha)) throw ArgumentError("a fade needs a finite target opacity");
  // NaN would fail the comparison with the elapsed time and end the fade at once, so it is refused
  // here.
  if (std::isnan(duration)) throw ArgumentError("a fade needs a duration, got NaN");
  struct State {
    Ruvo::detail::ObjectRef<engine::CanvasGroup> group;
    engine::Engine* engine;
    float alpha;
    float duration;
    std::function<void()> done;
    bool begun = false;
    float start = 0.0f;
    float elapsed = 0.0f;
  };
  auto s =
      std::make_shared<State>(State{&group, &group.GetEngine(), alpha, duration, std::move(done)});
  return [s]() {
    engine::CanvasGroup* g = s->group.Get();
    if (g == nullptr) return engine::StepWait::Done();
    if (!s->begun) {
      s->begun = true;
      s->start = g->Alpha();
    }
    if (s->elapsed < s->duration) {
      s->elapsed += s->engine->GetTime().DeltaTime();
      // From 1 to 0.7 over 0.3 seconds, 0.15 elapsed seconds give k = 0.5 and an opacity of 0.85.
      float k = std::clamp(s->elapsed / s->duration, 0.0f, 1.0f);
      g->SetAlpha(s->start + (s->alpha - s->start) * k);
      return engine::StepWait::NextFrame();
    }
    // With a positive duration this comes one advance after k reached 1, and the call to done with
    // it.
    g->SetAlpha(s->alpha);
    if (s->done) s->done();
    return engine::StepWait::Done();
  };
}

}  // namespace ruvo::ui
