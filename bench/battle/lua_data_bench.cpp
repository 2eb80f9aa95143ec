// Typed reads through LuaData against raw lua_getfield reads of the same values. Each variant
// reads the ten statistics of 10 000 troop rows (100 000 values) into the same C++ record; the
// rows are held as handles (ours) and registry references (raw), made before timing. Ours read
// a row through a RowReader, the way a roster entry loads it, or value by value through
// LuaData::Value. The raw reads push a row once for its ten fields (the strictest baseline) or
// once a value (what one read through a held reference costs). Rounds of the variants
// alternate; the table at the end gives the CPU time per value and, for each of ours, the median
// ratio to each raw variant over the rounds with its spread, beside the target of 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "battle/lua_data.h"
#include "cpu_time_collector.h"
#include "script/bind/bind.h"

namespace ruvo::bench {
namespace {

using Ruvo::CombatLogic::LuaData;

constexpr int kRows = 10000;
constexpr int kFields = 10;
constexpr int kValues = kRows * kFields;
constexpr double kTarget = 1.5;

struct Stats {
  std::optional<std::string> asset;
  int armType = 0;
  float speed = 0, attack = 0, attackRange = 0, attackSpeed = 0, hp = 0, attackTime = 0;
  int unitNum = 0, nextLevel = 0;
};

void ReadRows(const std::vector<bind::LuaTable>& rows, Stats& s) {
  for (const bind::LuaTable& table : rows) {
    const LuaData::RowReader row(table);
    s.asset = row.Value<std::optional<std::string>>("Asset");
    s.armType = row.Value<int>("ArmType");
    s.speed = row.Value<float>("Speed");
    s.attack = row.Value<float>("Attack");
    s.attackRange = row.Value<float>("AttackRange");
    s.attackSpeed = row.Value<float>("AttackSpeed");
    s.hp = row.Value<float>("HP");
    s.attackTime = row.Value<float>("AttackTime");
    s.unitNum = row.Value<int>("UnitNum");
    s.nextLevel = row.Value<int>("NextLevel");
    benchmark::DoNotOptimize(s);
  }
}

void ReadValues(const std::vector<bind::LuaTable>& rows, Stats& s) {
  for (const bind::LuaTable& row : rows) {
    s.asset = LuaData::Value<std::optional<std::string>>(row, "Asset");
    s.armType = LuaData::Value<int>(row, "ArmType");
    s.speed = LuaData::Value<float>(row, "Speed");
    s.attack = LuaData::Value<float>(row, "Attack");
    s.attackRange = LuaData::Value<float>(row, "AttackRange");
    s.attackSpeed = LuaData::Value<float>(row, "AttackSpeed");
    s.hp = LuaData::Value<float>(row, "HP");
    s.attackTime = LuaData::Value<float>(row, "AttackTime");
    s.unitNum = LuaData::Value<int>(row, "UnitNum");
    s.nextLevel = LuaData::Value<int>(row, "NextLevel");
    benchmark::DoNotOptimize(s);
  }
}

// The raw reads check types as any host read must; a failure would end the run.
int RawInt(lua_State* L, const char* key) {
  lua_getfield(L, -1, key);
  int ok = 0;
  const lua_Integer v = lua_tointegerx(L, -1, &ok);
  if (!ok) std::abort();
  lua_pop(L, 1);
  return static_cast<int>(v);
}
float RawFloat(lua_State* L, const char* key) {
  lua_getfield(L, -1, key);
  int ok = 0;
  const lua_Number v = lua_tonumberx(L, -1, &ok);
  if (!ok) std::abort();
  lua_pop(L, 1);
  return static_cast<float>(v);
}
std::optional<std::string> RawText(lua_State* L, const char* key) {
  std::optional<std::string> out;
  if (lua_getfield(L, -1, key) == LUA_TSTRING) {
    std::size_t n = 0;
    const char* p = lua_tolstring(L, -1, &n);
    out.emplace(p, n);
  }
  lua_pop(L, 1);
  return out;
}

void ReadRaw(lua_State* L, const std::vector<int>& refs, Stats& s) {
  for (int ref : refs) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    s.asset = RawText(L, "Asset");
    s.armType = RawInt(L, "ArmType");
    s.speed = RawFloat(L, "Speed");
    s.attack = RawFloat(L, "Attack");
    s.attackRange = RawFloat(L, "AttackRange");
    s.attackSpeed = RawFloat(L, "AttackSpeed");
    s.hp = RawFloat(L, "HP");
    s.attackTime = RawFloat(L, "AttackTime");
    s.unitNum = RawInt(L, "UnitNum");
    s.nextLevel = RawInt(L, "NextLevel");
    lua_pop(L, 1);
    benchmark::DoNotOptimize(s);
  }
}

// The same reads with the row pushed for each value, as a host reading one value through a
// held reference does.
template <class F>
auto PerValue(lua_State* L, int ref, F read, const char* key) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  auto v = read(L, key);
  lua_pop(L, 1);
  return v;
}

void ReadRawPerValue(lua_State* L, const std::vector<int>& refs, Stats& s) {
  for (int ref : refs) {
    s.asset = PerValue(L, ref, RawText, "Asset");
    s.armType = PerValue(L, ref, RawInt, "ArmType");
    s.speed = PerValue(L, ref, RawFloat, "Speed");
    s.attack = PerValue(L, ref, RawFloat, "Attack");
    s.attackRange = PerValue(L, ref, RawFloat, "AttackRange");
    s.attackSpeed = PerValue(L, ref, RawFloat, "AttackSpeed");
    s.hp = PerValue(L, ref, RawFloat, "HP");
    s.attackTime = PerValue(L, ref, RawFloat, "AttackTime");
    s.unitNum = PerValue(L, ref, RawInt, "UnitNum");
    s.nextLevel = PerValue(L, ref, RawInt, "NextLevel");
    benchmark::DoNotOptimize(s);
  }
}

}  // namespace
}  // namespace ruvo::bench

int main(int argc, char** argv) {
  using namespace ruvo::bench;
  namespace bind = ruvo::bind;
  benchmark::Initialize(&argc, argv);
  bind::LuaEnv env;
  lua_State* L = env.State();
  const bind::LuaTable all = env.DoString(R"(
    local rows = {}
    for i = 1, )" + std::to_string(kRows) + R"( do
      rows[i] = { Asset = "Soldier_Jian", ArmType = i % 4 + 1, Speed = 2.5, Attack = 10 + i % 7,
                  AttackRange = 1.25, AttackSpeed = 0.75, HP = 100 + i, AttackTime = 0.5,
                  UnitNum = i % 9 + 1, NextLevel = i + 1 }
    end
    return rows
  )",
                                          "rows")[0]
                                 .AsTable();
  std::vector<bind::LuaTable> rows;
  std::vector<int> refs;
  for (int i = 1; i <= kRows; ++i) {
    rows.push_back(LuaData::List<bind::LuaTable>(all, i));
    rows.back().Push(L);
    refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  }

  // Each variant fills its own record; they must agree, or the comparison means nothing.
  Stats ours, oursPerValue, raw, rawPerValue;
  struct Variant {
    const char* name;
    std::function<void()> run;
  };
  const Variant variants[] = {
      {"LuaData row reads", [&] { ReadRows(rows, ours); }},
      {"LuaData value reads", [&] { ReadValues(rows, oursPerValue); }},
      {"raw, one push a row", [&] { ReadRaw(L, refs, raw); }},
      {"raw, one push a value", [&] { ReadRawPerValue(L, refs, rawPerValue); }},
  };
  constexpr std::size_t kOurs = 2;  // the first variants are ours, the others raw
  const char* r = std::getenv("RUVO_BENCH_ROUNDS");
  const int rounds = r != nullptr ? std::max(1, std::atoi(r)) : 7;
  for (int round = 0; round < rounds; ++round) {
    for (const Variant& v : variants) {
      benchmark::RegisterBenchmark((std::string(v.name) + "|" + std::to_string(round)).c_str(),
                                   [&v](benchmark::State& state) {
                                     for (auto _ : state) v.run();
                                   })
          ->MinTime(0.1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  CpuTimeCollector collector(1e6 / kValues);
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\n%d typed values a run (%d rows of %d fields), %d rounds\n", kValues, kRows,
              kFields, rounds);
  std::printf("%-24s %14s\n", "variant", "ns per value");
  for (const Variant& v : variants) {
    std::printf("%-24s %14.2f\n", v.name, Median(collector.times[v.name]));
  }
  std::printf("\n%-24s %-24s %-28s\n", "ours", "raw", "ratio med [min,max]");
  for (std::size_t o = 0; o < kOurs; ++o) {
    const auto& mine = collector.times[variants[o].name];
    for (std::size_t b = kOurs; b < std::size(variants); ++b) {
      const auto& t = collector.times[variants[b].name];
      const std::size_t n = std::min(mine.size(), t.size());
      if (n == 0) continue;
      std::vector<double> ratio;
      for (std::size_t i = 0; i < n; ++i) ratio.push_back(mine[i] / t[i]);
      std::printf("%-24s %-24s %5.2f [%4.2f, %4.2f]\n", variants[o].name, variants[b].name,
                  Median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                  *std::max_element(ratio.begin(), ratio.end()));
    }
  }
  std::printf("target: LuaData at most %.1f times the raw reads\n", kTarget);

  const auto same = [&](const Stats& o) {
    return ours.asset == o.asset && ours.armType == o.armType && ours.hp == o.hp &&
           ours.attackTime == o.attackTime && ours.nextLevel == o.nextLevel;
  };
  const bool agree = same(oursPerValue) && same(raw) && same(rawPerValue);
  for (int ref : refs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
  benchmark::Shutdown();
  if (!agree) {
    std::fprintf(stderr, "the reads disagree\n");
    return 1;
  }
  return 0;
}
