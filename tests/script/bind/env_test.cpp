// The environment: chunks and their results, chunk names, the module loader, globals,
// collection and memory, and the narrowed standard libraries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bind_fixture.h"
#include "support/temp_folder.h"

namespace ruvo::bind::testing {
namespace {

using ::testing::HasSubstr;

using EnvTest = BindTest;

// Copies the characters alone, with no terminator, so the loader hands over bytes of its own.
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The vector holds one entry for each returned value, a trailing nil included, so its size tells
// "returned nil" from "returned nothing". The last chunk returns "..." and gives nothing because
// the host passed no arguments.
TEST_F(EnvTest, DoStringReturnsEveryValueTheChunkReturns) {
  EXPECT_TRUE(env.DoString("local x = 1").empty());
  std::vector<LuaValue> one = env.DoString("return 7");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].As<int>(), 7);
  std::vector<LuaValue> three = env.DoString("return 1, 'a', nil");
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[1].As<std::string>(), "a");
  EXPECT_TRUE(three[2].IsNil());
  EXPECT_EQ(env.DoString("return ...").size(), 0u);
}

TEST_F(EnvTest, ChunksRunUnderTheirNames) {
  EXPECT_EQ(Error("error('x')"), "test:1: x");
  const struct {
    const char* name;
    const char* message;
  } kNames[] = {{"ruvo_lua/main", "ruvo_lua/main:2: x"},
                {"=raw", "raw:2: x"},
                {"@file.lua", "file.lua:2: x"}};
  for (const auto& n : kNames) {
    try {
      env.DoString("\nerror('x')", n.name);
      // Without this a chunk that raised nothing would pass unnoticed. It is not fatal, so the
      // remaining names still run.
      ADD_FAILURE() << "no error";
    } catch (const LuaScriptError& e) {
      EXPECT_EQ(e.Message(), n.message);
    }
  }
  try {
    env.DoString("error('x')");
  } catch (const LuaScriptError& e) {
    EXPECT_EQ(e.Message(), "code:1: x");
  }
}

TEST_F(EnvTest, RequireAsksTheModuleLoaderOnce) {
  std::map<std::string, std::string> files = {
      {"ui.main", "return {name = ..., count = (count or 0) + 1}"},
      {"bad", "x = = 1"},
      {"err", "\nerror('at load')"},
  };
  int calls = 0;
  // The loader has three outcomes: bytes to compile, nullopt for a name it does not know, and an
  // exception, whose text ends up in the script's error.
  env.SetModuleLoader([&](const std::string& name) -> std::optional<Bytes> {
    ++calls;
    if (name == "throws") throw IOError("disk on fire");
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return Text(it->second);
  });
  // require caches the module's value, so the second call returns the same table without running
  // the chunk again. The chunk never sets a global count, so count would be 1 after a reload too;
  // the calls counter is what proves a single load.
  EXPECT_TRUE(True("require('ui.main').name == 'ui.main' and require('ui.main').count == 1"));
  EXPECT_EQ(calls, 1);
  const ErrorCase kFailures[] = {
      {"require 'missing'", "no module 'missing' in the host loader"},
      {"require 'bad'", "error loading module 'bad' from the host loader"},
      {"require 'err'", "err:2: at load"},
      {"require 'throws'", "disk on fire"},
  };
  ExpectErrors(kFailures);
  env.SetModuleLoader(
      [](const std::string&) { return std::optional<Bytes>(Text("return 'second'")); });
  // The name must be one not required before, or the cache would answer and the new loader would
  // not be asked.
  EXPECT_TRUE(True("require('fresh') == 'second'"));
}

TEST_F(EnvTest, GlobalsByName) {
  EXPECT_FALSE(env.GetGlobal("nothing"));
  EXPECT_FALSE(env.GetGlobal<LuaFunction>("nothing"));
  EXPECT_FALSE(env.GetGlobal<LuaTable>("nothing"));
  EXPECT_EQ(env.GetGlobal<std::optional<int>>("nothing"), std::nullopt);
  // Handles and optionals have an empty state for a missing global; an int has none, so the read
  // must throw.
  EXPECT_THROW(env.GetGlobal<int>("nothing"), InvalidCastError);
  env.SetGlobal("answer", 42);
  env.SetGlobal("name", "ruvo");
  EXPECT_EQ(env.GetGlobal<int>("answer"), 42);
  EXPECT_TRUE(True("name == 'ruvo'"));
  // Empty stands only for nil: a value that is present but of the wrong type throws even when a
  // handle is asked for.
  EXPECT_THROW(env.GetGlobal<LuaTable>("answer"), InvalidCastError);
  Run("function pair(a) return a, a * 2 end");
  EXPECT_EQ((env.CallGlobal<std::tuple<int, int>>("pair", 4)), std::make_tuple(4, 8));

  // A strict global table raises inside a protected call, not through the host.
  Run("setmetatable(_G, {__index = function(_, k) error('undefined ' .. k, 2) end})");
  EXPECT_THROW(env.GetGlobal("undefined_name"), LuaScriptError);
  // __index runs only for absent keys, so an existing global still reads normally under the strict
  // table.
  EXPECT_EQ(env.GetGlobal<int>("answer"), 42);
}

TEST_F(EnvTest, CollectionAndMemoryInUse) {
  const std::size_t before = env.MemoryInUse();
  Run("big = {} for i = 1, 100000 do big[i] = i end");
  const std::size_t grown = env.MemoryInUse();
  // A floor, not an exact size: 100,000 elements must add more than ten bytes each.
  EXPECT_GT(grown, before + 1000000);
  Run("big = nil");
  // Clearing the global only makes the table unreachable; its memory stays counted until a
  // collection frees it.
  env.CollectGarbage();
  EXPECT_LT(env.MemoryInUse(), grown / 2);
  Run("junk = {} for i = 1, 1000 do junk[i] = {} end junk = nil");
  bool finished = false;
  // A step reports true when it completes a cycle. The bound makes a collector that never finishes
  // fail the test instead of hanging it.
  for (int i = 0; i < 10000 && !finished; ++i) finished = env.CollectStep(0);
  EXPECT_TRUE(finished);
}

TEST_F(EnvTest, ChunksLoadAsTextOnly) {
  EXPECT_TRUE(True("select(2, load(string.dump(function() end))):find('binary chunk') ~= nil"));
  EXPECT_TRUE(True("load('return 1', 'x', 'b')() == 1"));  // text loads whatever mode is asked
  // The fourth argument becomes the chunk's _ENV, so the narrowed load must still pass it on, even
  // when it is not a table.
  EXPECT_TRUE(True("load('return _ENV', 'x', 't', 5)() == 5"));

  const ruvo::testing::TempFolder dir("bind");
  env.SetGlobal("dir", dir.Path().string());
  // Binary code can also come from disk, so this writes a precompiled file and points package.path
  // at it; require and dofile must both refuse it.
  Run(R"(
    local f = assert(io.open(dir .. '/compiled.lua', 'wb'))
    f:write(string.dump(function() return 1 end)); f:close()
    package.path = dir .. '/?.lua'
  )");
  EXPECT_THAT(Error("require 'compiled'"), HasSubstr("binary chunk"));
  EXPECT_THAT(Error("dofile(dir .. '/compiled.lua')"), HasSubstr("binary chunk"));

  // A second environment with the full libraries shows that the refusals come from the option:
  // here the dumped function loads and returns 3, and debug.getregistry exists.
  LuaEnv open(LuaEnvOptions{.safe_libraries = false});
  EXPECT_EQ(open.DoString("return load(string.dump(function() return 3 end))()")[0].As<int>(), 3);
  EXPECT_EQ(open.DoString("return type(debug.getregistry())")[0].As<std::string>(), "table");
}

TEST_F(EnvTest, StackGuardCatchesAnUnbalancedScopeInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "the guard is compiled out of release builds";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  lua_State* L = env.State();
  // The statement runs in a child process, so the guard's abort does not end the test run and the
  // extra nil never reaches this process's stack.
  EXPECT_DEATH(
      {
        const StackGuard guard(L);
        lua_pushnil(L);
      },
      "unbalanced");
  {
    const StackGuard guard(L, 1);  // a scope that promises one value
    lua_pushnil(L);
  }
  // The pop comes after the guard's scope has closed; inside it, the promised value would be
  // missing when the guard checks.
  lua_pop(L, 1);
#endif
}

}  // namespace
}  // namespace ruvo::bind::testing
