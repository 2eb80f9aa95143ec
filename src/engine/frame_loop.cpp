/*
 * Keeps the registry of components and calls their lifecycle and frame hooks in a fixed order.
 * Reconcile brings a component in or out of effect and queues its Start; RunFrame then runs queued
 * starts, fixed steps, the phases and the canvas rebuild. Each component knows its index in all_,
 * and walks go by index, so removal only nulls a slot and Compact closes the gaps when walk_depth_
 * is 0. Exceptions from component and frame hooks go to Engine::ReportError, so one failure does
 * not end the frame.
 */
#include "engine/frame_loop.h"

#include <algorithm>
#include <exception>
#include <string>

#include "common/errors.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/timed_step/timed_step_scheduler.h"
#include "engine/tween/tween_runner.h"
#include "engine/ui/canvas_update_registry.h"

namespace ruvo::engine {
namespace {

// Counts nested walks so the registry is compacted only when nobody holds an index into it.
class WalkGuard {
 public:
  explicit WalkGuard(int& depth) : depth_(depth) { ++depth_; }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;
  ~WalkGuard() { --depth_; }

 private:
  int& depth_;
};

}  // namespace

FrameLoop::FrameLoop(Engine& engine) : engine_(&engine) {}

FrameLoop::~FrameLoop() = default;

FrameLoop::HookHandle FrameLoop::AddHook(FramePhase phase, std::function<void()> hook) {
  if (!hook) throw ArgumentError("AddHook: the hook function is empty");
  auto index = static_cast<std::size_t>(phase);
  if (index >= kFramePhaseCount) throw ArgumentOutOfRangeError("AddHook: unknown frame phase");
  std::uint64_t id = next_hook_id_++;
  // Each hook has its own allocation, so a running hook stays at its address when it adds others
  // and the list grows.
  hooks_[index].push_back(std::make_unique<Hook>(Hook{id, std::move(hook)}));
  return HookHandle{id};
}

bool FrameLoop::RemoveHook(HookHandle handle) {
  if (!handle) return false;
  for (auto& list : hooks_) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      Hook& h = **it;
      if (h.id != handle.id || h.removed) continue;
      // During a walk the hook is only marked: erasing would shift the indices and could destroy
      // the function being executed. Compact erases it later.
      h.removed = true;
      if (walk_depth_ == 0) list.erase(it);
      return true;
    }
  }
  return false;
}

// With 100 slots, 49 live components trigger compaction and 50 do not. It has to happen before
// slot_ is taken from the size. The phase is read once here, so a later change in what UpdatePhase
// returns has no effect on this registration.
void FrameLoop::Register(Component& c) {
  // Compact before growing when more than half the slots are empty and nobody walks them.
  if (walk_depth_ == 0 && all_.size() > 64 && live_count_ * 2 < all_.size()) Compact();
  c.phase_ = c.UpdatePhase();
  c.slot_ = all_.size();
  all_.push_back(&c);
  ++live_count_;
}

void FrameLoop::Unregister(Component& c) {
  // A cleared slot marks a component as already unregistered, so a second call does nothing and
  // live_count_ stays right.
  if (c.slot_ == Component::kNoSlot) return;
  all_[c.slot_] = nullptr;
  c.slot_ = Component::kNoSlot;
  --live_count_;
}

void FrameLoop::Compact() {
  if (walk_depth_ > 0) return;
  std::size_t out = 0;
  // Keeps the registration order: A, null, B becomes A, B, with B's slot_ now 1. The write index
  // never passes the read position, so nothing unread is overwritten.
  for (Component* c : all_) {
    if (c == nullptr) continue;
    c->slot_ = out;
    all_[out++] = c;
  }
  all_.resize(out);
  for (auto& list : hooks_) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& h) { return h->removed; }),
               list.end());
  }
}

void FrameLoop::Invoke(Component& c, std::string_view hook, void (Component::*method)()) {
  try {
    (c.*method)();
  } catch (const std::exception& e) {
    engine_->ReportError({hook, &c, e.what()});
  } catch (...) {
    engine_->ReportError({hook, &c, "unknown exception"});
  }
}

void FrameLoop::Invoke(Component& c, std::string_view hook, void (Component::*method)(bool),
                       bool arg) {
  try {
    (c.*method)(arg);
  } catch (const std::exception& e) {
    engine_->ReportError({hook, &c, e.what()});
  } catch (...) {
    engine_->ReportError({hook, &c, "unknown exception"});
  }
}

void FrameLoop::Reconcile(Component& c) {
  if (c.owner_ == nullptr || c.is_transform_ || c.destroy_called_) return;
  // Taken before any hook runs, because Awake may destroy the component and c must not be touched
  // after that.
  LifeRef life = c.Life();
  GameObject& go = *c.owner_;
  bool objectActive = go.ActiveInHierarchy();
  // Awake depends on the object's activity, not on enabled_, so a disabled component on an active
  // object still awakes, once.
  if (objectActive && !c.awoken_ && !c.marked_) {
    c.awoken_ = true;
    Invoke(c, "Awake", &Component::Awake);
    if (!life.Alive() || c.destroy_called_) return;
    // Awake may have changed the object's activity, so the earlier answer is stale.
    objectActive = go.ActiveInHierarchy();
  }
  // A component's timed steps end with its object's activity, not with its own flag (a disabled
  // component's object may go inactive and come back within one frame).
  if (!objectActive) engine_->GetTimedSteps().StopAll(c);
  bool want = objectActive && c.awoken_ && c.enabled_ && !c.marked_;
  if (want == c.in_effect_) return;
  // The flag changes before the call, so a nested change from inside the hook sees the new
  // state and neither hook runs twice in a row.
  c.in_effect_ = want;
  if (want) {
    // start_queued_ prevents a second entry when a component is switched off and on before its
    // Start. Queueing precedes OnEnable because that hook may destroy the component.
    if (!c.started_ && !c.start_queued_) {
      c.start_queued_ = true;
      pending_starts_.push_back({&c, c.Life()});
    }
    Invoke(c, "OnEnable", &Component::OnEnable);
  } else {
    Invoke(c, "OnDisable", &Component::OnDisable);
  }
}

void FrameLoop::CallOnDestroy(Component& c) {
  if (c.destroy_called_) return;
  // Set before the hook, so a nested call returns at once and Reconcile no longer brings the
  // component into effect.
  c.destroy_called_ = true;
  engine_->GetTimedSteps().StopAll(c);
  if (c.awoken_) Invoke(c, "OnDestroy", &Component::OnDestroy);
}

template <class F>
void FrameLoop::ForEachComponent(F&& f) {
  WalkGuard guard(walk_depth_);
  // The size is fixed at the start, so components registered during the walk wait for the next
  // one. Those unregistered meanwhile leave a null, which is skipped.
  for (std::size_t i = 0, n = all_.size(); i < n; ++i) {
    if (Component* c = all_[i]) f(*c);
  }
}

void FrameLoop::RunFrame(Time& time) {
  struct FrameFlag {
    bool& flag;
    explicit FrameFlag(bool& f) : flag(f) { flag = true; }
    ~FrameFlag() { flag = false; }
  } inFrame(in_frame_);
  // Starts come first, so a component started here also gets this frame's fixed steps and updates.
  // One enabled later in the frame waits for the next, as updates require started_.
  RunStarts();
  RunFixedSteps(time);
  for (std::size_t p = 0; p < kFramePhaseCount; ++p) RunPhase(static_cast<FramePhase>(p));
  current_phase_ = FramePhase::EndOfFrame;
  engine_->GetCanvasUpdates().PerformUpdate();
}

// Runs before the components' Update of the same phase, so Late updates and LateUpdate see what
// the tweens did this frame.
void FrameLoop::RunEnginePass(FramePhase phase) {
  switch (phase) {
    case FramePhase::Input:
      engine_->GetInput().BeginFrame();
      break;
    case FramePhase::Late:
      engine_->GetTweens().Tick();
      break;
    case FramePhase::TimedSteps:
      engine_->GetTimedSteps().RunPass();
      break;
    default:
      break;
  }
}

void FrameLoop::RunStarts() {
  // Components that become due while this batch starts wait for the next frame.
  std::vector<StartEntry> batch;
  batch.swap(pending_starts_);
  for (StartEntry& e : batch) {
    // The life is checked before the pointer is used, since the component may have been destroyed
    // while queued or by an earlier Start in this batch.
    if (!e.life.Alive()) continue;
    Component& c = *e.component;
    c.start_queued_ = false;
    if (c.started_ || !c.in_effect_) continue;  // re-queued when enabled again
    c.started_ = true;
    Invoke(c, "Start", &Component::Start);
  }
}

void FrameLoop::RunFixedSteps(Time& time) {
  struct FixedFlag {
    bool& flag;
    explicit FixedFlag(bool& f) : flag(f) { flag = true; }
    ~FixedFlag() { flag = false; }
  };
  // TakeFixedStep gets the number of steps already taken this frame and decides whether another
  // runs, so a frame may have none or several.
  for (int taken = 0; time.TakeFixedStep(taken); ++taken) {
    FixedFlag inFixed(time.in_fixed_step_);
    ForEachComponent([&](Component& c) {
      if (c.in_effect_ && c.started_) Invoke(c, "FixedUpdate", &Component::FixedUpdate);
    });
  }
}

void FrameLoop::RunPhase(FramePhase phase) {
  current_phase_ = phase;
  RunEnginePass(phase);
  ForEachComponent([&](Component& c) {
    if (c.phase_ == phase && c.in_effect_ && c.started_) Invoke(c, "Update", &Component::Update);
  });
  // LateUpdate goes to components of every phase, after all Late updates have finished. The
  // condition is tested at each call, so one disabled earlier in the walk is skipped.
  if (phase == FramePhase::Late) {
    ForEachComponent([&](Component& c) {
      if (c.in_effect_ && c.started_) Invoke(c, "LateUpdate", &Component::LateUpdate);
    });
  }
  RunHooks(phase);
}

void FrameLoop::RunHooks(FramePhase phase) {
  auto& list = hooks_[static_cast<std::size_t>(phase)];
  WalkGuard guard(walk_depth_);
  // Hooks added to this phase by a running hook first run in the next walk.
  for (std::size_t i = 0, n = list.size(); i < n; ++i) {
    Hook* h = list[i].get();
    if (h->removed) continue;
    try {
      h->fn();
    } catch (const std::exception& e) {
      engine_->ReportError(
          {"FrameHook", nullptr, std::string(FramePhaseName(phase)) + " hook: " + e.what()});
    } catch (...) {
      engine_->ReportError(
          {"FrameHook", nullptr, std::string(FramePhaseName(phase)) + " hook: unknown exception"});
    }
  }
}

// Tests the object's activity rather than in_effect_, so disabled components on active objects are
// told too; the focus and pause broadcasts use the same rule.
void FrameLoop::BroadcastQuit() {
  ForEachComponent([&](Component& c) {
    if (c.awoken_ && !c.destroy_called_ && c.owner_->ActiveInHierarchy())
      Invoke(c, "OnApplicationQuit", &Component::OnApplicationQuit);
  });
}

void FrameLoop::BroadcastFocus(bool focused) {
  ForEachComponent([&](Component& c) {
    if (c.awoken_ && !c.destroy_called_ && c.owner_->ActiveInHierarchy())
      Invoke(c, "OnApplicationFocus", &Component::OnApplicationFocus, focused);
  });
}

void FrameLoop::BroadcastPause(bool paused) {
  ForEachComponent([&](Component& c) {
    if (c.awoken_ && !c.destroy_called_ && c.owner_->ActiveInHierarchy())
      Invoke(c, "OnApplicationPause", &Component::OnApplicationPause, paused);
  });
}

}  // namespace ruvo::engine
