/*
 * Runs a headless host for tests: an engine is built over two temporary folders, stepped by hand
 * and torn down under a log check. Files the host should find at start have to be written before
 * StartHost. Script access goes through the game registry, so it works only between StartHost and
 * StopHost.
 */
#include "support/host_fixture.h"

#include <fstream>

#include "app/host_scene.h"
#include "game/game.h"

namespace ruvo::testing {

HostFixture::HostFixture() { app::InstallScriptBindings(); }

HostFixture::~HostFixture() { StopHost(); }

void HostFixture::StartHost(bool editorResourceMode) {
  engine_ = std::make_unique<engine::Engine>();
  app::BuildHostScene(*engine_, {packaged_.Path().string(), persistent_.Path().string(),
                                 editorResourceMode});
  // Without this frame the registry would still be empty and Lua() would throw.
  engine_->Step(engine_->GetTime().FixedDeltaTime());
}

void HostFixture::Frames(int frames, float seconds) {
  ASSERT_TRUE(engine_) << "StartHost first";
  const float step = seconds > 0 ? seconds : engine_->GetTime().FixedDeltaTime();
  for (int i = 0; i < frames; ++i) engine_->Step(step);
}

// Without an engine Begin is skipped and End returns at once, so a test may stop the host itself
// before the destructor does.
void HostFixture::StopHost() {
  if (engine_) teardown_.Begin();
  engine_.reset();
  Ruvo::Game::ResetRegistry();
  teardown_.End();
}

void HostFixture::WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

void HostFixture::WritePackaged(const std::string& relative, const std::string& content) {
  WriteFile(packaged_ / relative, ToBytes(content));
}

void HostFixture::WritePersistent(const std::string& relative, const std::string& content) {
  WriteFile(persistent_ / relative, ToBytes(content));
}

Ruvo::LuaComponent& HostFixture::Lua() {
  auto* lua = Ruvo::Game::Lua();
  if (lua == nullptr) throw std::logic_error("the host is not started");
  return *lua;
}

std::vector<bind::LuaValue> HostFixture::Run(const std::string& code) {
  return Lua().Env().DoString(code, "test");
}

}  // namespace ruvo::testing
