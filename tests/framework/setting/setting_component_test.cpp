/*
 * Checks the settings service inside an engine: it loads settings.json from the persistent folder
 * when it is added to an object, and writes it back on Save, on the engine's Quit and on
 * destruction. Tests start one engine after another over the same folder, so that what the first
 * leaves on disk is what the second loads. Failures are told apart by how they show: an explicit
 * Save throws, while a save during destruction logs an error instead.
 */
#include "framework/setting/setting_component.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/log/log.h"
#include "framework/service/service_list.h"
#include "support/temp_folder.h"

namespace ruvo::framework {
namespace {

namespace fs = std::filesystem;

class SettingComponentTest : public ::testing::Test {
 protected:
  // Belongs to the fixture and so outlives the engines a test starts; a second Start finds the
  // files the first one left.
  ruvo::testing::TempFolder dir;

  // An engine whose persistent folder is the test's folder, with the settings service.
  std::unique_ptr<engine::Engine> Start() {
    auto eng = std::make_unique<engine::Engine>();
    // Has to come before AddComponent, because the service finds and loads its file while it is
    // being added.
    eng->GetApplication().SetPersistentDataPath(dir.Path().string());
    setting = eng->GetScene().CreateGameObject("Framework").AddComponent<SettingComponent>();
    return eng;
  }
  // Points into the engine that Start returned last. It is valid only while the caller keeps that
  // engine, and the next Start replaces it.
  SettingComponent* setting = nullptr;
};

TEST_F(SettingComponentTest, ValuesPersistAcrossEnginesThroughThePersistentFolder) {
  {
    auto eng = Start();
    EXPECT_EQ(ServiceList::Get<SettingComponent>(), setting);
    EXPECT_EQ(setting->FilePath(), dir / "settings.json");
    setting->SetString("Ruvo.Setting.Language", "Korean");
    setting->SetFloat("Ruvo.Setting.MusicVolume", 0.3f);
    setting->SetBool("Ruvo.Setting.MusicMuted", true);
  }  // saved on destruction
  auto eng = Start();
  EXPECT_EQ(setting->Count(), 3);
  EXPECT_EQ(setting->GetString("Ruvo.Setting.Language"), "Korean");
  EXPECT_EQ(setting->GetFloat("Ruvo.Setting.MusicVolume", 1.0f), 0.3f);
  EXPECT_TRUE(setting->GetBool("Ruvo.Setting.MusicMuted"));
  EXPECT_EQ(setting->GetInt("Ruvo.Setting.QualityLevel", 5), 5);
}

TEST_F(SettingComponentTest, QuitSavesWhatChanged) {
  auto eng = Start();
  setting->SetInt("Ruvo.Setting.QualityLevel", 2);
  eng->Quit();
  // Read while the engine is still alive, so the save on destruction cannot be what wrote the
  // file.
  Settings check(dir / "settings.json");
  ASSERT_EQ(check.Load(), SettingsLoadResult::Loaded);
  EXPECT_EQ(check.GetInt("Ruvo.Setting.QualityLevel"), 2);
}

TEST_F(SettingComponentTest, UnchangedStoreWritesNoFile) {
  {
    auto eng = Start();
    // Asking for a missing key returns the default 5 without storing it, so the store stays
    // unchanged and neither Quit nor destruction writes a file.
    EXPECT_EQ(setting->GetInt("Ruvo.Setting.QualityLevel", 5), 5);
    eng->Quit();
  }
  EXPECT_FALSE(fs::exists(dir / "settings.json"));
}

TEST_F(SettingComponentTest, SaveFailureOnDestructionIsLoggedAsAnError) {
  fs::create_directory(dir / "settings.json.tmp");  // blocks the temporary file
  // Declared outside the engine's block so that it is still capturing when the engine, and the
  // service with it, is destroyed.
  LogCapture capture;
  {
    auto eng = Start();
    setting->SetBool("Ruvo.Setting.SoundMuted", true);
    // The failed save leaves the change pending, which is why destruction tries again and logs its
    // own error.
    EXPECT_THROW(setting->Save(), IOError);
  }
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Cannot save settings on destruction"));
}

TEST_F(SettingComponentTest, CorruptFileAtStartIsMovedAsideAndTheServiceStartsEmpty) {
  // The text stops after the colon, so it is not complete JSON and cannot be loaded.
  std::ofstream(dir / "settings.json") << "{\"Ruvo.Setting.Language\": ";
  LogCapture capture;
  auto eng = Start();
  EXPECT_EQ(setting->Count(), 0);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "moved it to"));
  EXPECT_FALSE(fs::exists(dir / "settings.json"));
  setting->SetString("Ruvo.Setting.Language", "English");
  setting->Save();
  EXPECT_TRUE(fs::exists(dir / "settings.json"));
}

TEST_F(SettingComponentTest, AValueTooLargeToLoadIsRefusedAndTheNextStartKeepsEveryOtherKey) {
  LogCapture capture;
  {
    auto eng = Start();
    setting->SetString("Ruvo.Setting.Language", "Korean");
    setting->SetBool("Ruvo.Setting.MusicMuted", true);
    setting->Save();
    // 17u << 20 is 17 * 1,048,576 = 17,825,792 characters, above the limit of 16,777,216 bytes for
    // a settings file. Setting the value succeeds; only Save refuses it.
    setting->SetString("Big", std::string(17u << 20, 'x'));
    EXPECT_THROW(setting->Save(), InvalidOperationError);
  }  // the save on destruction is refused the same way
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Cannot save settings on destruction"));
  auto eng = Start();
  // Both keys come from the earlier Save, as the refused ones did not touch the file. "Big" is
  // lost and nothing else is.
  EXPECT_EQ(setting->GetAllSettingNames(),
            (std::vector<std::string>{"Ruvo.Setting.Language", "Ruvo.Setting.MusicMuted"}));
  EXPECT_EQ(setting->GetString("Ruvo.Setting.Language"), "Korean");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.Path())) {
    names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"settings.json"}) << "nothing was set aside";
}

TEST_F(SettingComponentTest, FileNameMustStayInThePersistentFolder) {
  engine::Engine eng;
  auto& go = eng.GetScene().CreateGameObject("Framework");
  // "a/b.json" would stay inside the folder and is refused all the same: the name has to be a
  // plain file name with no folder part.
  for (const char* bad : {"", "..", "../settings.json", "/abs/settings.json", "a/b.json"}) {
    EXPECT_THROW(go.AddComponent<SettingComponent>(bad), ArgumentError) << bad;
  }
}

}  // namespace
}  // namespace ruvo::framework
