#pragma once
// A test fixture that runs the host headless: the start scene with the entry component, the
// framework and host services and the script bindings, over temporary persistent and packaged
// folders. Frames advance by the fixed step, deterministically.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/bytes.h"
#include "engine/engine.h"
#include "framework/log/log.h"
#include "script/bind/lua_value.h"
#include "script/lua_component.h"
#include "support/teardown_check.h"
#include "support/temp_folder.h"

namespace ruvo::testing {

using Ruvo::Bytes;

class HostFixture : public ::testing::Test {
 protected:
  HostFixture();
  ~HostFixture() override;

  /// Builds the start scene and runs the first frame (the registry is filled then).
  void StartHost(bool editorResourceMode = false);
  /// Runs `frames` frames of `seconds` each (default: the fixed step).
  void Frames(int frames, float seconds = 0);
  /// Destroys the engine (services are destroyed, the script environment disposed); fails the
  /// test when anything is logged at error level meanwhile.
  void StopHost();

  /// Writes a file below the packaged or the persistent folder, creating folders.
  void WritePackaged(const std::string& relative, const std::string& content);
  void WritePersistent(const std::string& relative, const std::string& content);
  static void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
  static Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

  /// The script service; fails the test when the host is not started.
  Ruvo::LuaComponent& Lua();
  /// Runs script text in the environment and returns its results.
  std::vector<bind::LuaValue> Run(const std::string& code);
  /// The global `name` converted to T.
  template <class T>
  T Global(const std::string& name) {
    return Lua().Env().GetGlobal<T>(name);
  }

  TempFolder packaged_{"packaged"};
  TempFolder persistent_{"persistent"};
  framework::LogCapture log_;
  TeardownLogCheck teardown_{log_};
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace ruvo::testing
