#pragma once
// A short-lived UI element whose behaviour lies in a script table: a floating number, a marker
// or a bar that follows a point of the battle scene. The item calls the table's functions, each
// with the table itself as its only argument (missing ones are skipped):
//   "OnInit"    once at Init;
//   "OnRefresh" at Init and at every Refresh (the pool's Update) while the item is shown;
//   "OnCo"      at Init and then once a frame, in the timed-step pass, until Finished is set;
//   "OnReset"   when the item is hidden.
// Init stores the item under "this" in the table. Errors of the functions called by Init,
// Refresh and Reset reach their caller; those of the per-frame "OnCo" calls go to the engine's
// error handler and end the per-frame step. Main thread only.
#include "common/trackable.h"
#include "engine/component.h"
#include "engine/timed_step/timed_step_scheduler.h"
#include "script/bind/lua_value.h"

namespace ruvo::engine {
class ComponentRegistry;
class RectTransform;
}  // namespace ruvo::engine

namespace ruvo::ui {

class UIItem : public engine::Component {
 public:
  UIItem();
  ~UIItem() override;

  /// Set by the script when the item is done; the pool hides a finished item at its next Update.
  bool Finished() const { return finished_; }
  void SetFinished(bool finished) { finished_ = finished; }
  /// The item's own rectangle, taken at Init; null before, or when the item has none.
  engine::RectTransform* RectTransform() const;
  /// Replaces the rectangle the item moves.
  void SetRectTransform(engine::RectTransform* rect);
  /// The parent's rectangle, taken at Init: the space the item is placed in.
  engine::RectTransform* Parent() const;
  /// The item's script table; empty while the item is free.
  const bind::LuaTable& Meta() const { return mMeta; }

  /// Shows the item with the script table `userdata`: activates the object, stops a running
  /// per-frame step, keeps the table and its functions, calls "OnInit", clears Finished, calls
  /// Refresh and starts the per-frame step when the table has "OnCo". Nil raises
  /// NullReferenceError; any other value that is not a table InvalidCastError, and the item is
  /// left as it was.
  void Init(const bind::LuaValue& userdata);
  /// True at once without a table; otherwise calls "OnRefresh" and returns Finished.
  bool Refresh();
  /// Calls "OnReset", stops the per-frame step, deactivates the object, clears Finished and
  /// forgets the table and its functions ("OnReset" is kept until the next Init). The item is
  /// reset even when "OnReset" raises; the error is raised afterwards.
  void Reset();

  /// Maps a world point into Parent through the built-in forms' world and UI cameras; on
  /// success places the item at local (ox, oy, 0) and returns true, else false with (0, 0)
  /// and the item left where it is. NullReferenceError without the forms service, a world
  /// camera or a parent.
  bool SetScreenPointByWorld(float x, float y, float z, float& ox, float& oy);
  /// Moves the anchored position toward (x, y) by at most `speed` times the frame time; true
  /// once it lies closer than 0.001.
  bool ScreenScreenTowards(float speed, float x, float y, float z);

  /// Adds the type to `registry` (no fields), so item templates may carry one.
  static void Register(engine::ComponentRegistry& registry);

 private:
  void StopStep();
  void CallOnCo();

  bool finished_ = false;
  engine::RectTransform* rect_ = nullptr;
  LifeRef rectLife_;
  engine::RectTransform* parent_ = nullptr;
  LifeRef parentLife_;
  bind::LuaTable mMeta;
  bind::LuaFunction mLuaOnInit;
  bind::LuaFunction mLuaOnReset;
  bind::LuaFunction mLuaOnRefresh;
  bind::LuaFunction mLuaOnCo;
  engine::TimedStepHandle step_;
};

}  // namespace ruvo::ui
