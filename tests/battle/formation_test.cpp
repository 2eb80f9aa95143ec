// The formation grid: the layout text cell by cell and its failures, cell numbers and world
// positions for both sides, rank swaps, and the tiles shown, named, hit by a ray cast and
// hidden through the entity service.
#include "battle/formation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "battle/block.h"
#include "battle/formation_layout.h"
#include "common/errors.h"
#include "common/trackable.h"
#include "engine/math/ray.h"
#include "engine/physics/physics.h"
#include "engine/transform.h"
#include "entity/entity_test_host.h"

namespace ruvo::testing {
namespace {

using engine::Vector3;
using Ruvo::CombatLogic::Block;
using Ruvo::CombatLogic::Formation;
using Ruvo::CombatLogic::FormationBoard;
using Ruvo::CombatLogic::FormationOwner;
using Ruvo::CombatLogic::LayoutLimits;
using Ruvo::CombatLogic::ReadLayout;
using ::testing::HasSubstr;

// One call ReadLayout makes to its callback, kept as data. The text counts troops and heroes from
// one, the callback from zero, and -1 stands for none: "2@1" in the second cell of row 0 becomes
// {0, 1, 1, 0}.
struct Cell {
  int row, col, troop, hero;
  bool operator==(const Cell&) const = default;
};
// Found by argument-dependent lookup, so it has to stay in the namespace of Cell; without it gtest
// prints a mismatched cell as raw bytes.
std::ostream& operator<<(std::ostream& os, const Cell& c) {
  return os << "[" << c.row << "," << c.col << "]=" << c.troop << "@" << c.hero;
}

// A case expects the cells reported before the failure as well as the failure itself: "1,a,2"
// reports the "1" and then stops, so neither "a" nor "2" appears. An empty cell makes no call at
// all, while an explicit "0" makes one with -1.
TEST(FormationLayout, CellsAndFailuresOfTheLayoutText) {
  struct Case {
    const char* text;
    LayoutLimits limits;  // rows, cols, troops, heroes
    std::vector<Cell> cells;
    const char* failure;  // the failure's message, or nullptr when all of it reads
  };
  // Nine troops and nine heroes are more than the cases using these limits name, so those cases
  // fail over the text, the sign, the size of a number or the place in the grid and not over a
  // roster.
  const LayoutLimits g23{2, 3, 9, 9};
  // Some readings worth knowing: spaces, tabs, carriage returns and a plus sign are accepted,
  // parts after a second "@" are ignored, so "3@2@x@y" gives {2, 1}, and "-0" counts as zero, not
  // as negative. 2147483648 is one more than a 32-bit int holds.
  const Case cases[] = {
      {"1,2@1\n,3", g23, {{0, 0, 0, -1}, {0, 1, 1, 0}, {1, 1, 2, -1}}, nullptr},
      {"1,2,3\n4,5,6,7",
       g23,
       {{0, 0, 0, -1}, {0, 1, 1, -1}, {0, 2, 2, -1}, {1, 0, 3, -1}, {1, 1, 4, -1}, {1, 2, 5, -1}},
       "cell [1,3] \"7\" lies outside the 2 x 3 grid"},
      {"1,2,3,\n4,5,6,",
       g23,
       {{0, 0, 0, -1}, {0, 1, 1, -1}, {0, 2, 2, -1}, {1, 0, 3, -1}, {1, 1, 4, -1}, {1, 2, 5, -1}},
       nullptr},
      {"1,a,2", g23, {{0, 0, 0, -1}}, "cell [0,1] \"a\" is not a number or a number@number"},
      {"0@2", g23, {{0, 0, -1, 1}}, nullptr},
      {"0,0@0", g23, {{0, 0, -1, -1}, {0, 1, -1, -1}}, nullptr},
      {"2\n", g23, {{0, 0, 1, -1}}, nullptr},
      {"3@2@x@y", g23, {{0, 0, 2, 1}}, nullptr},
      {" 2 @ 1 ,\t+3\r\n ,\r\n", g23, {{0, 0, 1, 0}, {0, 1, 2, -1}}, nullptr},
      {"", g23, {}, nullptr},
      {"\n\n , ,,,\n", g23, {}, nullptr},  // empty cells beyond the grid are skipped
      {"\n\n1", g23, {}, "cell [2,0] \"1\" lies outside the 2 x 3 grid"},
      {"1,-1", g23, {{0, 0, 0, -1}}, "cell [0,1] \"-1\" names a negative position"},
      {"1@-2", g23, {}, "cell [0,0] \"1@-2\" names a negative position"},
      {"-0", g23, {{0, 0, -1, -1}}, nullptr},
      {"99999999999",
       g23,
       {},
       "cell [0,0] \"99999999999\" names a position too large for a number"},
      {"2147483648", g23, {}, "cell [0,0] \"2147483648\" names a position too large for a number"},
      {"@1", g23, {}, "cell [0,0] \"@1\" is not a number or a number@number"},
      {"1@", g23, {}, "cell [0,0] \"1@\" is not a number or a number@number"},
      {"1 2", g23, {}, "cell [0,0] \"1 2\" is not a number or a number@number"},
      {"0x1", g23, {}, "cell [0,0] \"0x1\" is not a number or a number@number"},
      {"1,4",
       {2, 3, 3, 0},
       {{0, 0, 0, -1}},
       "cell [0,1] \"4\" names a troop beyond the side's 3 troops"},
      {"1@2", {2, 3, 3, 1}, {}, "cell [0,0] \"1@2\" names a hero beyond the side's 1 heroes"},
      {"0@1", {1, 1, 0, 1}, {{0, 0, -1, 0}}, nullptr},  // a hero alone needs no troop list
      {"1", {0, 0, 9, 9}, {}, "cell [0,0] \"1\" lies outside the 0 x 0 grid"},
  };
  for (const Case& c : cases) {
    std::vector<Cell> cells;
    const std::optional<std::string> failure =
        ReadLayout(c.text, c.limits, [&](int r, int col, int t, int h) {
          cells.push_back({r, col, t, h});
        });
    // Compared even when a failure is expected, since the cells read before it are part of the
    // contract.
    EXPECT_EQ(cells, c.cells) << c.text;
    if (c.failure == nullptr) {
      EXPECT_EQ(failure, std::nullopt) << c.text;
    } else {
      // The fallback text turns an unexpected success into a plain mismatch, where value() would
      // throw out of the loop and skip the remaining cases.
      EXPECT_EQ(failure.value_or("(read through)"), c.failure) << c.text;
    }
  }
}

// A side as the formation sees it, with the level's geometry held here.
class Side : public FormationOwner {
 public:
  bool IsPlayer() const override { return player; }
  // Points into the optional, so a test that edits the board changes what the next caller reads,
  // and an empty optional plays a level without data.
  const FormationBoard* CurrentBoard() const override { return board ? &*board : nullptr; }
  int TroopsCount() const override { return troops; }
  int HeroCount() const override { return heroes; }

  bool player = true;
  // In order: two rows by three columns, the tile measures, the corner of the player's cells and
  // the corner of the opponent's. The tests expect neighbouring cells 2 apart along both x and z.
  std::optional<FormationBoard> board = FormationBoard{{2, 3}, {2, 3}, {0, 0, 10}, {0, 0, 20}};
  // Roomy rosters by default; a test lowers them to make a layout name a position beyond the
  // side's troops or heroes.
  int troops = 9;
  int heroes = 9;
};

// A side that scripts may hold, so the formation can tell when it is gone.
class TrackedSide : public Side, public ruvo::Trackable {};

// Returns the message of the std::exception that f raises. Without an error it records a non-fatal
// failure and returns an empty text, so the caller's own comparison still runs.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "no error raised";
  return {};
}

std::string ReadDemoFile(const std::string& relative) {
  // Binary mode keeps the line endings as they are on disk. A file that cannot be opened gives an
  // empty string rather than an error, which is what SetUp checks for.
  std::ifstream in(std::filesystem::path(RUVO_DEMO_PACKAGED_DIR) / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class FormationTest : public EntityHostFixture {
 protected:
  static constexpr const char* kGridPrefab = "Assets/BundleResources/Prefabs/grid.prefab";

  void SetUp() override {
    const std::string prefab = ReadDemoFile(kGridPrefab);
    // A fatal failure here makes gtest skip the test body, so a missing prefab shows up as this
    // message and not as tiles that never load.
    ASSERT_FALSE(prefab.empty()) << "the demo ships the tile";
    WritePackaged(kGridPrefab, prefab);
    StartEntityHost();
  }
  // The grids are locals of the test bodies, so they are destroyed before the host stops.
  void TearDown() override { StopHost(); }

  // A formation table with the layout `array` (nil when null).
  bind::LuaTable Data(const char* array) {
    // An empty table, not a null one: the constructor reports the two differently.
    if (array == nullptr) return Run("return {}").at(0).AsTable();
    // Handing the text over as a global spares it any quoting inside a Lua chunk. Tables made
    // earlier keep their own string when the next call overwrites the global.
    Lua().Env().SetGlobal("layoutText", std::string(array));
    return Run("return { array = layoutText }").at(0).AsTable();
  }
  int Tiles() { return Service().EntityCount(); }
  // Tiles asked for and not yet shown; they move over to the count of Tiles() once a frame has
  // run.
  int LoadingTiles() { return static_cast<int>(Service().GetAllLoadingEntityIds().size()); }

  Side side_;
};

TEST_F(FormationTest, TheGridTakesItsSizeAndPlaceFromTheLevel) {
  // The false keeps the constructor from asking for tiles, which the last check of this test
  // confirms.
  Formation grid(&side_, Data("1,2@1\n,3"), false);
  EXPECT_EQ(grid.MaxRow(), 2);
  EXPECT_EQ(grid.MaxCol(), 3);
  EXPECT_TRUE(grid.IsPlayer());
  EXPECT_TRUE(grid.LoadFinished());
  EXPECT_EQ(grid.At(0, 0).TroopsId, 0);
  EXPECT_EQ(grid.At(0, 0).HeroID, -1);
  EXPECT_EQ(grid.At(0, 1).TroopsId, 1);
  EXPECT_EQ(grid.At(0, 1).HeroID, 0);
  // The second line starts with a comma, so its first cell is empty and the 3 lands in column 1.
  // The first line ends after two cells, which leaves (0,2) empty too.
  EXPECT_TRUE(grid.At(1, 0).IsEmpty());
  EXPECT_EQ(grid.At(1, 1).TroopsId, 2);
  EXPECT_TRUE(grid.At(0, 2).IsEmpty());
  EXPECT_EQ(grid.At(1, 2).mFormation, &grid);

  // Row 0 is the row nearest the opponent on both sides; columns run along +x.
  EXPECT_EQ(grid.At(1, 2).GetPosition(), (Vector3{4, 0, 8}));
  // The grid computes the same place from row and column: x = 0 + 2 * 2 = 4 and z = 10 - 1 * 2 =
  // 8, since the player's rows go back along -z.
  EXPECT_EQ(grid.GetPosition(1, 2), (Vector3{4, 0, 8}));
  // The first grid shares this side, so it is used below for its bounds alone.
  side_.player = false;
  Formation enemy(&side_, Data(""), false);
  EXPECT_FALSE(enemy.IsPlayer());
  // The opponent's rows run the other way from their own corner: z = 20 + 1 * 2 = 22.
  EXPECT_EQ(enemy.At(1, 2).GetPosition(), (Vector3{4, 0, 22}));

  // The linear number counts rows by the number of rows, so it is not unique on a grid that
  // is not square.
  side_.board->ChessSize = {3, 5};
  Formation wide(&side_, Data(""), false);
  // With three rows the number is row * 3 + column: 1 * 3 + 0 and 0 * 3 + 3 both give 3, and 2 * 3
  // + 4 gives 10.
  EXPECT_EQ(wide.At(1, 0).Index, 3);
  EXPECT_EQ(wide.At(0, 3).Index, 3);
  EXPECT_EQ(wide.At(2, 4).Index, 10);

  // The level's size is 3 x 5 by now, yet this grid still answers with the 2 x 3 it read when it
  // was built.
  EXPECT_THAT(ErrorOf([&] { grid.At(2, 0); }), HasSubstr("cell [2,0] is outside the 2 x 3 grid"));
  EXPECT_THROW(grid.At(0, -1), ArgumentOutOfRangeError);
  EXPECT_EQ(LoadingTiles() + Tiles(), 0) << "no tiles were asked for";
}

TEST_F(FormationTest, AnUnreadableLayoutIsLoggedOnceAndAppliedUpToTheFailingCell) {
  // Two cells lie outside the grid, the 7 at [1,3] and the 8 at [2,0]. Reading ends at the first,
  // hence a single logged error that names the 7 and quotes the whole text.
  const char* text = "1,2,3\n4,5,6,7\n8";
  Formation grid(&side_, Data(text), false);
  EXPECT_TRUE(log_.Has(framework::LogLevel::Error,
                       std::string("Formation array is not pure number.") + text +
                           ", cell [1,3] \"7\" lies outside the 2 x 3 grid"));
  EXPECT_EQ(log_.Count(framework::LogLevel::Error), 1u);
  EXPECT_EQ(grid.At(0, 2).TroopsId, 2);
  EXPECT_EQ(grid.At(1, 2).TroopsId, 5);

  // Two troops make the 2 in "2@1" valid, so the cell fails over its hero alone.
  side_.troops = 2;
  side_.heroes = 0;
  Formation roster(&side_, Data("1,2@1,3"), false);
  EXPECT_TRUE(log_.Contains(framework::LogLevel::Error,
                            "cell [0,1] \"2@1\" names a hero beyond the side's 0 heroes"));
  EXPECT_EQ(roster.At(0, 0).TroopsId, 0);
  // The troop of the failing cell is not applied either, although it was in range.
  EXPECT_TRUE(roster.At(0, 1).IsEmpty());
  EXPECT_TRUE(roster.At(0, 2).IsEmpty()) << "nothing after the failing cell is read";
}

TEST_F(FormationTest, ConstructionFailsWithoutALayoutOrAUsableLevel) {
  EXPECT_EQ(ErrorOf([&] { Formation grid(&side_, Data(nullptr)); }),
            "Formation: the formation table has no array");
  // A constructor that throws never reaches its own destructor, so the requests must be withdrawn
  // on the way out.
  EXPECT_EQ(LoadingTiles(), 0) << "the tiles asked for before the failure are hidden again";
  // Here the read itself fails because there is no table to look in, so the message is the one
  // LuaData gives, with the key at its end.
  EXPECT_EQ(ErrorOf([&] { Formation grid(&side_, bind::LuaTable{}); }),
            "Value failed, table is nil.array");
  EXPECT_THROW(Formation(nullptr, Data("")), NullReferenceError);

  struct Case {
    std::optional<FormationBoard> board;
    const char* message;
  };
  // -1 and 257 are the first values outside each end of the range, once as the row count and once
  // as the column count.
  const Case cases[] = {
      {std::nullopt, "Formation: the battle's current level has no data"},
      {FormationBoard{{-1, 3}, {1, 1}, {}, {}},
       "Formation: the level's chess size (-1, 3) is outside 0 to 256"},
      {FormationBoard{{2, 257}, {1, 1}, {}, {}},
       "Formation: the level's chess size (2, 257) is outside 0 to 256"},
  };
  for (const Case& c : cases) {
    side_.board = c.board;
    EXPECT_EQ(ErrorOf([&] { Formation grid(&side_, Data("")); }), c.message);
  }

  auto tracked = std::make_unique<TrackedSide>();
  // A tracked owner lets the grid outlive its side and notice it, which the plain side_ could not
  // show.
  Formation grid(tracked.get(), Data("1"), false);
  tracked.reset();
  // The grid asks its side for the geometry on each such call, so it fails here. The cell below
  // answers without a side because its position was worked out before the side went.
  EXPECT_EQ(ErrorOf([&] { grid.GetPosition(0, 0); }), "Formation: its side is gone");
  EXPECT_EQ(grid.At(0, 0).GetPosition(), (Vector3{0, 0, 10})) << "a cached position stays";
}

TEST_F(FormationTest, RanksSwapAndCellsEmptyOnlyThroughTheGrid) {
  Formation grid(&side_, Data(",3@1"), false);
  Block& dst = grid.At(0, 0);
  Block& src = grid.At(0, 1);
  // The contents trade places and the cells stay where they are, so both references remain valid.
  // Against an empty cell the swap amounts to a move.
  grid.ChangeRank(&dst, &src);
  EXPECT_EQ(dst.TroopsId, 2);
  EXPECT_EQ(dst.HeroID, 0);
  EXPECT_TRUE(src.IsEmpty());

  // A missing cell is logged and the call returns, unlike RemoveBlockArmy below, which throws on
  // null. The 0_0 in the message is the row and column of the other cell.
  grid.ChangeRank(nullptr, &dst);
  EXPECT_TRUE(log_.Has(framework::LogLevel::Error,
                       "Formation.ChangeRank needs two cells, dst: null, src: 0_0"));
  EXPECT_EQ(dst.TroopsId, 2) << "nothing changes";

  grid.RemoveBlockArmy(&dst);
  EXPECT_TRUE(dst.IsEmpty());
  // Filled again so that the refused removal below can be seen to leave the troop in place.
  dst.SetArmyIndex(4, 1);
  dst.Row = 7;  // a script may write the row; the grid still must not be left
  EXPECT_THROW(grid.RemoveBlockArmy(&dst), ArgumentOutOfRangeError);
  EXPECT_EQ(dst.TroopsId, 4);
  EXPECT_THROW(grid.RemoveBlockArmy(nullptr), NullReferenceError);
}

TEST_F(FormationTest, ACellAtTheOriginComputesItsPositionEveryTime) {
  side_.board->LeftPos = {0, 0, 0};
  Formation grid(&side_, Data(""), false);
  // This cell sits exactly on the corner, and an all-zero position is indistinguishable from one
  // not computed yet.
  EXPECT_EQ(grid.At(0, 0).GetPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(grid.At(0, 1).GetPosition(), (Vector3{2, 0, 0}));
  side_.board->LeftPos = {1, 0, 0};  // seen only by a cell that has nothing cached
  EXPECT_EQ(grid.At(0, 0).GetPosition(), (Vector3{1, 0, 0}));
  // Computed afresh it would be 1 + 2 = 3; the 2 shows the cached value.
  EXPECT_EQ(grid.At(0, 1).GetPosition(), (Vector3{2, 0, 0}));
}

TEST_F(FormationTest, TilesAreShownNamedAfterTheirCellsAndHitOnTheGridLayer) {
  Formation grid(&side_, Data("1"));
  // The last cell of the 2 x 3 grid. The layout leaves it empty, and it gets a tile all the same.
  Block& cell = grid.At(1, 2);
  ASSERT_NE(cell.mEntity, nullptr);
  EXPECT_EQ(cell.mEntity->Instance(), nullptr) << "not shown within the construction";
  EXPECT_EQ(cell.mEntity->mCfg->Asset, "grid");
  EXPECT_EQ(cell.mEntity->GetGroup(), "");
  // One request per cell, 2 * 3 = 6, whether or not the layout fills it.
  EXPECT_EQ(LoadingTiles(), 6);
  Frames(1);
  EXPECT_EQ(Tiles(), 6);
  ASSERT_TRUE(cell.mEntity->IsLoaded());
  EXPECT_EQ(cell.mEntity->GetName(), "1_2");
  EXPECT_EQ(grid.At(0, 0).mEntity->GetName(), "0_0");
  EXPECT_EQ(cell.mEntity->GetPosition(true), (Vector3{4, 0, 8}));

  const engine::Scene& scene = cell.mEntity->Instance()->GetScene();
  // Straight down from height 5, at 0.3 and 0.2 from the tile's centre (4, 8), so the hit needs a
  // collider with some extent around that centre.
  const engine::Ray down{{4.3f, 5, 7.8f}, {0, -1, 0}};
  const std::int32_t gridMask = engine_->GetLayers().GetMask({"Grid"});
  auto hit = engine::Physics::Raycast(scene, down, 100, gridMask);
  ASSERT_TRUE(hit.has_value());
  // The collider belongs to a child of the tile, while the cell's name is given to the root, hence
  // the step to the parent.
  EXPECT_EQ(hit->GetTransform()->Parent()->GetGameObject().Name(), "1_2");
  EXPECT_EQ(hit->GetTransform()->GetGameObject().Layer(), engine_->GetLayers().NameToLayer("Grid"));
  EXPECT_FALSE(engine::Physics::Raycast(scene, down, 100, ~gridMask).has_value())
      << "the tile's collider is on the Grid layer alone";
  // x = 5 is one unit from the nearest tile centre at x = 4, half the spacing of 2, and the
  // collider does not reach that far.
  EXPECT_FALSE(
      engine::Physics::Raycast(scene, {{5.0f, 5, 7.8f}, {0, -1, 0}}, 100, gridMask).has_value())
      << "between two tiles";

  // The cells outlive this call, so the reference can still be read. Their links to tile and grid
  // are cut at once, while the tiles leave the entity count with the next frame.
  grid.Destroy();
  EXPECT_EQ(cell.mEntity, nullptr);
  EXPECT_EQ(cell.GetFormation(), nullptr);
  Frames(1);
  EXPECT_EQ(Tiles(), 0);
}

TEST_F(FormationTest, ATileShownAfterItsCellWentIsLeftAlone) {
  {
    Formation grid(&side_, Data(""));
    EXPECT_EQ(LoadingTiles(), 6);
  }  // dropped before the show: its tiles are hidden, nothing is named
  // No frame has run since the grid was dropped, so its destructor itself cancels the pending
  // requests.
  EXPECT_EQ(LoadingTiles(), 0);
  Frames(2);
  EXPECT_EQ(Tiles(), 0);
  Formation grid(&side_, Data(""));
  Frames(1);
  // Row 4 does not exist in a grid of two rows: a cell built directly is not checked against the
  // bounds and is not stored in the grid.
  auto standalone = std::make_unique<Block>(&grid, 4, 1);
  Frames(1);
  EXPECT_EQ(standalone->mEntity->GetName(), "4_1") << "a cell made outside the grid shows too";
  EXPECT_EQ(Tiles(), 7);
  // The cell owns its tile, so destroying it takes that one away and leaves the grid's six.
  standalone.reset();
  Frames(1);
  EXPECT_EQ(Tiles(), 6);
}

TEST_F(FormationTest, ScriptsReachTheGridAndItsCells) {
  Formation grid(&side_, Data("1,2@1\n,3"));
  // The script gets the C++ object by pointer, so the grid must live through the Run below.
  Lua().Env().SetGlobal("grid", &grid);
  // mBlock counts from 1, the method arguments from 0: mBlock[1][2] is At(0, 1), holding "1@0",
  // while Block(grid, 1, 2) means row 1, column 2, with number 1 * 2 + 2 = 4. That new cell starts
  // empty, so its troop is -1. The script turns each result into text, so one string list can
  // check them together.
  const auto results = Run(R"(
    local F = Ruvo.CombatLogic
    local cell = grid.mBlock[1][2]
    local before = cell.TroopsId .. "@" .. cell.HeroID
    grid:ChangeRank(grid.mBlock[2][1], cell)
    local moved = grid.mBlock[2][1].TroopsId .. "@" .. grid.mBlock[2][1].HeroID
    local b = F.Block(grid, 1, 2)
    local pos = grid:GetPosition(1, 2)
    return before, moved, tostring(cell:IsEmpty()), grid.MaxRow .. "x" .. grid.MaxCol,
           string.format("%d %d %g", b.Index, b.TroopsId, b:GetPosition().z),
           string.format("%g,%g", pos.x, pos.z), b.mFormation.MaxRow .. "",
           tostring(grid.IsPlayer), tostring(b.mEntity ~= nil)
  )");
  std::vector<std::string> texts;
  for (const auto& v : results) texts.push_back(v.As<std::string>());
  EXPECT_EQ(texts, (std::vector<std::string>{"1@0", "1@0", "true", "2x3", "4 -1 8", "4,8", "2",
                                             "true", "true"}));
  // A nil formation must come back as a script error, and only part of the text is compared
  // because Lua may add to the message.
  EXPECT_THAT(ErrorOf([&] { Run("Ruvo.CombatLogic.Block(nil, 0, 0)"); }),
              HasSubstr("Block: the formation is null"));
}

}  // namespace
}  // namespace ruvo::testing
