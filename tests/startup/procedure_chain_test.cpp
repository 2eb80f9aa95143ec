// The chain from launch to the script-driven procedure: the editor and package paths, the
// refused updatable path, and the script globals called by ProcedureLua.
#include <string>

#include "game/game.h"
#include "framework/service/base_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "framework/service/service_list.h"
#include "script/lua_component.h"
#include "framework/service/shutdown_type.h"
#include "script/bind/lua_value.h"
#include "startup/procedure_check_version.h"
#include "startup/procedure_launch.h"
#include "startup/procedure_lua.h"
#include "startup/procedure_preload.h"
#include "startup/procedure_splash.h"
#include "startup/procedure_update_resource.h"
#include "startup/startup_fixture.h"

namespace ruvo::testing {
namespace {

using framework::LogLevel;
using framework::ResourceMode;
using framework::ShutdownType;

// Records every call of the script globals in `calls`, as text.
constexpr const char* kRecordingMain = R"(
  calls = {}
  local function add(s) calls[#calls + 1] = s end
  function ClientInit() add('init') end
  function ClientEnter(procedure, owner)
    enterProcedure, enterOwner = procedure, owner
    add('enter')
  end
  function ClientUpdate(owner, elapse, real)
    updates = (updates or 0) + 1
    lastOwner, lastElapse, lastReal = owner, elapse, real
    if reenter then reenter = false enterProcedure:ChangeLuaState(owner) end
  end
  function ClientLeave(owner, isShutdown) add('leave:' .. tostring(isShutdown)) end
  function ClientDestroy() add('destroy') end
)";

// Reads the outcome of each run from three places: the current procedure, the script globals left
// by the main module, and the captured log.
class ProcedureChainTest : public StartupFixture {
 protected:
  framework::Fsm& Machine() { return Ruvo::Game::Procedure()->ProcedureFsm(); }
  // Joins the recorded calls in order, such as "init,enter". The main module must have run first:
  // it creates `calls`, and table.concat raises an error on nil.
  std::string Calls() {
    return Run("return table.concat(calls, ',')").As<std::string>();
  }
  template <class T>
  static std::string Name() {
    // Uses the same TypeName as Current(), so the two strings can be compared directly.
    return framework::Fsm::TypeName(typeid(T));
  }
};

TEST_F(ProcedureChainTest, EditorPathReachesProcedureLuaFrameByFrame) {
  // The editor flag alone picks the path here: the same Unspecified mode without it is refused at
  // the splash, as a later test shows.
  Build({.editorResourceMode = true, .mode = ResourceMode::Unspecified});
  AddScript("ruvo_lua/main", kRecordingMain);
  StartChain();
  EXPECT_EQ(Current(), Name<Ruvo::ProcedureLaunch>());
  // Each frame makes one change of procedure, so the chain needs three frames from Launch to Lua.
  Frames(1);
  EXPECT_EQ(Current(), Name<Ruvo::ProcedureSplash>());
  Frames(1);
  EXPECT_EQ(Current(), Name<Ruvo::ProcedurePreload>());
  EXPECT_EQ(Calls(), "init");  // the scripts ran within the enter call
  Frames(1);
  EXPECT_EQ(Current(), Name<Ruvo::ProcedureLua>());
  EXPECT_EQ(Calls(), "init,enter");
  // `updates` stays nil until the first ClientUpdate, so nil shows that the frame which enters
  // ProcedureLua does not also update it.
  EXPECT_TRUE(Run("return updates == nil").As<bool>());
  EXPECT_EQ(Ruvo::Game::Base()->RequestedShutdown(), ShutdownType::None);
}

TEST_F(ProcedureChainTest, PackagePathWaitsForThePackagedResources) {
  Build({.mode = ResourceMode::Package});
  AddScript("ruvo_lua/main", kRecordingMain);
  StartChain();
  // The number of frames is not fixed, because a worker thread indexes the packaged resources.
  // RunUntil gives up after 2000 frames, and the message then names the procedure that was still
  // current.
  ASSERT_TRUE(RunUntil<Ruvo::ProcedureLua>()) << "stuck in " << Current();
  auto* resource = framework::ServiceList::Get<framework::ResourceComponent>();
  EXPECT_TRUE(resource->ResourcesInitialized());
  EXPECT_EQ(Calls(), "init,enter");  // one change to Preload: entered once
  Frames(3);
  EXPECT_EQ(Current(), Name<Ruvo::ProcedureLua>());
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);
}

TEST_F(ProcedureChainTest, ClientUpdateGetsTheMachineAndBothFrameTimes) {
  Build({.editorResourceMode = true});
  AddScript("ruvo_lua/main", kRecordingMain);
  StartChain();
  ASSERT_TRUE(RunUntil<Ruvo::ProcedureLua>());
  // Speed 2 scales only the first of the two times: a frame of 0.05 s arrives as elapse 0.1 and
  // real 0.05.
  Ruvo::Game::Base()->SetGameSpeed(2.0f);
  Frames(5, 0.05f);
  // Exactly five, because RunUntil stops right after the entering frame, which brought no update.
  EXPECT_EQ(Run("return updates").As<int>(), 5);
  EXPECT_FLOAT_EQ(Run("return lastElapse").As<float>(), 0.1f);
  EXPECT_FLOAT_EQ(Run("return lastReal").As<float>(), 0.05f);
  // rawequal ignores any __eq metamethod, so this holds only if the owner passed on every update
  // is the very object passed on enter.
  EXPECT_TRUE(Run("return rawequal(lastOwner, enterOwner)").As<bool>());
  EXPECT_TRUE(Run("return getmetatable(enterProcedure) ~= nil and enterOwner ~= nil").As<bool>());
}

TEST_F(ProcedureChainTest, ChangeLuaStateLeavesAndEntersAgain) {
  Build({.editorResourceMode = true});
  AddScript("ruvo_lua/main", kRecordingMain);
  StartChain();
  ASSERT_TRUE(RunUntil<Ruvo::ProcedureLua>());
  // The script clears the flag before it asks for the change, so the re-entry happens once and not
  // on every later update.
  Run("reenter = true");
  Frames(1);
  // Leave and the second enter both run within the frame whose ClientUpdate asked for the change.
  // The false marks a plain change, not a shutdown.
  EXPECT_EQ(Calls(), "init,enter,leave:false,enter");
  Frames(1);
  EXPECT_EQ(Run("return updates").As<int>(), 2);  // still updating after the re-entry
}

TEST_F(ProcedureChainTest, ShutdownLeavesThenDestroysAndDropsTheHandles) {
  Build({.editorResourceMode = true});
  AddScript("ruvo_lua/main", kRecordingMain);
  StartChain();
  ASSERT_TRUE(RunUntil<Ruvo::ProcedureLua>());
  // Destroying the machine passes true to ClientLeave, and ClientDestroy follows it.
  Machine().Destroy();
  EXPECT_EQ(Calls(), "init,enter,leave:true,destroy");
  // A change asked of the destroyed machine is a script error, never a crash.
  const auto error = Ruvo::Game::Lua()
                         ->DoString("return enterProcedure:ChangeLuaState(enterOwner)")
                         .As<std::string>();
  // The globals still hold both handles after the destruction. The failed call comes back as its
  // message text, which must say that the machine is destroyed.
  EXPECT_NE(error.find("destroyed"), std::string::npos) << error;
}

TEST_F(ProcedureChainTest, WithoutClientEnterTheProcedureStillCountsAsEntered) {
  Build({.editorResourceMode = true});
  // This module defines neither ClientEnter nor the `calls` table, so the test counts updates and
  // cannot use Calls().
  AddScript("ruvo_lua/main", "updates = 0 function ClientUpdate() updates = updates + 1 end");
  StartChain();
  ASSERT_TRUE(RunUntil<Ruvo::ProcedureLua>());
  Frames(3);
  EXPECT_EQ(Run("return updates").As<int>(), 3);
  // The lookup is made again on the next enter while ClientEnter is missing.
  Run("function ClientEnter() entered = true end");
  // Changes from ProcedureLua to itself. The new ClientEnter runs within this call, since no frame
  // is stepped before the check.
  Ruvo::Game::Procedure()->ChangeProcedure<Ruvo::ProcedureLua>();
  EXPECT_TRUE(Run("return entered").As<bool>());
}

TEST_F(ProcedureChainTest, AModeWithoutAPathIsRefusedOnceAndTheApplicationQuits) {
  Build({.mode = ResourceMode::Unspecified});
  AddScript("ruvo_lua/main", kRecordingMain);
  StartChain();
  // More frames than the refusal needs, so an error repeated on each update would push the count
  // below past 1.
  Frames(5);
  EXPECT_EQ(Current(), Name<Ruvo::ProcedureSplash>());
  EXPECT_EQ(log_.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log_.Has(LogLevel::Error, "Resource mode 'Unspecified' is not supported."));
  EXPECT_EQ(Ruvo::Game::Base()->RequestedShutdown(), ShutdownType::Quit);
  EXPECT_TRUE(engine_->QuitRequested());
  // The main module creates `calls` in its first statement, so nil proves that it was not run.
  EXPECT_TRUE(Run("return calls == nil").As<bool>());  // no script ran
}

TEST_F(ProcedureChainTest, TheUpdatablePathWithoutItsServicesWarnsAndWaitsForNothing) {
  // This scene has neither the web request service nor the built-in forms.
  Build({.mode = ResourceMode::Updatable});
  // No main module is added: the chain stops at the version check, ahead of Preload, where scripts
  // first run.
  StartChain();
  ASSERT_TRUE(RunUntil<Ruvo::ProcedureCheckVersion>());
  Frames(5);
  EXPECT_EQ(Current(), Name<Ruvo::ProcedureCheckVersion>());
  EXPECT_TRUE(log_.Has(LogLevel::Warning,
                       "Check version failure, error message 'there is no web request or event "
                       "service'."));
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);
}

TEST_F(ProcedureChainTest, ScriptsConstructProceduresAndSeeOnlyChangeLuaState) {
  Build({.editorResourceMode = true});
  // The chain is not started, as the bindings exist once the scene is built. A missing constructor
  // would raise an error in this chunk instead of returning false.
  EXPECT_TRUE(Run(R"(
    local ok = true
    for _, name in ipairs({ 'ProcedureLaunch', 'ProcedureSplash', 'ProcedureCheckVersion',
                            'ProcedureUpdateResource', 'ProcedurePreload', 'ProcedureLua' }) do
      ok = ok and Ruvo[name]() ~= nil
    end
    return ok and Ruvo.ProcedureLua().ChangeLuaState ~= nil
  )").As<bool>());
  // Run keeps the first result, which is pcall's status: false means that scripts cannot construct
  // an owner themselves.
  EXPECT_FALSE(Run("return pcall(function() return Ruvo.ProcedureOwner() end)").As<bool>());
}

}  // namespace
}  // namespace ruvo::testing
