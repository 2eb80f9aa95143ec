// Measures the time from creating the script environment to "ClientInit" for a generated game
// of many enciphered modules, beside the raw cost of reading, deciphering and compiling the same
// files with the Lua C API. Rounds alternate between the two; the ratio is the median of the
// per-round ratios.
//   ruvo_loader_bench [modules=240] [rounds=15]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/host_scene.h"
#include "game/game.h"
#include "engine/engine.h"
#include "framework/log/log.h"
#include "script/bind/lua_api.h"
#include "script/crypt.h"
#include "script/lua_component.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A module of about `size` bytes: a table of functions with some arithmetic, as game code is.
std::string MakeModule(int index, std::size_t size) {
  // Size is tested before each function is added, so the text overruns `size` by no more than one
  // function and the closing return.
  std::string text = "local M = {}\n";
  for (int f = 0; text.size() < size; ++f) {
    // The index goes into both the multiplier and the string, so modules differ in content: index
    // 2 with f 3 gives `i * 5` and 'module 2 function 3'.
    text += "function M.f" + std::to_string(f) + "(a, b)\n  local t = {}\n  for i = 1, a do\n"
            "    t[#t + 1] = (i * " + std::to_string(index + f) + " + b) % 97\n  end\n"
            "  return t, 'module " + std::to_string(index) + " function " + std::to_string(f) +
            "'\nend\n";
  }
  return text + "return M\n";
}

// Directories come first because an ofstream does not create them. The stream is a temporary, so
// the file is flushed and closed when the statement ends.
void WriteFile(const fs::path& path, Ruvo::Bytes bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::size_t Generate(const fs::path& root, int modules) {
  std::size_t total = 0;
  std::string main = "local mods = {}\n";
  for (int i = 0; i < modules; ++i) {
    std::string source = MakeModule(i, 9000);
    // Counted before enciphering, so the reported size is that of the plain source.
    total += source.size();
    Ruvo::Bytes bytes(source.begin(), source.end());
    Ruvo::Crypt::EncryptLuaScripts(bytes);
    WriteFile(root / "Lua/game" / ("m" + std::to_string(i) + ".dat"), bytes);
    // The required name mirrors the path written above: game.m0 for Lua/game/m0.dat. Each require
    // appends one entry, so #mods equals `modules` once main has run.
    main += "mods[#mods + 1] = require('game.m" + std::to_string(i) + "')\n";
  }
  // `initialized` is a global, which lets HostStart read it back as proof that ClientInit ran
  // after the requires.
  main += "function ClientInit() initialized = #mods end\n";
  total += main.size();
  Ruvo::Bytes bytes(main.begin(), main.end());
  Ruvo::Crypt::EncryptLuaScripts(bytes);
  WriteFile(root / "Lua/ruvo_lua/main.dat", bytes);
  return total;
}

double HostStart(const fs::path& packaged, const fs::path& persistent) {
  const auto start = Clock::now();
  {
    ruvo::engine::Engine engine;
    ruvo::app::BuildHostScene(engine, {packaged.string(), persistent.string(), false});
    engine.Step(engine.GetTime().FixedDeltaTime());
    // A start that did not run aborts the benchmark, so its time never enters the figures.
    if (Ruvo::Game::Lua()->Initialize() != Ruvo::ScriptRunStatus::Ran) std::abort();
    const auto stop = Clock::now();
    if (Ruvo::Game::Lua()->Env().GetGlobal<int>("initialized") <= 0) std::abort();
    // The registry is reset while the engine still exists. This and the engine's destruction fall
    // after `stop`, so teardown is not timed.
    Ruvo::Game::ResetRegistry();
    return std::chrono::duration<double, std::milli>(stop - start).count();
  }
}

double RawLoad(const std::vector<fs::path>& files) {
  const auto start = Clock::now();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    Ruvo::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ruvo::Crypt::DecryptLuaScripts(bytes);
    // luaL_loadbuffer compiles the chunk and pushes it without running it, so no require or module
    // body executes here.
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                        file.c_str()) != LUA_OK) {
      std::abort();
    }
    // Drops the compiled chunk; otherwise one function per file would pile up and outgrow the
    // stack slots Lua guarantees.
    lua_pop(L, 1);
  }
  // The clock stops before lua_close, matching HostStart, which leaves its own teardown out.
  const auto stop = Clock::now();
  lua_close(L);
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

// Sorts its own copy, so the caller's rounds keep their order. `v` must not be empty; an even
// count gives the upper middle value, so 1, 2, 3, 4 yields 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, which is raised to 1. At least one module keeps
  // HostStart's check on `initialized` satisfiable.
  const int modules = argc > 1 ? std::max(1, std::atoi(argv[1])) : 240;
  const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 15;
  ruvo::framework::Log::SetMinimumLevel(ruvo::framework::LogLevel::Warning);
  ruvo::app::InstallScriptBindings();

  const fs::path root = fs::temp_directory_path() / ("ruvo-loader-bench-" + std::to_string(getpid()));
  const std::size_t sourceBytes = Generate(root / "packaged", modules);
  std::vector<fs::path> files;
  // The walk also finds main.dat, so the raw side loads modules + 1 files, the same set the host
  // is given.
  for (const auto& e : fs::recursive_directory_iterator(root / "packaged")) {
    if (e.is_regular_file()) files.push_back(e.path());
  }

  std::vector<double> host, raw, ratio;
  HostStart(root / "packaged", root / "data");  // warm the file cache
  RawLoad(files);
  for (int r = 0; r < rounds; ++r) {
    host.push_back(HostStart(root / "packaged", root / "data"));
    raw.push_back(RawLoad(files));
    // Each host time is divided by the raw time taken right after it, so a slow spell of the
    // machine tends to affect both: 12 ms over 10 ms gives 1.2.
    ratio.push_back(host.back() / raw.back());
  }
  fs::remove_all(root);

  std::printf("script set: %d modules + main, %.2f MB of source, enciphered\n", modules,
              static_cast<double>(sourceBytes) / (1024.0 * 1024.0));
  std::printf("%-44s %10s %10s %10s\n", "", "median ms", "min ms", "max ms");
  std::printf("%-44s %10.2f %10.2f %10.2f\n", "host: environment to ClientInit", Median(host),
              *std::min_element(host.begin(), host.end()), *std::max_element(host.begin(), host.end()));
  std::printf("%-44s %10.2f %10.2f %10.2f\n", "raw: read + decipher + luaL_loadbuffer", Median(raw),
              *std::min_element(raw.begin(), raw.end()), *std::max_element(raw.begin(), raw.end()));
  std::printf("ratio host/raw: median %.3f (min %.3f, max %.3f) over %d rounds; target <= 1.2\n",
              Median(ratio), *std::min_element(ratio.begin(), ratio.end()),
              *std::max_element(ratio.begin(), ratio.end()), rounds);
  return 0;
}
