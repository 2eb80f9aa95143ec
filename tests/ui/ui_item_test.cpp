// World-anchored UI items: the item's table protocol, the pool's show, update, hide and reuse,
// bad tables, errors of the script functions and the mapping of world points.
#include "ui/ui_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/ui/rect_transform.h"
#include "framework/log/log.h"
#include "framework/object_pool/object_pool_component.h"
#include "script/bind/bind.h"
#include "script/bind/bind_error.h"
#include "ui/game_data_component.h"
#include "ui/ui_item_lua.h"
#include "ui/ui_item_pool.h"

namespace ruvo::ui {
namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using Journal = std::vector<std::string>;

// A table whose functions note "<name> <event>" in the global journal; OnCo sets Finished on
// its `finishAt`-th call (never when 0). `fns` picks the functions the table has.
constexpr const char* kMakeTable = R"(
  journal = journal or {}
  function makeItem(name, finishAt, fns)
    local t = { name = name, co = 0 }
    local function note(e) journal[#journal + 1] = name .. " " .. e end
    if fns:find("i") then t.OnInit = function(self) note("init") end end
    if fns:find("r") then t.OnRefresh = function(self) note("refresh") end end
    if fns:find("s") then t.OnReset = function(self) note("reset") end end
    if fns:find("c") then
      t.OnCo = function(self)
        self.co = self.co + 1
        note("co" .. self.co)
        if self.co == finishAt then self.this.Finished = true end
      end
    end
    return t
  end)";

// Holds one engine scene with the pool component, the game data, and a layer whose first child is
// the item template. The tests build tables in env_, hand them to a UIItemPool and read back what
// the tables noted. env_ is declared last and so destroyed first, which means the Lua state goes
// before the engine and its objects.
class UIItemTest : public ::testing::Test {
 protected:
  UIItemTest() {
    auto& framework = engine_.GetScene().CreateGameObject("Framework");
    pools_ = framework.AddComponent<framework::ObjectPoolComponent>();
    gameData_ = engine_.GetScene().CreateGameObject("Ruvo").AddComponent<Ruvo::GameDataComponent>();
    BindUIItems(env_);
    env_.DoString(kMakeTable, "tables");
    // The template is inactive and scaled by 3, so an item that ends up active with scale 1 shows
    // that ShowItem set both itself and did not just inherit them from the template.
    layer_ = &engine::Prefab::Parse(R"({"name": "Layer", "rectTransform": {"sizeDelta": [800, 600]},
      "children": [{"name": "Template", "active": false,
                    "rectTransform": {"sizeDelta": [40, 20], "scale": [3, 3, 3]}}]})")
                  .Instantiate(engine_.GetScene());
    template_ = &layer_->GetTransform().GetChild(0).GetGameObject();
  }

  // The arguments are pasted into Lua source between single quotes, so name and fns must not
  // contain a quote. The chunk returns one value, hence the [0].
  bind::LuaValue Table(const std::string& name, int finishAt, const std::string& fns = "ircs") {
    return env_.DoString("return makeItem('" + name + "', " + std::to_string(finishAt) + ", '" +
                         fns + "')")[0];
  }
  // Reads and empties the journal, so each expectation sees just the events since the last call.
  // Replacing the global works for tables made earlier too, because note looks journal up by name
  // each time it runs.
  Journal TakeJournal() {
    Journal j = env_.GetGlobal<Journal>("journal");
    env_.DoString("journal = {}");
    return j;
  }
  void Frame() { engine_.Step(1.0f / 60.0f); }

  framework::LogCapture log_;
  engine::Engine engine_;
  framework::ObjectPoolComponent* pools_ = nullptr;
  Ruvo::GameDataComponent* gameData_ = nullptr;
  GameObject* layer_ = nullptr;
  GameObject* template_ = nullptr;
  bind::LuaEnv env_;
};

// Follows one table through its whole life: ShowItem runs init, refresh and the first OnCo, frames
// drive the further OnCo calls, and pool.Update hides the item once it has finished.
TEST_F(UIItemTest, AnItemRunsItsTableUntilItFinishesAndTheNextUpdateHidesIt) {
  UIItemPool pool("floating", template_, 4);
  pool.SetParent(&layer_->GetTransform());
  // With finishAt 3, co1 runs inside ShowItem and co2 and co3 in the first two frames. The two
  // frames after that must add nothing to the journal.
  UIItem* item = pool.ShowItem(Table("a", 3));
  // Placed under the parent with its local placement reset, active, its table told who it is.
  EXPECT_EQ(item->GetTransform().Parent(), &layer_->GetTransform());
  EXPECT_EQ(item->GetTransform().LocalScale(), Vector3::One);
  EXPECT_TRUE(item->GetGameObject().ActiveSelf());
  EXPECT_EQ(item->Parent(), layer_->GetComponent<RectTransform>());
  EXPECT_EQ(item->RectTransform(), dynamic_cast<RectTransform*>(&item->GetTransform()));
  // The table gets a field "this" that points back to its item. The test tables depend on it,
  // since OnCo finishes the item through self.this.Finished.
  EXPECT_EQ(item->Meta().Get<UIItem*>("this"), item);
  EXPECT_EQ(TakeJournal(), (Journal{"a init", "a refresh", "a co1"}));

  Frame();
  Frame();  // the third OnCo sets Finished: no more calls after it
  Frame();
  Frame();
  EXPECT_EQ(TakeJournal(), (Journal{"a co2", "a co3"}));
  EXPECT_TRUE(item->Finished());
  // Finishing alone does not take the item out of the list. It stays active and counted until the
  // pool's own Update looks at it.
  EXPECT_EQ(pool.ActiveItems().size(), 1u);

  pool.Update();  // its Refresh still calls OnRefresh once more
  EXPECT_EQ(TakeJournal(), (Journal{"a refresh", "a reset"}));
  EXPECT_TRUE(pool.ActiveItems().empty());
  EXPECT_FALSE(item->GetGameObject().ActiveSelf());
  // Hiding clears both the finished flag and the table, so the next user of this item does not
  // start out finished or bound to the old table.
  EXPECT_FALSE(item->Finished());
  EXPECT_FALSE(item->Meta());
  // Nothing is spawned any more, but one item still exists: it went back to the pool as a free one
  // and was not destroyed.
  EXPECT_EQ(pool.ItemPool()->SpawnedCount(), 0);
  EXPECT_EQ(pool.ItemPool()->Count(), 1);
}

// Without OnCo nothing sets Finished, so Update just refreshes the item each time. The journal
// holds 1 init, 1 refresh from ShowItem and 5 from the loop, 7 in all.
TEST_F(UIItemTest, AnItemWithoutOnCoStaysShownUntilHidden) {
  UIItemPool pool("items", template_, 10);
  UIItem* item = pool.ShowItem(Table("still", 0, "irs"));
  for (int i = 0; i < 5; ++i) {
    Frame();
    pool.Update();
  }
  EXPECT_EQ(pool.ActiveItems(), (std::vector<UIItem*>{item}));
  EXPECT_EQ(TakeJournal().size(), 1u + 1u + 5u);  // init, refresh, five refreshes
  pool.HideItem(item);
  EXPECT_EQ(TakeJournal(), (Journal{"still reset"}));
  pool.HideItem(item);  // not shown any more: refused with a warning, nothing called
  EXPECT_TRUE(TakeJournal().empty());
  EXPECT_TRUE(log_.Contains(framework::LogLevel::Warning, "does not show the item"));
}

// Several items finish before one Update, which must remove them from the list while going through
// it. Table b finishes on its first OnCo inside ShowItem, a and c on their second one in the
// frame. The resets come in reverse order of showing.
TEST_F(UIItemTest, ItemsFinishingInTheSameFrameAreAllHiddenLastFirst) {
  UIItemPool pool("items", template_, 10);
  pool.ShowItem(Table("a", 2, "sc"));
  pool.ShowItem(Table("b", 1, "sc"));  // finishes at once, inside ShowItem
  pool.ShowItem(Table("c", 2, "sc"));
  // The counter is raised before it is compared, so it is at least 1 and a finishAt of 0 cannot
  // match. This item must survive the Update.
  UIItem* d = pool.ShowItem(Table("d", 0, "sc"));
  Frame();
  // Throws away the OnCo notes made so far, so that the next journal holds the resets alone.
  TakeJournal();
  pool.Update();
  EXPECT_EQ(TakeJournal(), (Journal{"c reset", "b reset", "a reset"}));
  EXPECT_EQ(pool.ActiveItems(), (std::vector<UIItem*>{d}));
}

// The capacity of 2 limits the free items kept, not the items shown: three can be up at once, and
// the surplus goes when they are hidden.
TEST_F(UIItemTest, HiddenItemsAreReusedAndFreeOnesBeyondTheCapacityGo) {
  UIItemPool pool("reuse", template_, 2);
  std::vector<UIItem*> first;
  for (const char* n : {"a", "b", "c"}) first.push_back(pool.ShowItem(Table(n, 0, "")));
  // Counted while three items are shown, so one less than this later means that exactly one item
  // object has left the scene.
  const std::size_t objects = engine_.GetScene().ObjectCount();
  pool.HideAllItem();
  EXPECT_TRUE(pool.ActiveItems().empty());
  EXPECT_EQ(pool.ItemPool()->Count(), 2);  // the third free item went at once
  // The scene is counted after a frame has run, by which time the object of the dropped item is
  // gone.
  Frame();
  EXPECT_EQ(engine_.GetScene().ObjectCount(), objects - 1);
  pool.Update();  // nothing shown: nothing happens
  EXPECT_TRUE(TakeJournal().empty());

  UIItem* again = pool.ShowItem(Table("again", 0, "i"));
  EXPECT_NE(std::find(first.begin(), first.end(), again), first.end()) << "a free item is reused";
  // The same count as before ShowItem proves that no new object was made for the reused item.
  EXPECT_EQ(engine_.GetScene().ObjectCount(), objects - 1);
  EXPECT_EQ(TakeJournal(), (Journal{"again init"}));
  EXPECT_EQ(again->Meta().Get<std::string>("name"), "again");
}

// Nil gives a NullReferenceError and any other non-table tried here an InvalidCastError. The check
// comes before spawning, so a refused value leaves neither an item in the pool nor one in the
// active list.
TEST_F(UIItemTest, BadTablesAreRefusedBeforeAnItemIsTaken) {
  UIItemPool pool("items", template_, 10);
  EXPECT_THROW(pool.ShowItem(bind::LuaValue()), NullReferenceError);
  EXPECT_THROW(pool.ShowItem(env_.DoString("return 5")[0]), InvalidCastError);
  // A Lua string can be indexed through its metatable, but it is no table and is refused like the
  // number.
  EXPECT_THROW(pool.ShowItem(env_.DoString("return 'text'")[0]), InvalidCastError);
  EXPECT_EQ(pool.ItemPool()->Count(), 0);
  EXPECT_TRUE(pool.ActiveItems().empty());

  UIItem* item = pool.ShowItem(Table("ok", 0, "s"));
  // Init on an item already shown checks the new value before it replaces the old one, so the item
  // keeps its table "ok".
  EXPECT_THROW(item->Init(env_.DoString("return function() end")[0]), InvalidCastError);
  EXPECT_EQ(item->Meta().Get<std::string>("name"), "ok");  // left as it was
  EXPECT_THROW(UIItemPool("other", nullptr, 1), NullReferenceError);
  EXPECT_THROW(UIItemPool("items2", template_, -1), ArgumentOutOfRangeError);
  EXPECT_THROW(UIItemPool(pool.Name(), template_, 1), InvalidOperationError);  // name taken
  EXPECT_THROW(pool.HideItem(nullptr), NullReferenceError);
}

// An error raised in a table function comes out of the pool call as LuaScriptError. When OnReset
// fails, the hide is still completed: the item is inactive, off the list and back in the pool.
TEST_F(UIItemTest, ScriptErrorsReachTheCallerAndAFailingResetStillFreesTheItem) {
  UIItemPool pool("items", template_, 10);
  // Both tables start with no functions at all and get a single failing one, so the error can come
  // from nowhere else.
  env_.DoString(R"(
    badInit = makeItem("x", 0, "")
    badInit.OnInit = function() error("no init") end
    badReset = makeItem("y", 0, "")
    badReset.OnReset = function() error("no reset") end
  )");
  EXPECT_THROW(pool.ShowItem(env_.GetGlobal("badInit")), bind::LuaScriptError);
  UIItem* item = pool.ShowItem(env_.GetGlobal("badReset"));
  EXPECT_THROW(pool.HideItem(item), bind::LuaScriptError);
  EXPECT_FALSE(item->GetGameObject().ActiveSelf());
  const auto shown = pool.ActiveItems();
  // Looks for this one item and does not expect an empty list, because the item whose OnInit
  // failed is still spawned.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), item), 0);
  EXPECT_EQ(pool.ItemPool()->SpawnedCount(), 1);  // only the one whose OnInit failed
}

// One item is shown and one is free when the pool is destroyed. Just the shown one is reset, as b
// had its reset when it was hidden. Afterwards the pool object refuses further use, while its name
// can be taken by a new pool.
TEST_F(UIItemTest, DestroyResetsTheShownItemsAndDropsThePool) {
  UIItemPool pool("items", template_, 3);
  pool.ShowItem(Table("a", 0, "s"));
  UIItem* b = pool.ShowItem(Table("b", 0, "s"));
  pool.HideItem(b);
  TakeJournal();
  // Taken before Destroy, so the test can ask whether the item still lives without touching the
  // pointer b after its object is gone.
  LifeRef freeItem = b->Life();
  pool.Destroy();
  EXPECT_EQ(TakeJournal(), (Journal{"a reset"}));
  EXPECT_EQ(pool.Template(), nullptr);
  EXPECT_EQ(pool.mPoolCapacity, 1);
  EXPECT_EQ(pool.ItemPool(), nullptr);
  EXPECT_FALSE(pools_->HasObjectPool<UIItemObject>("items"));
  Frame();
  EXPECT_FALSE(freeItem.Alive());
  EXPECT_THROW(pool.ShowItem(Table("c", 0, "")), InvalidOperationError);
  EXPECT_THROW(pool.Update(), InvalidOperationError);
  EXPECT_THROW(pool.Destroy(), InvalidOperationError);
  // The name is free again.
  UIItemPool again("items", template_, 10);
  EXPECT_NE(again.ItemPool(), nullptr);
}

// On an 800 x 600 screen the world camera at the origin sees the point (0, 0, 10) straight ahead,
// at the screen centre (400, 300). The layer stands at that very place, so the point maps to (0,
// 0) inside it.
TEST_F(UIItemTest, WorldPointsPlaceTheItemInItsParentOrLeaveItWhereItIs) {
  engine_.GetApplication().GetScreen().width = 800;
  engine_.GetApplication().GetScreen().height = 600;
  auto* world = engine_.GetScene().CreateGameObject("World").AddComponent<engine::Camera>();
  gameData_->SetCamera(world);  // no UI camera: the layer is an overlay
  layer_->GetTransform().SetPosition({400, 300, 0});
  UIItemPool pool("items", template_, 10);
  pool.SetParent(&layer_->GetTransform());
  UIItem* item = pool.ShowItem(Table("marker", 0, ""));
  // Both start at 1, so that the zeros expected below must have been written by the call.
  float ox = 1;
  float oy = 1;
  ASSERT_TRUE(item->SetScreenPointByWorld(0, 0, 10, ox, oy));
  EXPECT_NEAR(ox, 0, 1e-3f);
  EXPECT_NEAR(oy, 0, 1e-3f);
  item->GetTransform().SetLocalPosition({5, 6, 7});
  EXPECT_FALSE(item->SetScreenPointByWorld(1, 0, 0, ox, oy));  // on the camera's own plane
  // A failed mapping still sets the output to 0, yet it leaves the item's own position alone.
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(item->GetTransform().LocalPosition(), (Vector3{5, 6, 7}));

  // The length of this step is the frame time the move below works with: 10 * 0.5 = 5 units.
  engine_.Step(0.5f);
  item->RectTransform()->SetAnchoredPosition({0, 0});
  EXPECT_FALSE(item->ScreenScreenTowards(10, 100, 0, 0));
  EXPECT_EQ(item->RectTransform()->AnchoredPosition().x, 5);  // 10 a second for half a second

  gameData_->SetCamera(nullptr);
  // A missing world camera is an error for the caller, unlike a point that cannot be mapped, which
  // just returns false.
  EXPECT_THROW(item->SetScreenPointByWorld(0, 0, 10, ox, oy), NullReferenceError);
}

}  // namespace
}  // namespace ruvo::ui
