#pragma once
// The order of one frame and the registry of components that it updates. A frame:
//   1. Start of every component due to start (those that became enabled and active before);
//   2. fixed steps: FixedUpdate of started components, as many steps as the scaled time calls
//      for (capped by Time::MaximumDeltaTime);
//   3. for each FramePhase in order: the engine's own pass of that phase (Input: the pointer
//      events fed since the last frame become the frame's input state; Late: the tweens
//      advance; TimedSteps: the timed steps resume), then Update of that phase's components
//      (creation order), in the Late phase then LateUpdate of every component (creation
//      order), then the phase's hooks (registration order);
//   4. the rebuild of the UI graphics whose meshes were asked for or whose rectangles changed;
//   5. end-of-frame destruction (run by the engine).
// Lists may change while they are walked: a component destroyed in the pass is not called
// again; one added in the pass waits for its Start next frame; a hook added in its own
// phase's pass first runs in the next frame's.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "common/trackable.h"
#include "engine/frame_phase.h"

namespace ruvo::engine {

class Component;
class Engine;
class Time;

class FrameLoop {
 public:
  /// Names one hook for removal; 0 is no hook.
  struct HookHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
  };

  explicit FrameLoop(Engine& engine);
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;
  ~FrameLoop();

  /// Registers `hook` to run once a frame in `phase`, after that phase's components. An empty
  /// function raises ArgumentError.
  HookHandle AddHook(FramePhase phase, std::function<void()> hook);
  /// Removes a hook (also from inside a running hook); false when it was not registered.
  bool RemoveHook(HookHandle handle);
  /// True while a frame is running.
  bool InFrame() const { return in_frame_; }
  /// The phase being run; meaningful only InFrame.
  FramePhase CurrentPhase() const { return current_phase_; }
  /// Number of components in the registry.
  std::size_t ComponentCount() const { return live_count_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class GameObject;
  friend class Component;

  // Held by pointer so a hook stays where it is while it runs, even if the list grows or it
  // removes itself; removed hooks are erased once no walk is in progress.
  struct Hook {
    std::uint64_t id;
    std::function<void()> fn;
    bool removed = false;
  };
  struct StartEntry {
    Component* component;
    LifeRef life;
  };

  void Register(Component& c);
  void Unregister(Component& c);
  // Brings the component's Awake/OnEnable/OnDisable up to its current state.
  void Reconcile(Component& c);
  // Runs OnDestroy once, if Awake ran.
  void CallOnDestroy(Component& c);
  // Runs one frame's steps 1 to 4.
  void RunFrame(Time& time);
  void RunStarts();
  void RunFixedSteps(Time& time);
  void RunPhase(FramePhase phase);
  void RunHooks(FramePhase phase);
  // The engine's own work at the start of a phase.
  void RunEnginePass(FramePhase phase);
  // Drops the registry's empty slots once no walk is in progress.
  void Compact();
  // Calls `f` for each component registered when the walk began, in creation order.
  template <class F>
  void ForEachComponent(F&& f);
  // The application hooks, for every awoken component whose object is active.
  void BroadcastQuit();
  void BroadcastFocus(bool focused);
  void BroadcastPause(bool paused);

  // Calls one hook of a component, reporting what escapes it to the engine.
  void Invoke(Component& c, std::string_view hook, void (Component::*method)());
  void Invoke(Component& c, std::string_view hook, void (Component::*method)(bool), bool arg);

  Engine* engine_;
  std::vector<Component*> all_;  // creation order, null where removed
  std::vector<StartEntry> pending_starts_;
  std::vector<std::unique_ptr<Hook>> hooks_[kFramePhaseCount];
  std::uint64_t next_hook_id_ = 1;
  std::size_t live_count_ = 0;
  int walk_depth_ = 0;
  bool in_frame_ = false;
  FramePhase current_phase_ = FramePhase::Input;
};

}  // namespace ruvo::engine
