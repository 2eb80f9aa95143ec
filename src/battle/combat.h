#pragma once
// One battle from start to end: reads GameCfg.CombatInfo, loads the level and both sides,
// places the camera, lets the player drag, swap and merge armies on the grid with the pointer,
// starts the fight, ticks it each frame, decides the outcome and opens "CombatWin" or
// "CombatLose" through the scripts' UI table. Scripts hold it and call it at their times:
//
//   local combat = Ruvo.CombatLogic.Combat()
//   combat:Init()                              -- Loading
//   repeat ... until combat:LoadFinished()     -- once a frame; Loaded
//   combat:EnterCombat()                       -- Editing: InputUpdate and Update each frame
//   combat:CombatStart()                       -- Started: Update each frame until Finished
//   combat:Destroy()
//
// Both sides' battle armies are listed before any fighter's state starts, so neither side
// reads as defeated at the start. After Destroy the sides are gone and scripts holding them
// get errors, not a crash. Main thread only.
#include <memory>
#include <utility>
#include <vector>

#include "battle/actor.h"
#include "battle/combat_sides.h"
#include "battle/formation_owner.h"
#include "battle/pass_level_control.h"
#include "battle/smooth_camera.h"
#include "common/trackable.h"

namespace ruvo::engine {
class Engine;
}

namespace Ruvo::CombatLogic {

class Army;
class Block;

enum class CombatState : int { Idle = 0, Loading = 1, Loaded = 2, Editing = 3, Started = 4, Finished = 5 };

class Combat : public ruvo::Trackable, public CombatSides {
 public:
  Combat();
  ~Combat();
  Combat(const Combat&) = delete;
  Combat& operator=(const Combat&) = delete;

  /// Reads GameCfg.CombatInfo, switches to its level and builds both sides; state Loading.
  /// Errors unwind with the state left Idle.
  void Init();
  /// True once the level and both sides are shown (state Loaded); places the camera at the
  /// Top pose the first time the level is shown.
  bool LoadFinished();
  /// Editing from Loaded, Editing or Finished; nothing otherwise.
  void EnterCombat();
  /// Handles the primary pointer while Editing: pick up, drag and drop armies.
  void InputUpdate();
  /// Starts the fight; logs "Combat is not ready when Call CombatStart" and gives false when
  /// Idle or Loading; InvalidOperationError after Destroy.
  bool CombatStart();
  /// Advances the camera; while Started also ticks both sides and checks the outcome.
  void Update();
  /// Stops the fight (state Loaded) and puts the camera at the Top pose; nothing when Idle
  /// or Loading.
  void ExitCombat();
  /// Destroys the level, the player's side, the enemy side and the camera driver.
  void Destroy();

  /// The current state.
  CombatState State() const { return mState; }
  /// The player's side, or null.
  Actor* Player() const { return mPlayer.get(); }
  /// The enemy side, or null.
  Actor* Enemy() const { return mEnemy.get(); }
  /// The level control.
  PassLevelControl* GetPassLevelControl() { return &mPassControl; }
  /// The camera driver, or null before the level was shown and after Destroy.
  SmoothCamera* Camera() const { return mSmoothCamera.get(); }
  /// The army being dragged, or null.
  Army* DragArmy() const { return mMouseDragArmy; }
  /// Keeps track of a side made on this battle elsewhere (by a script), so that Destroy and
  /// the destructor end it before the battle goes and it never names a battle that is gone.
  void Adopt(Actor* actor);

  // CombatSides
  bool IsPlayer(const Actor* actor) const override;
  Actor* GetOpposite(const Actor* actor) const override;
  const FormationBoard* CurrentBoard() const override;

 private:
  void CheckOutcome();
  Block* BlockUnderPointer(const ruvo::engine::Engine& engine) const;
  void Drop(const ruvo::engine::Engine& engine);
  void PutCameraOnTop();

  int mMouseClickLayerMask = 0;
  Army* mMouseDragArmy = nullptr;
  ruvo::LifeRef dragLife_;
  std::unique_ptr<Actor> mPlayer;
  std::unique_ptr<Actor> mEnemy;
  CombatState mState = CombatState::Idle;
  PassLevelControl mPassControl;
  std::unique_ptr<SmoothCamera> mSmoothCamera;
  std::vector<std::pair<Actor*, ruvo::LifeRef>> adopted_;
  mutable FormationBoard board_{};
};

}  // namespace Ruvo::CombatLogic
