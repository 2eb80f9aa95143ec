// The battle level: its geometry is complete when Create returns, its model shows in a later
// frame with the camera found below the model's root, the control keeps one level per id, and
// a bad id, a row without a value, a model without a camera or a missing asset gets a clear
// error with nothing half shown and every pooled record back in the pool.
#include "battle/pass_level.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/pass_level_control.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector2_int.h"
#include "engine/math/vector3.h"
#include "engine/transform.h"
#include "entity/entity_test_host.h"
#include "framework/pool/reference_pool.h"

namespace ruvo::testing {
namespace {

using engine::Vector2;
using engine::Vector2Int;
using engine::Vector3;
using framework::LogLevel;
using framework::ReferencePool;
using Ruvo::CombatLogic::PassLevel;
using Ruvo::CombatLogic::PassLevelControl;
using ::testing::HasSubstr;

// Records of both kinds handed out and not yet given back.
std::size_t RecordsInUse() {
  // The two pools are added into one number, which tests compare with the value taken in SetUp
  // instead of with zero, so records already out before a test do not disturb it.
  return ReferencePool::GetInfo<Ruvo::CEntity::Config>().usingCount +
         ReferencePool::GetInfo<PassLevel::PassLevelData>().usingCount;
}

// Turns the outcome of a call into text: the exception's message, or "no error" when f returns. A
// missing throw therefore fails a HasSubstr check with a readable value. Exceptions not derived
// from std::exception pass through to the test framework.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// Each row id stands for one situation: 3 has its camera deep in the model, 4 on the root, 5 has
// none, 6 names a prefab that is not written, 7 lacks ChessSize, and 8 and 9 are expected to be
// refused as naming no Asset. Id 99 is used as an id without a row.
class PassLevelTest : public EntityHostFixture {
 protected:
  // The prefabs are written before the host starts, and the rows need the host's Lua state, so
  // they come after it.
  void SetUp() override {
    // The camera sits two levels below the root, on an object that starts inactive.
    WritePackaged("Assets/BundleResources/Prefabs/Arena.prefab", R"({"name": "Arena",
      "children": [{"name": "Ground"},
                   {"name": "Rig", "children": [{"name": "Eye", "active": false,
                     "transform": {"position": [0, 9, -4]},
                     "components": [{"type": "Camera", "fieldOfView": 40}]}]}]})");
    // The camera sits on the root object itself, so a search that looked at children only would
    // miss it.
    WritePackaged("Assets/BundleResources/Prefabs/Dunes.prefab", R"({"name": "Dunes",
      "components": [{"type": "Camera", "fieldOfView": 50}]})");
    WritePackaged("Assets/BundleResources/Prefabs/Bare.prefab",
                  R"({"name": "Bare", "children": [{"name": "Ground"}]})");
    StartEntityHost();
    // row() builds new tables on each call, so replacing ChessSize in rows 4 and 7 leaves the
    // other rows as they were. Get answers nil for another table name or an unknown id, which is
    // how a missing row looks to the level.
    Run(R"(
      local function row(asset)
        return { Asset = asset, BoardSize = { x = 1.5, y = 2 }, LeftPos = { x = -3, y = 0, z = -1.5 },
                 RightPos = { x = -3, y = 0, z = 1.5 }, ChessSize = { x = 3, y = 5 } }
      end
      rows = { [3] = row("Arena"), [4] = row("Dunes"), [5] = row("Bare"), [6] = row("Nowhere"),
               [7] = row("Arena"), [8] = row(nil), [9] = row("") }
      rows[4].ChessSize = { x = 4, y = 6 }
      rows[7].ChessSize = nil
      DATA = { Get = function(name, id) return name == "passlevel" and rows[id] or nil end,
               GetGlobal = function() return nil end }
    )");
    // Taken last, so records acquired while the host starts belong to the baseline and not to the
    // test.
    inUseAtStart_ = RecordsInUse();
  }

  std::size_t inUseAtStart_ = 0;
};

// Follows one level without a control through its three states: requested, shown after a frame,
// and destroyed.
TEST_F(PassLevelTest, TheLevelShowsWithItsCameraAndItsGeometryIsReadyAtOnce) {
  std::unique_ptr<PassLevel> level = PassLevel::Create(3);
  auto* data = level->Data();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Id, 3);
  // The geometry is read before any frame has run, so it must come from the row and not from the
  // model. The numbers are exact in binary floating point, so plain equality is enough.
  EXPECT_EQ(data->BoardSize, (Vector2{1.5f, 2.0f}));
  EXPECT_EQ(data->LeftPos, (Vector3{-3, 0, -1.5f}));
  EXPECT_EQ(data->RightPos, (Vector3{-3, 0, 1.5f}));
  EXPECT_EQ(data->ChessSize, (Vector2Int{3, 5}));
  // Until a frame runs the show is only a request: the service lists the id as loading, and the
  // camera is null, not an error.
  EXPECT_FALSE(level->IsLoaded());
  EXPECT_EQ(level->Camera(), nullptr);
  EXPECT_TRUE(Service().IsLoadingEntity(level->GetID()));
  EXPECT_EQ(level->GetGroup(), "") << "the default entity group";
  EXPECT_EQ(level->GetPriority(), 0);

  Frames(1);
  ASSERT_TRUE(level->IsLoaded());
  engine::Camera* camera = level->Camera();
  ASSERT_NE(camera, nullptr);
  // Eye is inactive and two levels down, so it is found only by a search that goes through the
  // whole hierarchy and does not skip inactive objects.
  EXPECT_EQ(camera->GetGameObject().Name(), "Eye");
  EXPECT_FLOAT_EQ(camera->FieldOfView(), 40.0f);
  EXPECT_EQ(camera->GetTransform().LocalPosition(), (Vector3{0, 9, -4}));
  EXPECT_EQ(level->GetName(), "Arena");

  // Destroy ends the level but not the C++ object, which the unique_ptr still owns; that is why
  // the getters can be asked afterwards.
  level->Destroy();
  EXPECT_EQ(level->Data(), nullptr);
  EXPECT_EQ(level->Camera(), nullptr);
  EXPECT_FALSE(level->IsLoaded());
  // Counted while the unique_ptr still holds the level, so it is Destroy, and not the destructor,
  // that must have returned both records.
  EXPECT_EQ(RecordsInUse(), inUseAtStart_);
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);
  StopHost();
}

TEST_F(PassLevelTest, TheControlKeepsOneLevelPerIdAndSwitchesOnAnother) {
  PassLevelControl control;
  // With no current level the two queries answer false and null, while GetBaseCamera and Destroy
  // throw. Callers must tell this apart from a level that is still loading, where GetBaseCamera
  // returns null.
  EXPECT_FALSE(control.LoadFinished());
  EXPECT_EQ(control.GetCurrentPassLevel(), nullptr);
  EXPECT_THAT(ErrorOf([&] { control.GetBaseCamera(); }), HasSubstr("no current level"));
  EXPECT_THROW(control.Destroy(), InvalidOperationError);

  control.ChangeBasePassLevel(3);
  PassLevel* first = control.GetCurrentPassLevel();
  ASSERT_NE(first, nullptr);
  // The id is copied because first must not be read once the control has switched to another
  // level.
  const int firstId = first->GetID();
  control.ChangeBasePassLevel(3);
  EXPECT_EQ(control.GetCurrentPassLevel(), first) << "the same id keeps the level";
  EXPECT_FALSE(control.LoadFinished());
  EXPECT_EQ(control.GetBaseCamera(), nullptr) << "not shown yet";
  Frames(1);
  EXPECT_TRUE(control.LoadFinished());
  // The second call with id 3 asked for no further entity, so one is all the service holds.
  EXPECT_EQ(Service().EntityCount(), 1);
  ASSERT_NE(control.GetBaseCamera(), nullptr);
  EXPECT_EQ(control.GetBaseCamera(), first->Camera());

  control.ChangeBasePassLevel(4);
  PassLevel* second = control.GetCurrentPassLevel();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Data()->Id, 4);
  EXPECT_EQ(second->Data()->ChessSize, (Vector2Int{4, 6}));
  // The old entity is gone at the switch itself, before the next frame, and LoadFinished drops
  // back to false because it now speaks of the new level.
  EXPECT_FALSE(Service().HasEntity(firstId)) << "the old level is hidden";
  EXPECT_FALSE(control.LoadFinished());
  Frames(1);
  EXPECT_TRUE(control.LoadFinished());
  EXPECT_EQ(Service().EntityCount(), 1);
  ASSERT_NE(control.GetBaseCamera(), nullptr);
  EXPECT_EQ(&control.GetBaseCamera()->GetGameObject(), second->Instance()) << "on the root";

  // A level destroyed behind the control's back is replaced, even by its own id.
  second->Destroy();
  // The id equals that of the level just destroyed, so comparing ids alone would keep a dead
  // level. Destroy clears Data, so reading Id 4 from it again shows that a new level was made.
  control.ChangeBasePassLevel(4);
  ASSERT_NE(control.GetCurrentPassLevel(), nullptr);
  EXPECT_EQ(control.GetCurrentPassLevel()->Data()->Id, 4);

  // No frame has run since the replacement was requested, so this destroys a level that is still
  // loading. The frame further down gives a late show the chance to appear, and the entity count
  // of zero rules it out.
  control.Destroy();
  EXPECT_EQ(control.GetCurrentPassLevel(), nullptr);
  EXPECT_FALSE(control.LoadFinished());
  EXPECT_THROW(control.GetBaseCamera(), InvalidOperationError);
  Frames(1);
  EXPECT_EQ(Service().EntityCount(), 0);
  EXPECT_EQ(RecordsInUse(), inUseAtStart_);
  StopHost();
}

// Each case starts from a shown level 3, so a failing switch has something to lose, and ends with
// a good switch to level 4.
TEST_F(PassLevelTest, ABadRowFailsTheSwitchWithNothingShownAndTheRecordsBack) {
  struct Case {
    int id;
    const char* error;
    const char* logged;  // at error level, or null
  };
  // Id 99 has no row, so reading Asset, its first field, fails on a nil table after an error was
  // logged. Id 7 has an Asset but fails on its geometry. The last two are refused for the Asset
  // itself, and the last three must log nothing at error level.
  const Case cases[] = {
      {99, "Value failed, table is nil.Asset", "passid:99 is null in config"},
      {7, "ChessSize", nullptr},
      {8, "passlevel 8 names no Asset", nullptr},
      {9, "passlevel 9 names no Asset", nullptr},
  };
  for (const Case& c : cases) {
    // Case 99 logs an error; without clearing, the count of zero expected from case 7 would fail.
    log_.Clear();
    PassLevelControl control;
    control.ChangeBasePassLevel(3);
    Frames(1);
    ASSERT_TRUE(control.LoadFinished());
    const int oldId = control.GetCurrentPassLevel()->GetID();

    EXPECT_THAT(ErrorOf([&] { control.ChangeBasePassLevel(c.id); }), HasSubstr(c.error)) << c.id;
    // A failed switch does not fall back to the old level: the control is left without one.
    EXPECT_EQ(control.GetCurrentPassLevel(), nullptr) << c.id;
    EXPECT_FALSE(control.LoadFinished());
    EXPECT_FALSE(Service().HasEntity(oldId)) << "the old level went first";
    EXPECT_TRUE(Service().GetAllLoadingEntityIds().empty()) << "nothing asked for: " << c.id;
    // Covers both levels: the records of the hidden one and those acquired for the one that failed
    // half way.
    EXPECT_EQ(RecordsInUse(), inUseAtStart_) << c.id;
    if (c.logged != nullptr) {
      EXPECT_TRUE(log_.Has(LogLevel::Error, c.logged)) << c.id;
    } else {
      EXPECT_EQ(log_.Count(LogLevel::Error), 0u) << c.id;
    }
    // A show requested by mistake would turn up in this frame, so the entities are counted after
    // it.
    Frames(1);
    EXPECT_EQ(Service().EntityCount(), 0) << c.id;

    control.ChangeBasePassLevel(4);  // the control is usable again
    Frames(1);
    // The control leaves scope here with level 4 shown. The next pass expects the record and
    // entity counts back at their start, which holds only if the control's end lets that level go.
    EXPECT_TRUE(control.LoadFinished()) << c.id;
  }
  // The same failures without a control: a missing row is a NullReferenceError, a row without a
  // usable Asset an ArgumentError.
  EXPECT_THROW(PassLevel::Create(99), NullReferenceError);
  EXPECT_THROW(PassLevel::Create(8), ArgumentError);
  log_.Clear();
  StopHost();
}

TEST_F(PassLevelTest, AModelWithoutACameraOrAMissingAssetIsReported) {
  // Without a camera: shown, but the battle could not place it, so it is an error.
  auto bare = PassLevel::Create(5);
  Frames(1);
  // The missing camera is logged but does not undo the show, so IsLoaded alone does not promise a
  // camera.
  EXPECT_TRUE(bare->IsLoaded());
  EXPECT_EQ(bare->Camera(), nullptr);
  EXPECT_TRUE(log_.Has(LogLevel::Error, "PassLevel 5: the level model Bare has no camera"));

  // A missing asset: the entity service reports it and the level never counts as loaded.
  PassLevelControl control;
  control.ChangeBasePassLevel(6);
  const int id = control.GetCurrentPassLevel()->GetID();
  Frames(2);
  EXPECT_TRUE(Service().IsFailedEntity(id));
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Nowhere.prefab"));
  EXPECT_FALSE(control.LoadFinished());
  // Null and not an error, because the failed level is still the control's current one.
  EXPECT_EQ(control.GetBaseCamera(), nullptr);
  EXPECT_EQ(control.GetCurrentPassLevel()->Data()->Id, 6) << "the geometry is still there";
  // A failed load does not block the control; the next switch works as from a shown level.
  control.ChangeBasePassLevel(3);
  Frames(1);
  EXPECT_TRUE(control.LoadFinished());

  // Both levels are destroyed before counting: bare has held its records through the whole test,
  // and the control holds those of level 3.
  bare->Destroy();
  control.Destroy();
  EXPECT_EQ(RecordsInUse(), inUseAtStart_);
  log_.Clear();
  StopHost();
}

TEST_F(PassLevelTest, AShowThatDestroysTheLevelLeavesNoCamera) {
  std::unique_ptr<PassLevel> level = PassLevel::Create(3);
  // The callback runs inside the show, during the frame below, and ends the level while it is
  // being shown. The lambda refers to the local unique_ptr, which outlives that frame.
  level->mCfg->OnCreate = [&] { level->Destroy(); };
  Frames(1);
  EXPECT_TRUE(level->IsDestroyed());
  // A show that carried on after its callback and stored the camera it found would leave a
  // non-null camera on a destroyed level.
  EXPECT_EQ(level->Camera(), nullptr);
  EXPECT_EQ(RecordsInUse(), inUseAtStart_);
  StopHost();
}

TEST_F(PassLevelTest, ScriptsDriveTheLevelAndTheCamera) {
  // The names set without local are Lua globals, which is how the control and the data reach the
  // later scripts. The switch to 99 fails inside pcall, and the next one to 3 shows that the
  // control recovers for scripts too.
  Run(R"(
    local CL = Ruvo.CombatLogic
    control = CL.PassLevelControl()
    control:ChangeBasePassLevel(3)
    local ok, err = pcall(function() control:ChangeBasePassLevel(99) end)
    firstError = tostring(err)
    control:ChangeBasePassLevel(3)
    data = control:GetCurrentPassLevel().Data
  )");
  EXPECT_THAT(Global<std::string>("firstError"), HasSubstr("Value failed, table is nil.Asset"));
  log_.Clear();
  Frames(1);
  // The point is queued before its Euler is set, so the count of 1 does not depend on the
  // rotation. The angle is rounded in the script, so a value such as 29.9999 still reads as 30.
  const auto results = Run(R"(
    local CL = Ruvo.CombatLogic
    local level = control.mBasePassLevel
    local cam = control:GetBaseCamera()
    local glide = CL.SmoothCamera(cam)
    local p = CL.SmoothCamera.Point()
    p.Pos = { x = 0, y = 0, z = 10 }
    p.Duration = 1
    glide:SetTransform({ x = 0, y = 0, z = 0 }, { x = 0, y = 0, z = 0 })
    glide:AddPoint(p)
    local queued = #glide.mList
    p.Euler = { x = 30, y = 0, z = 0 }
    local e = p.Euler
    return control:LoadFinished(), level.Data.ChessSize.y, data.LeftPos.z, cam.fieldOfView,
           queued, math.floor(e.x + 0.5), glide.mCamera == cam, level.Camera == cam
  )");
  // Asserted first because the checks below index the results in the order of the script's return
  // list.
  ASSERT_EQ(results.size(), 8u);
  EXPECT_TRUE(results[0].As<bool>());
  EXPECT_EQ(results[1].As<int>(), 5);
  // This record was fetched before the level was shown, and reads the same afterwards.
  EXPECT_FLOAT_EQ(results[2].As<float>(), -1.5f);
  EXPECT_FLOAT_EQ(results[3].As<float>(), 40.0f);
  EXPECT_EQ(results[4].As<int>(), 1);
  EXPECT_EQ(results[5].As<int>(), 30);
  EXPECT_TRUE(results[6].As<bool>());
  EXPECT_TRUE(results[7].As<bool>());

  // A level the scripts build from their own records, and a record kept past Destroy.
  const auto own = Run(R"(
    local CL = Ruvo.CombatLogic
    local cfg = Ruvo.CEntity.Config()
    cfg.Asset = "Dunes"
    local d = CL.PassLevel.PassLevelData()
    d.Id = 42
    d.ChessSize = { x = 2, y = 2 }
    own = CL.PassLevel(cfg, d)
    local ok, err = pcall(CL.PassLevel, Ruvo.CEntity.Config(), nil)
    return own.Data.Id, ok, tostring(err)
  )");
  // Id 42 has no row in the table: the level takes the script's own record as it is and does not
  // look the id up.
  EXPECT_EQ(own.at(0).As<int>(), 42);
  EXPECT_FALSE(own.at(1).As<bool>());
  EXPECT_THAT(own.at(2).As<std::string>(), HasSubstr("a PassLevel needs a PassLevelData"));
  // The level made by the script needs a frame as well before it has a camera.
  Frames(1);
  const auto after = Run(R"(
    local cam = own.Camera
    own:Destroy()
    control:Destroy()
    local ok, err = pcall(function() return control:GetBaseCamera() end)
    return cam ~= nil, own.Data == nil, ok, tostring(err)
  )");
  // The script reads the camera before it destroys the level, so this says that the level was
  // shown, not that the camera outlives it.
  EXPECT_TRUE(after.at(0).As<bool>());
  EXPECT_TRUE(after.at(1).As<bool>());
  EXPECT_FALSE(after.at(2).As<bool>());
  EXPECT_THAT(after.at(3).As<std::string>(), HasSubstr("no current level"));
  StopHost();
}

// The demo's levels: every row of its "passlevel" table names a level model of its own that
// shows with a camera.
class DemoLevelsTest : public EntityHostFixture {
 protected:
  // Prepares the host in three steps: copy the demo's prefabs, start, then register its data
  // modules and load them as DATA.
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path prefabs = fs::path(RUVO_DEMO_PACKAGED_DIR) / "Assets/BundleResources/Prefabs";
    for (const auto& entry : fs::directory_iterator(prefabs)) {
      // Only files directly in the folder are copied, under their own names; subfolders are not
      // entered.
      if (entry.is_regular_file()) {
        WritePackaged("Assets/BundleResources/Prefabs/" + entry.path().filename().string(),
                      Read(entry.path()));
      }
    }
    StartEntityHost();
    // The host reads editor-mode scripts from the working directory: the demo's data modules
    // are handed to `require` directly instead.
    const fs::path lua = RUVO_DEMO_LUA_DIR;
    // The order of this list does not matter: load only compiles each module, and its body runs at
    // the first require, when all five are registered.
    for (const char* module : {"data", "data/team", "data/hero", "data/passlevel", "data/global"}) {
      // Builds the name that require is called with, for example data/team becomes
      // ruvo_lua.data.team.
      std::string name = std::string("ruvo_lua.") + module;
      std::replace(name.begin(), name.end(), '/', '.');
      // The five equals signs let the module text contain shorter closers such as ]] or ]==]
      // without ending the Lua string early. The name is passed to load too, so errors point to
      // the module.
      Run("package.preload['" + name + "'] = assert(load([=====[" +
          Read(lua / "ruvo_lua" / (std::string(module) + ".lua")) + "]=====], '" + name + "'))");
    }
    Run("DATA = require('ruvo_lua.data')");
  }
  // Reads in binary mode so the bytes reach the host unchanged. A file that cannot be opened gives
  // an empty text, not an error.
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(DemoLevelsTest, EveryLevelOfTheDemoShowsWithACamera) {
  // pairs visits keys in no fixed order, so the ids are sorted; the list of model names at the end
  // depends on that.
  const auto ids = Run("local ids = {} for id in pairs(require('ruvo_lua.data.passlevel')) do "
                       "ids[#ids + 1] = id end table.sort(ids) return ids")
                       .at(0)
                       .As<std::vector<int>>();
  // With two levels or more the loop makes at least one switch, and an empty table cannot pass
  // unnoticed.
  ASSERT_GE(ids.size(), 2u);
  PassLevelControl control;
  std::vector<std::string> models;
  for (int id : ids) {
    control.ChangeBasePassLevel(id);
    Frames(1);
    ASSERT_TRUE(control.LoadFinished()) << "level " << id;
    engine::Camera* camera = control.GetBaseCamera();
    ASSERT_NE(camera, nullptr) << "level " << id;
    models.push_back(control.GetCurrentPassLevel()->GetName());
    // The camera looks down on the board from behind the player's side.
    EXPECT_GT(camera->GetTransform().Position().y, 0.0f) << "level " << id;
    // For a unit forward vector, y is -1 when looking straight down and 0 when level. The two
    // limits thus demand a downward tilt that is not vertical: 45 degrees gives about -0.71.
    EXPECT_GT(camera->GetTransform().Forward().y, -1.0f) << "level " << id;
    EXPECT_LT(camera->GetTransform().Forward().y, 0.0f) << "level " << id;
  }
  EXPECT_EQ(models, (std::vector<std::string>{"Level_1", "Level_2"}));
  control.Destroy();
  EXPECT_EQ(log_.Count(framework::LogLevel::Error), 0u);
  StopHost();
}

}  // namespace
}  // namespace ruvo::testing
