/*
 * Runs a battle as a state machine held in mState. Init builds the level and both sides,
 * LoadFinished is polled until they are shown, and EnterCombat opens editing, where InputUpdate
 * turns the pointer into army moves by casting a ray at the named grid cells. CombatStart then
 * sets both sides fighting, and Update ticks them until one is defeated. The dragged army is a
 * plain pointer paired with dragLife_, which tells whether it still exists.
 */
#include "battle/combat.h"

#include <charconv>
#include <exception>
#include <string>
#include <string_view>

#include "battle/army.h"
#include "battle/block.h"
#include "battle/combat_registry.h"
#include "battle/lua_data.h"
#include "battle/pass_level.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/math/ray.h"
#include "engine/physics/physics.h"
#include "engine/transform.h"
#include "engine/ui/event_system.h"
#include "framework/log/log.h"

namespace Ruvo::CombatLogic {

namespace fw = ruvo::framework;
using ruvo::engine::PointerButton;
using ruvo::engine::Vector3;

namespace {

constexpr float kRayLength = 1000.0f;
constexpr float kDragDepth = 8.0f;  // the dragged army floats this far in front of the camera
constexpr float kBattleGlideSeconds = 1.0f;

// "row_col" with both parts integers; false for anything else.
bool ParseCellName(std::string_view name, int& row, int& col) {
  // "3_12" gives row 3 and column 12, while "3", "3_", "3_12_1" and "3_12x" are refused. The row
  // may already be written when the column fails, so callers use the outputs only on true.
  const auto sep = name.find('_');
  if (sep == std::string_view::npos || name.find('_', sep + 1) != std::string_view::npos) {
    return false;
  }
  auto parse = [](std::string_view s, int& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
  };
  return parse(name.substr(0, sep), row) && parse(name.substr(sep + 1), col);
}

// A camera pose of GameCfg.CombatCameraPos: a position and Euler angles in degrees.
struct Pose {
  Vector3 pos;
  Vector3 euler;
};

// Entry 1 of the list is the position and entry 2 the angles, counted from 1 as Lua does.
Pose ReadPose(const char* path) {
  return {LuaData::CfgListValue<Vector3>(path, 1), LuaData::CfgListValue<Vector3>(path, 2)};
}

}  // namespace

// The newest battle is the one outside watchers (the run command's state hash) follow.
Combat::Combat() { RegisterCombat(this); }

Combat::~Combat() {
  // An exception leaving a destructor would end the program, so a failed teardown is only logged.
  try {
    Destroy();
  } catch (const std::exception& e) {
    fw::Log::Error("Combat teardown failed: {0}", e.what());
  }
}

void Combat::Init() {
  // No method sets the state back to Idle, so a battle that was initialised once refuses a second
  // Init even after Destroy.
  if (mState != CombatState::Idle) {
    throw ruvo::InvalidOperationError("Combat.Init: the battle is already initialised");
  }
  ruvo::engine::Engine* engine = ruvo::engine::Engine::Current();
  const int layer = engine ? engine->GetLayers().NameToLayer("Grid") : -1;
  // The ray cast takes a bit mask, not a layer number: layer 8 becomes 256. Masking with 31 keeps
  // the shift within the 32 bits.
  mMouseClickLayerMask = static_cast<int>(1u << (static_cast<unsigned>(layer) & 31u));

  const ruvo::bind::LuaTable info = LuaData::Table("GameCfg.CombatInfo", {});
  if (!info) throw ruvo::NullReferenceError("Combat.Init: GameCfg.CombatInfo is not a table");
  const int passlevel = LuaData::Value<int>(info, "passlevel");
  mPassControl.ChangeBasePassLevel(passlevel);
  const ruvo::bind::LuaTable actors = LuaData::Table("Actors", info);
  if (!actors) throw ruvo::NullReferenceError("Combat.Init: CombatInfo.Actors is not a table");
  const auto actor = LuaData::List<ruvo::bind::LuaTable>(actors, 1);
  if (!actor) throw ruvo::NullReferenceError("Combat.Init: CombatInfo.Actors[1] is not a table");

  // Each side is stored before its Init: its grid asks whether it is the player's.
  try {
    mPlayer = std::make_unique<Actor>(this);
    mPlayer->Init(actor);
    mEnemy = std::make_unique<Actor>(this);
    mEnemy->Init(actor);
  } catch (...) {
    // Sides built so far are taken down before the error goes on; the state is still Idle, so Init
    // can be tried again.
    if (mEnemy) mEnemy->Destroy();
    if (mPlayer) mPlayer->Destroy();
    mEnemy.reset();
    mPlayer.reset();
    throw;
  }
  mState = CombatState::Loading;
}

void Combat::PutCameraOnTop() {
  const Pose top = ReadPose("CombatCameraPos.Top");
  mSmoothCamera->SetTransform(top.pos, top.euler);
}

// Meant to be polled until it first gives true; a later successful call would put an editing or
// running battle back to Loaded.
bool Combat::LoadFinished() {
  if (!mPassControl.LoadFinished()) return false;
  // The driver needs the level's camera, so it is made only after the level has loaded. Its
  // existence marks the Top pose as placed, and later polls leave the camera alone while the sides
  // are still loading.
  if (!mSmoothCamera) {
    mSmoothCamera = std::make_unique<SmoothCamera>(mPassControl.GetBaseCamera());
    PutCameraOnTop();
  }
  if (!mPlayer || !mEnemy || !mPlayer->LoadFinished() || !mEnemy->LoadFinished()) return false;
  mState = CombatState::Loaded;
  return true;
}

void Combat::EnterCombat() {
  if (mState == CombatState::Loaded || mState == CombatState::Editing ||
      mState == CombatState::Finished) {
    mState = CombatState::Editing;
  }
}

Block* Combat::BlockUnderPointer(const ruvo::engine::Engine& engine) const {
  const ruvo::engine::Camera* camera = mSmoothCamera ? mSmoothCamera->Camera() : nullptr;
  if (camera == nullptr || !mPlayer) return nullptr;
  const auto mouse = engine.GetInput().MousePosition();
  const auto ray = camera->ScreenPointToRay({mouse.x, mouse.y, 0});
  const auto hit =
      ruvo::engine::Physics::Raycast(engine.GetScene(), ray, kRayLength, mMouseClickLayerMask);
  if (!hit || hit->GetTransform() == nullptr) return nullptr;
  // The ray hits a child of the tile, and the cell's name is on the parent object.
  const ruvo::engine::Transform* parent = hit->GetTransform()->Parent();
  if (parent == nullptr) return nullptr;
  const std::string name = parent->GetGameObject().Name();
  int row = 0;
  int col = 0;
  if (!ParseCellName(name, row, col)) return nullptr;
  // A well-formed name can still be refused by the grid; that is logged and counts as pointing at
  // no cell.
  try {
    return mPlayer->GetBlock(row, col);
  } catch (const ruvo::Error& e) {
    fw::Log::Error("ray hit object name error:{0}, {1}", name, e.what());
    return nullptr;
  }
}

void Combat::InputUpdate() {
  if (mState != CombatState::Editing) return;
  // The army may have been destroyed since the last frame, so its life is checked before the
  // pointer is used.
  if (mMouseDragArmy != nullptr && !dragLife_.Alive()) mMouseDragArmy = nullptr;
  const ruvo::engine::Camera* camera = mSmoothCamera ? mSmoothCamera->Camera() : nullptr;
  if (camera == nullptr) return;
  const ruvo::engine::Engine& engine = camera->GetEngine();
  const ruvo::engine::Input& input = engine.GetInput();
  const auto* events = ruvo::engine::EventSystem::Current(engine);
  const bool overUI = events != nullptr && events->IsPointerOverGameObject();

  // This tests the held button, not the moment of pressing, so sliding onto an army with the
  // button down picks it up too. Over the UI a drag pauses, but releasing there still drops the
  // army.
  if (input.GetMouseButton(PointerButton::Left) && !overUI) {
    if (mMouseDragArmy != nullptr) {
      const auto mouse = input.MousePosition();
      mMouseDragArmy->DragPosition(camera->ScreenToWorldPoint({mouse.x, mouse.y, kDragDepth}));
    } else if (Block* block = BlockUnderPointer(engine)) {
      mMouseDragArmy = mPlayer->GetArmyInDict(block);
      dragLife_ = mMouseDragArmy ? mMouseDragArmy->Life() : ruvo::LifeRef();
    }
  } else if (input.GetMouseButtonUp(PointerButton::Left) && mMouseDragArmy != nullptr) {
    Drop(engine);
  }
}

// Ends a drag in one of three ways: the army returns to its place, merges into the army on the
// cell, or changes rank to the cell, which also covers an empty one.
void Combat::Drop(const ruvo::engine::Engine& engine) {
  Army* dragged = mMouseDragArmy;
  // The drag is forgotten first, because the merge below destroys the dragged army and the member
  // must not keep pointing at it.
  mMouseDragArmy = nullptr;
  dragLife_ = ruvo::LifeRef();
  Block* block = BlockUnderPointer(engine);
  if (block == nullptr) {
    dragged->ResetBasePosition();
    return;
  }
  Army* there = mPlayer->GetArmyInDict(block);
  // Checked before CanLevelUp so that an army dropped on its own cell is never merged into itself
  // and destroyed.
  if (there == dragged) {
    dragged->ResetBasePosition();
  } else if (there != nullptr && there->CanLevelUp(dragged)) {
    there->LevelUp(dragged);
    mPlayer->DestroyArmy(dragged);
  } else {
    mPlayer->ChangeRank(block, dragged);
  }
}

bool Combat::CombatStart() {
  if (mState == CombatState::Idle || mState == CombatState::Loading) {
    fw::Log::Error("Combat is not ready when Call CombatStart");
    return false;
  }
  if (!mPlayer || !mEnemy) {
    throw ruvo::InvalidOperationError("Combat.CombatStart: the battle has been destroyed");
  }
  mState = CombatState::Started;
  if (mSmoothCamera) {
    const Pose battle = ReadPose("CombatCameraPos.Battle");
    auto point = std::make_shared<SmoothCamera::Point>();
    point->Pos = battle.pos;
    point->SetEuler(battle.euler);
    point->Duration = kBattleGlideSeconds;
    mSmoothCamera->AddPoint(point);
  }
  // Both sides are listed before any fighter starts, or the side started first would see an
  // empty opposite side and win at once.
  mPlayer->EnlistArmies();
  mEnemy->EnlistArmies();
  mPlayer->StartFight();
  mEnemy->StartFight();
  return true;
}

void Combat::Update() {
  // The camera moves in every state, so a glide is not tied to the fight running.
  if (mSmoothCamera) mSmoothCamera->Update();
  if (mState != CombatState::Started || !mPlayer || !mEnemy) return;
  mPlayer->Update();
  mEnemy->Update();
  CheckOutcome();
}

void Combat::CheckOutcome() {
  if (mState == CombatState::Finished) return;
  const char* form = nullptr;
  // The enemy is asked first, so if both sides fall in the same tick the player wins.
  if (mEnemy->BeDefeated()) {
    mPlayer->GoVictory();
    form = "CombatWin";
  } else if (mPlayer->BeDefeated()) {
    mEnemy->GoVictory();
    form = "CombatLose";
  } else {
    return;
  }
  // Set before the form opens, so an error while opening it does not make the next Update announce
  // the outcome again.
  mState = CombatState::Finished;
  LuaData::UIOpen(form);
}

void Combat::ExitCombat() {
  if (mState == CombatState::Idle || mState == CombatState::Loading) return;
  mState = CombatState::Loaded;
  if (mPlayer) mPlayer->ExitFight();
  if (mEnemy) mEnemy->ExitFight();
  if (mSmoothCamera) PutCameraOnTop();
}

void Combat::Destroy() {
  // The dragged army belongs to the player's side, so the pointer is dropped before that side is
  // destroyed.
  mMouseDragArmy = nullptr;
  dragLife_ = ruvo::LifeRef();
  if (mPassControl.GetCurrentPassLevel() != nullptr) mPassControl.Destroy();
  if (mPlayer) {
    mPlayer->Destroy();
    mPlayer.reset();
  }
  if (mEnemy) {
    mEnemy->Destroy();
    mEnemy.reset();
  }
  if (mSmoothCamera) {
    mSmoothCamera->Destroy();
    mSmoothCamera.reset();
  }
  // Sides made by scripts are not owned here and may already be gone, so only those still alive
  // are destroyed.
  for (auto& [actor, life] : adopted_) {
    if (life.Alive()) actor->Destroy();
  }
  adopted_.clear();
}

void Combat::Adopt(Actor* actor) {
  if (actor != nullptr) adopted_.emplace_back(actor, actor->Life());
}

bool Combat::IsPlayer(const Actor* actor) const {
  // Without the null test, a null actor would pass as the player's side whenever mPlayer is null.
  return actor != nullptr && actor == mPlayer.get();
}

Actor* Combat::GetOpposite(const Actor* actor) const {
  // Whatever is not the player's side, including null or an adopted side, gets the player's side
  // as its opposite.
  return IsPlayer(actor) ? mEnemy.get() : mPlayer.get();
}

const FormationBoard* Combat::CurrentBoard() const {
  const PassLevel* level = mPassControl.GetCurrentPassLevel();
  const PassLevelData* data = level ? level->Data() : nullptr;
  if (data == nullptr) return nullptr;
  // Each call refills the same member, so the returned pointer shows the newest values and lasts
  // only as long as the battle.
  board_ = FormationBoard{data->ChessSize, data->BoardSize, data->LeftPos, data->RightPos};
  return &board_;
}

}  // namespace Ruvo::CombatLogic
