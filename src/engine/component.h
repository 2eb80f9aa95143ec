#pragma once
// Base of everything attached to a game object. The engine calls the lifecycle hooks:
//   Awake      once, when the component is added to an object active in the hierarchy, or else
//              when its object first becomes active in the hierarchy (even while disabled);
//   OnEnable   when it becomes enabled and its object active in the hierarchy (after Awake);
//   Start      once, at the beginning of the first frame in which it is enabled and active,
//              before its first Update; a component added during a frame starts the next one;
//   FixedUpdate, Update, LateUpdate  each frame while enabled, active and started;
//   OnDisable  when it stops being enabled and active (also on destruction);
//   OnDestroy  once, on destruction, if Awake ran.
// The application hooks reach every component whose object is active in the hierarchy.
// An exception escaping a hook is reported to the engine's error handler; the frame goes on.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/frame_phase.h"
#include "engine/object.h"
#include "engine/timed_step/timed_step_scheduler.h"

namespace ruvo::engine {

class GameObject;
class Transform;
class Engine;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  /// The name of the game object (empty for a component not attached).
  const std::string& Name() const override;
  /// True once the component belongs to a game object.
  bool HasGameObject() const { return owner_ != nullptr; }
  /// The owning game object; InvalidOperationError for a component not attached.
  GameObject& GetGameObject() const;
  /// The owning game object's transform.
  Transform& GetTransform() const;
  /// The engine that runs the owning game object.
  Engine& GetEngine() const;

  /// The component's own enabled flag.
  bool Enabled() const { return enabled_; }
  /// Enables or disables the component (OnEnable/OnDisable as the state changes). A Transform
  /// cannot be disabled: InvalidOperationError.
  void SetEnabled(bool enabled);
  /// True when enabled, its object active in the hierarchy and not marked for destruction.
  bool IsActiveAndEnabled() const { return in_effect_; }
  /// True once Start has run.
  bool Started() const { return started_; }
  /// True after Destroy was called on the component or its object.
  bool IsMarkedForDestroy() const;

  /// Starts a timed step owned by this component (see TimedStepScheduler::Start).
  TimedStepHandle StartTimedStep(TimedStepScheduler::StepFunction step);
  /// Stops one of the engine's timed steps; false when it is not running.
  bool StopTimedStep(TimedStepHandle handle);
  /// Stops every timed step this component started; returns how many were running.
  std::size_t StopAllTimedSteps();

  /// The phase whose pass runs this component's Update; gameplay by default.
  virtual FramePhase UpdatePhase() const { return FramePhase::ScriptObjects; }

  // The two templates below are defined in game_object.h, which their callers include.
  /// First component of type T (or derived) on the same game object, null if none.
  template <class T>
  T* GetComponent() const;
  /// Every component of type T (or derived) on the same game object.
  template <class T>
  std::vector<T*> GetComponents() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}

 private:
  friend class FrameLoop;
  friend class Scene;
  friend class GameObject;
  friend class Transform;

  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool is_transform_ = false;
  bool awoken_ = false;
  bool in_effect_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool start_queued_ = false;
  bool marked_ = false;  // Destroy called on this component
  bool destroy_called_ = false;
  FramePhase phase_ = FramePhase::ScriptObjects;  // read once, when registered
  std::size_t slot_ = kNoSlot;                    // index in the frame loop's registry
};

}  // namespace ruvo::engine
