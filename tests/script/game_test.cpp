// The entry component's registry and what it offers to scripts.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/game.h"
#include "engine/game_object.h"
#include "framework/event/event_component.h"
#include "framework/service/base_component.h"
#include "framework/setting/setting_component.h"
#include "support/host_fixture.h"

namespace ruvo::testing {
namespace {

class GameTest : public HostFixture {};

TEST_F(GameTest, RegistryIsEmptyUntilTheEntryComponentStarts) {
  // The registry is static and outlives a test, so entries from an earlier host have to be cleared
  // before it can be expected empty.
  Ruvo::Game::ResetRegistry();
  EXPECT_EQ(Ruvo::Game::Lua(), nullptr);
  EXPECT_EQ(Ruvo::Game::Base(), nullptr);
  StartHost();
  EXPECT_NE(Ruvo::Game::Lua(), nullptr);
  EXPECT_NE(Ruvo::Game::Base(), nullptr);
  EXPECT_NE(Ruvo::Game::Setting(), nullptr);
  // Services a build lacks read as nil for scripts.
  EXPECT_TRUE(Run("return Ruvo.Game.Debugger == nil and Ruvo.Game.Lua ~= nil")[0].As<bool>());
}

TEST_F(GameTest, ScriptsSeeThePathValuesReadOnly) {
  StartHost();
  auto values = Run("return Ruvo.Game.ProductPath, Ruvo.Game.ABExt, Ruvo.Game.LuaPath, "
                    "Ruvo.Game.LuaUIPath, Ruvo.Game.EditorProductPath");
  EXPECT_EQ(values[0].As<std::string>(), "Product");
  EXPECT_EQ(values[1].As<std::string>(), ".dat");
  EXPECT_EQ(values[2].As<std::string>(), "Lua");
  EXPECT_EQ(values[3].As<std::string>(), "game_lua/UI");
  // Unlike ProductPath, this one is absolute and built on the working directory, so the expected
  // value is computed at run time.
  EXPECT_EQ(values[4].As<std::string>(), (std::filesystem::current_path() / "Product").string());
  // pcall turns the refused assignment into a false first result, so the error can be checked
  // without ending the script.
  auto assign = Run("return pcall(function() Ruvo.Game.ABExt = '.lua' end)");
  EXPECT_FALSE(assign[0].As<bool>());
  auto registry = Run("return pcall(function() Ruvo.Game.Lua = nil end)");
  EXPECT_FALSE(registry[0].As<bool>());
}

TEST_F(GameTest, QuitEndsTheRunAfterTheFrame) {
  StartHost();
  EXPECT_FALSE(engine_->QuitRequested());
  // Quit just records the request. The engine is still there afterwards, which lets the next line
  // ask it.
  Run("Ruvo.Game.Quit()");
  EXPECT_TRUE(engine_->QuitRequested());
}

TEST_F(GameTest, SettingsAndConstantsFromScripts) {
  StartHost();
  // In a gsub replacement "%%" stands for one percent sign, so "{0}" becomes "%s", which
  // string.format then fills with "UISound". 0.25 has an exact binary form, so the float survives
  // the trip through Lua unchanged.
  auto values = Run(
      "local s = Ruvo.Game.Setting "
      "s:SetFloat(Ruvo.Constant.Setting.MusicVolume, 0.25) "
      "return s:GetFloat(Ruvo.Constant.Setting.MusicVolume, 1), "
      "string.format((Ruvo.Constant.Setting.SoundGroupMuted:gsub('{0}', '%%s')), 'UISound') == "
      "Ruvo.Constant.Setting.UISoundMuted");
  EXPECT_FLOAT_EQ(values[0].As<float>(), 0.25f);
  EXPECT_TRUE(values[1].As<bool>());
  // The constant group is a table of values for scripts, and calling it like a constructor must
  // fail.
  EXPECT_FALSE(Run("return pcall(Ruvo.Constant.Setting)")[0].As<bool>());
}

TEST_F(GameTest, ASettingsSaveThatWouldNotLoadAgainIsAScriptErrorAndKeepsTheFile) {
  StartHost();
  const auto file = persistent_ / "settings.json";
  // Reads the file afresh on each call, in binary mode, so the comparison before and after the
  // failed save is byte for byte.
  auto contents = [&] {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  Run("Ruvo.Game.Setting:SetString(Ruvo.Constant.Setting.Language, 'Korean') "
      "Ruvo.Game.Setting:Save()");
  const std::string before = contents();
  // Setting the 17 MiB value succeeds, as it stays in memory; pcall covers Save alone, where the
  // limit of 16 MiB (16777216 bytes) applies. Passing s.Save and s separately is the plain form of
  // s:Save().
  auto results = Run(
      "local s = Ruvo.Game.Setting "
      "s:SetString('Big', string.rep('x', 17 * 1024 * 1024)) "
      "return pcall(s.Save, s)");
  EXPECT_FALSE(results[0].As<bool>());
  const std::string message = results[1].As<std::string>();
  EXPECT_NE(message.find("more than the 16777216 bytes"), std::string::npos) << message;
  EXPECT_NE(message.find("'Big'"), std::string::npos) << message;
  EXPECT_EQ(contents(), before);
  // Without the value the store saves again.
  Run("Ruvo.Game.Setting:RemoveSetting('Big') Ruvo.Game.Setting:SetInt('n', 1) "
      "Ruvo.Game.Setting:Save()");
  // A separate store loads the file from disk, so the values cannot come from the running host's
  // memory.
  ruvo::framework::Settings check(file);
  ASSERT_EQ(check.Load(), ruvo::framework::SettingsLoadResult::Loaded);
  EXPECT_EQ(check.GetString("Ruvo.Setting.Language"), "Korean");
  EXPECT_EQ(check.GetInt("n"), 1);
}

TEST_F(GameTest, SaveFileStaysInsideThePersistentFolder) {
  StartHost();
  Run("Ruvo.AssetUtility.SaveFile('notes/today.txt', 'hello')");
  EXPECT_TRUE(std::filesystem::exists(persistent_ / "notes/today.txt"));
  // These leave the folder by a leading "..", by an absolute path, and by stepping into "a" and
  // then up twice. The last ends in the same place as the first.
  for (const char* name : {"../escape.txt", "/tmp/ruvo-escape.txt", "a/../../escape.txt"}) {
    auto results = Run(std::string("return pcall(Ruvo.AssetUtility.SaveFile, '") + name +
                       "', 'x')");
    EXPECT_FALSE(results[0].As<bool>()) << name;
  }
  // The script error alone would not prove that nothing was written, so the target places are
  // checked as well.
  EXPECT_FALSE(std::filesystem::exists(persistent_.Path().parent_path() / "escape.txt"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/ruvo-escape.txt"));
}

TEST(GameRegistry, AnEntryReadsNullFromTheMomentItsServiceIsDestroyed) {
  // The watcher is created before the pool, so teardown destroys it after the pool but before
  // the object holding both is freed: the entry must not hand out the destroyed pool.
  struct Watcher : engine::Component {
    explicit Watcher(bool& sawPool) : sawPool(sawPool) {}
    // Refers to a variable outside the engine's block, because OnDestroy writes it while the
    // engine is being torn down.
    bool& sawPool;
    void OnDestroy() override { sawPool = Ruvo::Game::Event() != nullptr; }
  };
  // Starts as true so that the test also fails if OnDestroy never runs.
  bool sawPool = true;
  {
    engine::Engine engine;
    auto& go = engine.GetScene().CreateGameObject("Framework");
    go.AddComponent<Watcher>(sawPool);
    auto* pool = go.AddComponent<framework::EventComponent>();
    go.AddComponent<Ruvo::Game>();
    // The registry is filled when the Game component starts, not when it is added, so one step is
    // needed first.
    engine.Step(engine.GetTime().FixedDeltaTime());
    EXPECT_EQ(Ruvo::Game::Event(), pool);
  }
  EXPECT_FALSE(sawPool);
  EXPECT_EQ(Ruvo::Game::Event(), nullptr);
  // Leaves the static registry empty for whichever test runs next.
  Ruvo::Game::ResetRegistry();
}

}  // namespace
}  // namespace ruvo::testing
