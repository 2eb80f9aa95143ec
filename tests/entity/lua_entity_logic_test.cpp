// Script entities: the table protocol in its order, the functions read once per show, a table
// without some functions, user data that is not a table, and the script overloads.
#include "entity/lua_entity_logic.h"

#include <any>
#include <string>

#include "entity/entity_test_host.h"
#include "framework/entity/entity_group.h"

namespace ruvo::testing {
namespace {

using framework::LogLevel;
using Ruvo::EntityExtension;

// Script functions leave their trace in the Lua global `calls`, which the tests read and clear
// between steps, so one expected string checks which functions ran and in what order.
class LuaEntityLogicTest : public EntityHostFixture {
 protected:
  // A table whose functions append their names to the global string `calls`.
  bind::LuaValue RecordingTable(const std::string& name) {
    // `calls or ''` keeps what an earlier table recorded, so a parent and a child table write into
    // one sequence. The functions close over their own `t` and assert that it arrives as self;
    // "(logic)" is added only when a second argument is passed.
    Run("calls = calls or ''\n" + name + " = {}\nlocal t = " + name + R"lua(
      for _, f in ipairs({"OnRecycle", "OnShow", "AfterShow", "OnHide", "OnAttached",
                          "OnDetached", "OnAttachTo", "OnDetachFrom", "OnUpdate"}) do
        t[f] = function(self, logic)
          calls = calls .. f .. (logic and "(logic)" or "") .. ";"
          assert(self == t, "the table is the first argument")
        end
      end)lua");
    return Global<bind::LuaValue>(name);
  }
  std::string Calls() { return Global<std::string>("calls"); }
  void ResetCalls() { Run("calls = ''"); }
};

TEST_F(LuaEntityLogicTest, TheTableProtocolRunsInItsOrder) {
  StartEntityHost();
  const int parent = EntityExtension::ShowEntity(kBoxPath, std::any(RecordingTable("parent")));
  const int id = EntityExtension::ShowEntity(kBoxPath, std::any(RecordingTable("child")));
  // The fixture sets the serial to 0 and script ids count down from there, so the first show gets
  // -1 and the second -2.
  EXPECT_EQ(parent, -1);
  EXPECT_EQ(id, -2);
  EXPECT_EQ(Calls(), "") << "nothing before the show lands";
  Frames(1);
  auto* logic = dynamic_cast<Ruvo::LuaEntityLogic*>(Service().GetEntity(id));
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->EntityGroupName(), "LuaEntity");
  EXPECT_EQ(Run("return child._c.Id")[0].As<int>(), id) << "_c is the logic";
  // The parent gets both OnShow and AfterShow before the child's show begins, and the updates
  // follow once both are shown. Of the functions traced here, OnShow alone is handed the logic as
  // a second argument.
  EXPECT_EQ(Calls(), "OnShow(logic);AfterShow;OnShow(logic);AfterShow;OnUpdate;OnUpdate;")
      << "shown early in the frame, updated in the same frame";

  ResetCalls();
  Frames(1);
  EXPECT_EQ(Calls(), "OnUpdate;OnUpdate;") << "once a frame each, no times passed";

  ResetCalls();
  ASSERT_TRUE(Service().AttachEntity(id, parent));
  // The child's table hears OnAttachTo before the parent's table hears OnAttached; the detach
  // below keeps the same child-first order.
  EXPECT_EQ(Calls(), "OnAttachTo;OnAttached;");
  ResetCalls();
  ASSERT_TRUE(Service().DetachEntity(id));
  EXPECT_EQ(Calls(), "OnDetachFrom;OnDetached;");

  ResetCalls();
  ASSERT_TRUE(Service().HideEntity(id));
  // Both functions run inside HideEntity, with no frame in between.
  EXPECT_EQ(Calls(), "OnHide;OnRecycle;");
  Service().HideEntity(parent);
  StopHost();
}

TEST_F(LuaEntityLogicTest, ScriptsAttachAndDetachTheirEntitiesThroughTheService) {
  StartEntityHost();
  // Both ids stay in Lua globals, so C++ can compare the service's own view with what the script
  // calls returned. The parent's table is empty and adds nothing to the trace.
  Run(R"(E = Ruvo.EntityExtension
         parentId = E.ShowEntity("Assets/BundleResources/Prefabs/Box.prefab", {})
         calls = ""
         child = { OnAttachTo = function() calls = calls .. "to;" end,
                   OnDetachFrom = function() calls = calls .. "from;" end }
         childId = E.ShowEntity("Assets/BundleResources/Prefabs/Box.prefab", child))");
  Frames(1);
  // `Lid` is the child in the prefab that StartEntityHost writes; an attach to a transform name
  // that does not exist is refused.
  EXPECT_TRUE(Run("return Ruvo.Game.Entity:AttachEntity(childId, parentId, 'Lid')")[0].As<bool>());
  EXPECT_EQ(Calls(), "to;");
  const int parent = Global<int>("parentId");
  const int child = Global<int>("childId");
  EXPECT_EQ(Service().GetParentEntity(child), Service().GetEntity(parent));
  EXPECT_TRUE(Run("return Ruvo.Game.Entity:DetachEntity(childId)")[0].As<bool>());
  EXPECT_EQ(Calls(), "to;from;");
  EXPECT_FALSE(Run("return Ruvo.Game.Entity:DetachEntity(childId)")[0].As<bool>())
      << "not attached: nothing";
  Service().HideEntity(child);
  Service().HideEntity(parent);
  StopHost();
}

TEST_F(LuaEntityLogicTest, FunctionsAreReadAtEveryShowAndMissingOnesAreSkipped) {
  StartEntityHost();
  // The first OnUpdate replaces its own entry in the table. That must not change what runs until
  // the entity is shown again, because the functions are fetched from the table at show time.
  Run(R"(calls = ''
         sparse = { OnShow = function(self) calls = calls .. "show;" end,
                    OnUpdate = function(self)
                      calls = calls .. "old;"
                      self.OnUpdate = function() calls = calls .. "new;" end
                    end })");
  const int id = EntityExtension::ShowEntity(kBoxPath, std::any(Global<bind::LuaValue>("sparse")));
  // The show lands in the first of the three frames and is updated in that same frame, hence one
  // "show;" and three "old;".
  Frames(3);
  EXPECT_EQ(Calls(), "show;old;old;old;")
      << "a function replaced while shown waits for the next show";
  Service().HideEntity(id);
  Frames(1);
  ResetCalls();
  // The pooled instance and its logic serve the next show of the same table.
  const int again =
      EntityExtension::ShowEntity(kBoxPath, std::any(Global<bind::LuaValue>("sparse")));
  Frames(2);
  EXPECT_EQ(Calls(), "show;new;new;");
  // Zero means the second show took the instance that the hide had put back; a fresh load would
  // have left it lying in the pool.
  EXPECT_EQ(Service().GetEntityGroup("LuaEntity")->PooledInstanceCount(), 0);
  Service().HideEntity(again);
  StopHost();
}

TEST_F(LuaEntityLogicTest, UserDataThatIsNotATableFailsTheShowWithoutScriptCalls) {
  StartEntityHost();
  RecordingTable("unused");
  Run("calls = ''");
  // One show carries a string value, the other an empty std::any through the overload with a
  // group. Both calls still hand out an id, and the failure is seen once the frame has run.
  const int text = EntityExtension::ShowEntity(kBoxPath, std::any(Run("return 'text'")[0]));
  const int none = EntityExtension::ShowEntity(kBoxPath, "Unit", 3, std::any());
  Frames(1);
  EXPECT_TRUE(Service().IsFailedEntity(text));
  EXPECT_TRUE(Service().IsFailedEntity(none));
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "its user data is not a script table"));
  EXPECT_EQ(Calls(), "");
  log_.Clear();
  StopHost();
}

TEST_F(LuaEntityLogicTest, ScriptOverloadsPickGroupAndTheUnchangedPath) {
  StartEntityHost();
  const auto table = RecordingTable("t");
  // A string in this place names the group. The call below passes an int there instead and lands
  // in "LuaEntity", the group used when none is named.
  const int a = EntityExtension::ShowEntity(kBoxPath, "Unit", std::any(table));
  const int b = EntityExtension::ShowEntity(kBoxPath, 7, std::any(RecordingTable("u")));
  Frames(1);
  ASSERT_TRUE(Service().HasEntity(a));
  EXPECT_EQ(Service().GetEntity(a)->EntityGroupName(), "Unit");
  EXPECT_EQ(Service().GetEntity(a)->EntityAssetName(), kBoxPath);
  EXPECT_EQ(Service().GetEntity(b)->EntityGroupName(), "LuaEntity");
  Service().HideEntity(a);
  Service().HideEntity(b);
  StopHost();
}

}  // namespace
}  // namespace ruvo::testing
