#include "timer/timer_component.h"

#include <utility>

#include "engine/engine.h"

namespace Ruvo {

TimerComponent::TimerComponent() {
  mHelper.init();
  mUnscaledTimeHelper.init();
}

int TimerComponent::Add(int delay, int cycle, TimerHandler handler) {
  return mHelper.add(delay, cycle, std::move(handler));
}

int TimerComponent::AddUnscaled(int delay, int cycle, TimerHandler handler) {
  return mUnscaledTimeHelper.add(delay, cycle, std::move(handler));
}

void TimerComponent::Delete(int id) { mHelper.del(id); }

void TimerComponent::DeleteUnscaled(int id) { mUnscaledTimeHelper.del(id); }

void TimerComponent::DeleteAll() {
  // Reset in place rather than replacing the clocks: this may run inside one of their ticks.
  // Handlers already taken for firing in that tick are dropped with the rest.
  mHelper.Reset();
  mUnscaledTimeHelper.Reset();
  mScaledOwed = 0.0f;
  mUnscaledOwed = 0.0f;
  mUnscaledFirst = false;
}

void TimerComponent::Update() {
  const ruvo::engine::Time& time = GetEngine().GetTime();
  const float scaled = mScaledOwed + time.DeltaTime();
  const float unscaled = mUnscaledOwed + time.UnscaledDeltaTime();
  mScaledOwed = 0.0f;
  mUnscaledOwed = 0.0f;

  auto tickScaled = [&] {
    mTimerCount = mHelper.Count();
    mHelper.tick(scaled);
  };
  if (mUnscaledFirst) {
    // The previous frame's scaled tick failed before the unscaled clock's turn.
    mUnscaledFirst = false;
    try {
      mUnscaledTimeHelper.tick(unscaled);
    } catch (...) {
      mScaledOwed = scaled;
      throw;
    }
    tickScaled();
    return;
  }
  try {
    tickScaled();
  } catch (...) {
    mUnscaledOwed = unscaled;
    mUnscaledFirst = true;
    throw;
  }
  mUnscaledTimeHelper.tick(unscaled);
}

}  // namespace Ruvo
