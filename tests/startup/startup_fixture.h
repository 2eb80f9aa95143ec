#pragma once
// A start scene for the start-up chain: the host scene's services plus the resource manager,
// the six procedures registered with recording launch forms, and the script bindings of the
// start-up and sound modules. The registry is filled in the first frame; StartChain then starts
// the machine as the runner does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/system_language.h"
#include "framework/localization/language.h"
#include "framework/log/log.h"
#include "framework/resource/resource_mode.h"
#include "script/bind/lua_value.h"
#include "startup/launch_forms.h"
#include "support/teardown_check.h"
#include "support/temp_folder.h"

namespace ruvo::testing {

struct StartupOptions {
  engine::SystemLanguage device = engine::SystemLanguage::English;
  bool editorResourceMode = false;
  engine::SystemLanguage editorLanguage = engine::SystemLanguage::Unknown;
  framework::ResourceMode mode = framework::ResourceMode::Package;
  bool recordForms = true;  // false: the launch uses the forms of Game.GameData
};

/// What the launch procedure asked of the forms, with the language current at each call.
struct FormCalls {
  std::vector<std::string> calls;
  std::vector<framework::Language> languages;
};

class StartupFixture : public ::testing::Test {
 protected:
  StartupFixture();
  ~StartupFixture() override;

  /// Builds the scene and runs the first frame; nothing of the chain has run yet.
  void Build(const StartupOptions& options = {});
  /// Puts a module into the script cache, so Initialize finds it whatever the resource mode.
  void AddScript(const std::string& module, const std::string& code);
  /// Starts the machine: the launch procedure is entered now.
  void StartChain();
  /// Runs `frames` frames of `seconds` each.
  void Frames(int frames, float seconds = 1.0f / 60.0f);
  /// Runs frames until the current procedure is T; false after `maxFrames`.
  template <class T>
  bool RunUntil(int maxFrames = 2000);
  /// The name of the current procedure's type, "none" without one.
  std::string Current() const;
  /// Runs script text and returns its first result.
  bind::LuaValue Run(const std::string& code);
  /// Destroys the engine and empties the registry; fails the test when anything is logged at
  /// error level meanwhile.
  void Stop();

  TempFolder packaged_{"st-packaged"};
  TempFolder persistent_{"st-persistent"};
  framework::LogCapture log_;
  TeardownLogCheck teardown_{log_};
  std::shared_ptr<FormCalls> forms_ = std::make_shared<FormCalls>();
  std::unique_ptr<engine::Engine> engine_;

 private:
  bool AtProcedure(const std::type_info& type) const;
  void Wait();
};

template <class T>
bool StartupFixture::RunUntil(int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (AtProcedure(typeid(T))) return true;
    Frames(1);
    Wait();
  }
  return AtProcedure(typeid(T));
}

}  // namespace ruvo::testing
