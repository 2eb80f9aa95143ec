// The script service: running text, the cache, hot reload, collection and application events.
#include "framework/service/base_component.h"
#include "game/game.h"
#include "script/lua_component.h"
#include "support/host_fixture.h"

namespace ruvo::testing {
namespace {

class LuaComponentTest : public HostFixture {};

// The number of results decides the form: none gives nil, one gives the value itself, and several
// give a table indexed from 1.
TEST_F(LuaComponentTest, DoStringReturnsNothingOneValueOrASequence) {
  StartHost();
  auto& lua = Lua();
  EXPECT_TRUE(lua.DoString("local x = 1").IsNil());
  EXPECT_EQ(lua.DoString("return 7").As<int>(), 7);
  auto pair = lua.DoString("return 'a', 'b'").AsTable();
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair.Length(), 2u);
  EXPECT_EQ(pair.Get<std::string>(1), "a");
  EXPECT_EQ(pair.Get<std::string>(2), "b");
}

// An error comes back as an ordinary string, so a caller cannot tell it by type from a script that
// returns text. The second argument names the chunk, and that name appears in the syntax error.
TEST_F(LuaComponentTest, DoStringReturnsTheErrorTextAndLogsNothing) {
  StartHost();
  const auto errorsBefore = log_.Count(framework::LogLevel::Error);
  auto syntax = Lua().DoString("return +", "broken");
  EXPECT_NE(syntax.As<std::string>().find("broken"), std::string::npos);
  auto runtime = Lua().DoString("error('bad thing')");
  EXPECT_NE(runtime.As<std::string>().find("bad thing"), std::string::npos);
  EXPECT_EQ(log_.Count(framework::LogLevel::Error), errorsBefore);
  // The same from a script, through the registry.
  auto fromScript = Run("return Ruvo.Game.Lua:DoString('return 1, 2')");
  EXPECT_EQ(fromScript[0].AsTable().Get<int>(2), 2);
}

TEST_F(LuaComponentTest, HotReloadDropsTheCacheAndCallsTheScript) {
  WritePackaged("Lua/ui/hud.dat", "return 'v1'");
  StartHost();
  // The service calls the global luahotload with the path. Collecting the paths in a table lets
  // the test read them back in a later Run.
  Run("reloaded = {} function luahotload(path) reloaded[#reloaded + 1] = path end");
  EXPECT_EQ(Lua().StartLua("ui.hud").As<std::string>(), "v1");
  WritePackaged("Lua/ui/hud.dat", "return 'v2'");
  EXPECT_EQ(Lua().StartLua("ui.hud").As<std::string>(), "v1");  // cached
  // Takes the cache key with slashes, whereas StartLua was given the dotted name. Dropping the
  // entry is what makes the next StartLua read "v2" from the file.
  Lua().HotReLoad("ui/hud");
  EXPECT_FALSE(Lua().HasCachedScript("ui/hud"));
  EXPECT_EQ(Run("return reloaded[1]")[0].As<std::string>(), "ui/hud");
  EXPECT_EQ(Lua().StartLua("ui.hud").As<std::string>(), "v2");
}

TEST_F(LuaComponentTest, CacheOperationsUseExactKeys) {
  StartHost();
  auto& lua = Lua();
  // Puts bytes straight into the cache, so StartLua finds them although no such file exists.
  // StartLua maps "a.b" to the key "a/b"; removeScripts does no such mapping.
  lua.AddScripts("a/b", ToBytes("return 'cached'"));
  EXPECT_EQ(lua.StartLua("a.b").As<std::string>(), "cached");
  lua.removeScripts("a.b");  // not the key
  EXPECT_TRUE(lua.HasCachedScript("a/b"));
  lua.removeScripts("a/b");
  EXPECT_FALSE(lua.HasCachedScript("a/b"));
}

TEST_F(LuaComponentTest, CollectionStepFollowsRealTimeWhateverTheGameSpeed) {
  StartHost();
  auto& lua = Lua();
  // At speed 4 a clock on game time would gain 4 per frame and pass the interval of 60 after 15
  // frames. Reaching 59 after 59 frames shows that real time is counted.
  Ruvo::Game::Base()->SetGameSpeed(4.0f);
  // Frames run during start-up may already have moved the clock, so it is set to a known value.
  lua.m_LastOperationElapse = 0;
  Frames(59, 1.0f);
  EXPECT_FLOAT_EQ(lua.m_LastOperationElapse, 59.0f);
  Frames(1, 1.0f);
  EXPECT_FLOAT_EQ(lua.m_LastOperationElapse, 0.0f);  // the step ran and reset the clock
  // A negative interval turns the step off, while the clock goes on counting. 120 frames are twice
  // the earlier interval, enough for a step to have shown.
  lua.m_UnloadUnusedAssetsInterval = -1;
  Frames(120, 1.0f);
  EXPECT_FLOAT_EQ(lua.m_LastOperationElapse, 120.0f);  // never runs
  // Scripts can read and set the interval.
  Run("Ruvo.Game.Lua.m_UnloadUnusedAssetsInterval = 5");
  EXPECT_FLOAT_EQ(lua.m_UnloadUnusedAssetsInterval, 5.0f);
}

// The main script creates the table and ClientInit appends to it, so the joined text proves that
// both ran and in which order.
TEST_F(LuaComponentTest, InitializeRunsTheMainScriptThenClientInit) {
  WritePackaged("Lua/ruvo_lua/main.dat",
                "order = { 'main' } function ClientInit() order[#order + 1] = 'init' end");
  StartHost();
  EXPECT_EQ(Lua().Initialize(), Ruvo::ScriptRunStatus::Ran);
  EXPECT_EQ(Run("return table.concat(order, ',')")[0].As<std::string>(), "main,init");
}

TEST_F(LuaComponentTest, InitializeReportsAMissingOrFailingMainScript) {
  StartHost();
  EXPECT_EQ(Lua().Initialize(), Ruvo::ScriptRunStatus::NotFound);
  // The cached bytes take the place of the missing file, so the same call now finds the script and
  // fails while running it. The two statuses keep these cases apart.
  Lua().AddScripts("ruvo_lua/main", ToBytes("error('no start')"));
  EXPECT_EQ(Lua().Initialize(), Ruvo::ScriptRunStatus::Failed);
}

TEST_F(LuaComponentTest, AMainScriptWithoutEntryFunctionIsWarnedOfOnce) {
  const std::string warning =
      "The main script 'ruvo_lua.main' (Lua/ruvo_lua/main.dat) defines no entry function: none "
      "of ClientInit, ClientEnter, ClientUpdate, ClientLeave or ClientDestroy is a function.";
  struct Case {
    const char* main;
    std::size_t warnings;
  };
  // An entry name alone is not enough: ClientUpdate = 5 and ClientEnter = {} define the names but
  // not functions, so they still warn. One real function of the five, even ClientLeave, is enough
  // to prevent the warning.
  for (const Case& c : {Case{"", 1}, Case{"local x = 1", 1}, Case{"ClientUpdate = 5", 1},
                        Case{"ClientEnter = {}", 1}, Case{"function ClientLeave() end", 0},
                        Case{"function ClientInit() end", 0}}) {
    SCOPED_TRACE(c.main);
    // A new host per case gives a new environment; otherwise a function defined by one script
    // would still be there for the next. The log is cleared after the stop, so messages from that
    // teardown are not counted.
    StopHost();
    log_.Clear();
    StartHost();
    Lua().AddScripts("ruvo_lua/main", ToBytes(c.main));
    EXPECT_EQ(Lua().Initialize(), Ruvo::ScriptRunStatus::Ran);
    // The second call runs the script again but must not repeat the warning, so the count below
    // stays at 1.
    EXPECT_EQ(Lua().Initialize(), Ruvo::ScriptRunStatus::Ran);
    EXPECT_EQ(log_.Count(framework::LogLevel::Warning), c.warnings);
    EXPECT_EQ(log_.Has(framework::LogLevel::Warning, warning), c.warnings != 0);
  }
}

TEST_F(LuaComponentTest, ApplicationEventsReachTheScriptsWhenDefined) {
  StartHost();
  engine_->SetFocus(false);  // no globals yet: skipped silently
  Run("events = {} "
      "function OnApplicationFocus(f) events[#events + 1] = 'focus:' .. tostring(f) end "
      "function OnApplicationPause(p) events[#events + 1] = 'pause:' .. tostring(p) end "
      "function OnApplicationQuit() events[#events + 1] = 'quit' end");
  // The events table exists from here on, so the earlier loss of focus is missing from the
  // expected text.
  engine_->SetFocus(true);
  engine_->SetPaused(true);
  engine_->Quit();
  // Quit tells the scripts but does not close their environment, so the table can still be read.
  EXPECT_EQ(Run("return table.concat(events, ',')")[0].As<std::string>(),
            "focus:true,pause:true,quit");
}

TEST_F(LuaComponentTest, DestructionDisposesTheEnvironment) {
  StartHost();
  // Kept past the end of the environment on purpose: the handle must then report itself invalid
  // instead of pointing into a closed Lua state.
  auto handle = Run("return {}")[0];
  StopHost();
  EXPECT_EQ(Ruvo::Game::Lua(), nullptr);
  EXPECT_FALSE(handle.Valid());
}

}  // namespace
}  // namespace ruvo::testing
