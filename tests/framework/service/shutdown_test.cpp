/*
 * Checks how a shutdown request travels from BaseComponent to the engine: the component logs and
 * remembers the kind, and a Quit also sets the engine's quit flag. A request only marks the run as
 * ending; a loop outside the engine reads the flag after each step, then calls Quit, which lets
 * the settings service save. The last test plays that loop in full and reads the settings file
 * back from disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/service/base_component.h"
#include "framework/log/log.h"
#include "framework/setting/setting_component.h"
#include "framework/setting/settings.h"
#include "support/temp_folder.h"

namespace ruvo::framework {
namespace {

TEST(ShutdownTest, EachKindIsLoggedAndOnlyQuitEndsTheRun) {
  struct Case {
    ShutdownType type;
    bool quits;
  };
  for (const Case& c : {Case{ShutdownType::None, false}, Case{ShutdownType::Restart, false},
                        Case{ShutdownType::Quit, true}}) {
    SCOPED_TRACE(std::string(ShutdownTypeName(c.type)));
    // Each kind gets a new engine, since a request is remembered and would otherwise carry over
    // into the next case.
    engine::Engine eng;
    auto* base = eng.GetScene().CreateGameObject("Framework").AddComponent<BaseComponent>();
    EXPECT_EQ(base->RequestedShutdown(), ShutdownType::None);
    LogCapture log;
    base->Shutdown(c.type);
    EXPECT_TRUE(log.Contains(LogLevel::Info, ShutdownTypeName(c.type)));
    EXPECT_EQ(base->RequestedShutdown(), c.type);
    EXPECT_EQ(eng.QuitRequested(), c.quits);
  }
}

TEST(ShutdownTest, ALighterKindDoesNotReplaceAHeavierOne) {
  engine::Engine eng;
  auto* base = eng.GetScene().CreateGameObject("Framework").AddComponent<BaseComponent>();
  base->Shutdown(ShutdownType::Restart);
  // None after Restart leaves Restart in place, and further down Restart after Quit leaves Quit,
  // so the order of weight is None, Restart, Quit.
  base->Shutdown(ShutdownType::None);
  EXPECT_EQ(base->RequestedShutdown(), ShutdownType::Restart);
  base->Shutdown(ShutdownType::Quit);
  base->Shutdown(ShutdownType::Restart);
  EXPECT_EQ(base->RequestedShutdown(), ShutdownType::Quit);
  EXPECT_TRUE(eng.QuitRequested());
}

// A gameplay component that asks to quit in its third frame, as Game.Quit from a script does.
struct QuitInThirdFrame : engine::Component {
  // Filled in by the test after AddComponent; it has to be set before the third frame, where
  // Update uses it.
  BaseComponent* base = nullptr;
  int frames = 0;
  void Update() override {
    if (++frames == 3) base->Shutdown(ShutdownType::Quit);
  }
};

TEST(ShutdownTest, QuitEndsTheRunAfterTheFrameAndTheQuitNotificationSavesSettings) {
  ruvo::testing::TempFolder dir;
  {
    engine::Engine eng;
    eng.GetApplication().SetPersistentDataPath(dir.Path().string());
    auto& go = eng.GetScene().CreateGameObject("Framework");
    auto* base = go.AddComponent<BaseComponent>();
    auto* settings = go.AddComponent<SettingComponent>();
    go.AddComponent<QuitInThirdFrame>()->base = base;
    settings->SetInt("Ruvo.Setting.QualityLevel", 3);

    // What the runner does: step until the run is asked to end, then notify and tear down.
    int frames = 0;
    // The limit of 10 ends the loop even if the quit flag is never set; the count of 3 below then
    // shows that the run stopped right after the asking frame.
    while (!eng.QuitRequested() && frames < 10) {
      eng.Step(1.0f / 60.0f);
      ++frames;
    }
    EXPECT_EQ(frames, 3);
    eng.Quit();
    // The file is read while the engine still exists. The settings service also saves when it is
    // destroyed, so reading it after this block would not prove that Quit did the saving.
    Settings saved(dir / std::string(SettingComponent::kDefaultFileName));
    ASSERT_EQ(saved.Load(), SettingsLoadResult::Loaded);
    EXPECT_EQ(saved.GetInt("Ruvo.Setting.QualityLevel"), 3);
  }
}

}  // namespace
}  // namespace ruvo::framework
