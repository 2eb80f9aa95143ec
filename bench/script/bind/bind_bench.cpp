// The binding's cost per call against two hand-written lua_CFunction baselines doing the same
// work (baselines.h). Each row runs as rounds of ours, checked and unchecked, interleaved; the
// table at the end gives per-call times and, per row, the median ratio over the rounds with
// its spread. Loops over script-side calls run in Lua, so the figure is the call itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "baselines.h"
#include "script/bind/bind.h"

namespace ruvo::bench {
namespace {

// The Lua loops, the host-side rows and the division in Collector share this count; a batch making
// a different number of calls would give a wrong time per call.
constexpr int kInner = 1000;  // calls per benchmark iteration

struct BenchStatics {};

void BindOurs(bind::LuaEnv& env) {
  bind::Class<Plain>(env, "Ruvo.Plain").Constructor<>().Method("Add", &Plain::Add);
  bind::Class<Counter> counter(env, "Ruvo.Counter");
  counter.Constructor<>().Method("Add", &Counter::Add);
  // Capturing i by value ties each accessor pair to its own slot: P1 works on p[0], P20 on p[19].
  // The names must match those in PropertyMeta, as the row scripts use them for all variants.
  for (int i = 0; i < 20; ++i) {
    std::string name = "P";
    name += std::to_string(i + 1);
    counter.Property(
        name, [i](const Counter& c) { return c.p[i]; }, [i](Counter& c, double v) { c.p[i] = v; });
  }
  bind::Class<Vec>(env, "Ruvo.Vec").Constructor<double, double>();
  bind::Class<Res>(env, "Ruvo.Res").Constructor<int>();
  // Get is bound on Base alone, so d:Get() has to be found through the Base link declared for
  // Derived.
  bind::Class<Base>(env, "Ruvo.Base").Method("Get", &Base::Get);
  bind::Class<Derived, Base>(env, "Ruvo.Derived").Constructor<>();
  // Ov lists the numeric overload last, so the overload row, which passes two numbers, needs the
  // third candidate; Ov(3, 2) yields 5.
  bind::Class<BenchStatics>(env, "Ruvo.Bench")
      .StaticFunction("Add", [](double a, double b) { return a + b; })
      .StaticFunction("Use", [](const Plain& p) { return p.v; })
      .StaticFunction("Ov", bind::Overloads([](const std::string&, double) { return 1.0; },
                                            [](bool, double) { return 2.0; },
                                            [](double a, double b) { return a + b; }));
  // Needs the classes above. Loop later captures these globals next to those from
  // InstallBaselines.
  env.DoString("m = Ruvo.Plain(); o = Ruvo.Counter(); d = Ruvo.Derived()");
}

// The values index Row::run, ScriptRow::body and kVariantNames, so their orders must agree;
// kVariants is the count.
enum Variant { kOurs, kChecked, kUnchecked, kVariants };
const char* const kVariantNames[] = {"ours", "checked", "unchecked"};

// The name is also the key of the results, so it must be unique and free of '|', which separates
// the parts of a benchmark name.
struct Row {
  std::string name;
  std::function<void()> run[kVariants];  // one batch of kInner calls
};

// Compiles body into a Lua loop that one host call runs n times, with i as the counter. The
// objects are copied to locals first, so the body reaches them as upvalues instead of by global
// lookup; Ruvo, BC and BU stay global lookups. The object globals must exist by now, or the loop
// captures nil for good.
bind::LuaFunction Loop(bind::LuaEnv& env, const std::string& body) {
  return env
      .DoString(
          "local m, o, d, cm, um, cp, up, cd, ud = m, o, d, cm, um, cp, up, cd, ud\n"
          "return function(n) for i = 1, n do " +
              body + " end end",
          "bench")[0]
      .AsFunction();
}

// Message handler that returns the error message unchanged, since its argument is already on top
// of the stack.
int PassThrough(lua_State*) { return 1; }

std::vector<Row> MakeRows(bind::LuaEnv& env) {
  struct ScriptRow {
    const char* name;
    const char* body[kVariants];
  };
  // A bare expression such as o.P1 is not a Lua statement, hence the local v in some bodies.
  const ScriptRow script_rows[] = {
      {"static function", {"Ruvo.Bench.Add(i, 2)", "BC.Bench.Add(i, 2)", "BU.Bench.Add(i, 2)"}},
      {"method (class without properties)", {"m:Add(1)", "cm:Add(1)", "um:Add(1)"}},
      {"method (class with 20 properties)", {"o:Add(1)", "cp:Add(1)", "up:Add(1)"}},
      {"userdata argument", {"Ruvo.Bench.Use(m)", "BC.Bench.Use(cm)", "BU.Bench.Use(um)"}},
      {"property read, 1st of 20", {"local v = o.P1", "local v = cp.P1", "local v = up.P1"}},
      {"property read, 20th of 20", {"local v = o.P20", "local v = cp.P20", "local v = up.P20"}},
      {"property write, 1st of 20", {"o.P1 = i", "cp.P1 = i", "up.P1 = i"}},
      {"property write, 20th of 20", {"o.P20 = i", "cp.P20 = i", "up.P20 = i"}},
      {"constructor, no destructor",
       {"local v = Ruvo.Vec(i, 2)", "local v = BC.Vec(i, 2)", "local v = BU.Vec(i, 2)"}},
      {"constructor with destructor",
       {"local v = Ruvo.Res(i)", "local v = BC.Res(i)", "local v = BU.Res(i)"}},
      {"overload, 3rd of 3", {"Ruvo.Bench.Ov(i, 2)", "BC.Bench.Ov(i, 2)", "BU.Bench.Ov(i, 2)"}},
      {"base method on derived object", {"d:Get()", "cd:Get()", "ud:Get()"}},
  };
  std::vector<Row> rows;
  for (const ScriptRow& s : script_rows) {
    Row row{s.name, {}};
    for (int v = 0; v < kVariants; ++v) {
      bind::LuaFunction f = Loop(env, s.body[v]);
      row.run[v] = [f] { f.Call(kInner); };
    }
    rows.push_back(std::move(row));
  }

  lua_State* L = env.State();
  bind::LuaFunction add = env.DoString("return function(a, b) return a + b end")[0].AsFunction();
  bind::LuaTable table = env.DoString("return {x = 1.5, y = 2}")[0].AsTable();
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  env.DoString("add_fn, tbl = ...");  // keep them reachable for the raw references below
  lua_pop(L, 1);
  add.Push(L);
  // luaL_ref pops the function and files it in the registry, which keeps it from being collected;
  // the raw variants fetch it by this integer.
  const int fn_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  table.Push(L);
  const int t_ref = luaL_ref(L, LUA_REGISTRYINDEX);

  rows.push_back(Row{"host calls a Lua function (2 args, 1 result)",
                     {[add] {
                        double sum = 0;
                        // A batch sums to 3000, as 1.0 + 2.0 is added 1000 times. DoNotOptimize
                        // keeps the compiler from dropping the sum.
                        for (int k = 0; k < kInner; ++k) sum += add.Call<double>(1.0, 2.0);
                        benchmark::DoNotOptimize(sum);
                      },
                      [L, fn_ref] {
                        double sum = 0;
                        for (int k = 0; k < kInner; ++k) {
                          // The handler goes in first, so with the function and two arguments
                          // above it, it sits at -4. It stays below the result after the call,
                          // which is why two slots are popped.
                          lua_pushcfunction(L, &PassThrough);
                          lua_rawgeti(L, LUA_REGISTRYINDEX, fn_ref);
                          lua_pushnumber(L, 1.0);
                          lua_pushnumber(L, 2.0);
                          if (lua_pcall(L, 2, 1, -4) != LUA_OK) std::abort();
                          int isnum = 0;
                          sum += lua_tonumberx(L, -1, &isnum);
                          if (!isnum) std::abort();
                          lua_pop(L, 2);
                        }
                        benchmark::DoNotOptimize(sum);
                      },
                      [L, fn_ref] {
                        double sum = 0;
                        for (int k = 0; k < kInner; ++k) {
                          lua_rawgeti(L, LUA_REGISTRYINDEX, fn_ref);
                          lua_pushnumber(L, 1.0);
                          lua_pushnumber(L, 2.0);
                          // Handler index 0 means none, so only the result is left to pop.
                          lua_pcall(L, 2, 1, 0);
                          sum += lua_tonumber(L, -1);
                          lua_pop(L, 1);
                        }
                        benchmark::DoNotOptimize(sum);
                      }}});
  rows.push_back(Row{"table field read from C++",
                     {[table] {
                        double sum = 0;
                        for (int k = 0; k < kInner; ++k) sum += table.Get<double>("x");
                        benchmark::DoNotOptimize(sum);
                      },
                      [L, t_ref] {
                        double sum = 0;
                        for (int k = 0; k < kInner; ++k) {
                          // Pushes the table, then its field; both must be popped each turn or the
                          // stack would grow over the batch.
                          lua_rawgeti(L, LUA_REGISTRYINDEX, t_ref);
                          lua_getfield(L, -1, "x");
                          int isnum = 0;
                          sum += lua_tonumberx(L, -1, &isnum);
                          if (!isnum) std::abort();
                          lua_pop(L, 2);
                        }
                        benchmark::DoNotOptimize(sum);
                      },
                      [L, t_ref] {
                        double sum = 0;
                        for (int k = 0; k < kInner; ++k) {
                          lua_rawgeti(L, LUA_REGISTRYINDEX, t_ref);
                          lua_getfield(L, -1, "x");
                          sum += lua_tonumber(L, -1);
                          lua_pop(L, 2);
                        }
                        benchmark::DoNotOptimize(sum);
                      }}});
  // A write has no result to verify, so one lambda serves as both baselines. y already exists, so
  // no turn adds a key, and x, which the read row sums, is left alone.
  auto raw_write = [L, t_ref] {
    for (int k = 0; k < kInner; ++k) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, t_ref);
      lua_pushnumber(L, k);
      lua_setfield(L, -2, "y");
      lua_pop(L, 1);
    }
  };
  rows.push_back(Row{"table field write from C++",
                     {[table] {
                        for (int k = 0; k < kInner; ++k) table.Set("y", static_cast<double>(k));
                      },
                      raw_write, raw_write}});
  return rows;
}

// Keeps every run's time per call, by row and variant, in round order.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      // "userdata argument|ours|3" splits into the row before the first bar and the variant
      // between the two. The rest, including anything the library appends, is ignored.
      const std::size_t a = name.find('|'), b = name.find('|', a + 1);
      const std::string row = name.substr(0, a), variant = name.substr(a + 1, b - a - 1);
      // The adjusted time is per iteration, in the unit main sets to nanoseconds: 50000 ns for a
      // batch becomes 50 ns per call.
      times[row][variant].push_back(r.GetAdjustedRealTime() / kInner);
    }
  }
  std::map<std::string, std::map<std::string, std::vector<double>>> times;
};

// Takes a copy because sorting in place would lose the round order that PrintTable pairs by. {3,
// 1, 2} gives 2, {4, 1, 3, 2} gives 2.5 and an empty list 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintTable(const std::vector<Row>& rows, Collector& c) {
  std::printf("\n%-46s %9s %9s %9s   %-24s %-24s\n", "row (ns per call)", "ours", "checked",
              "unchecked", "ours/checked med [min,max]", "ours/unchecked med [min,max]");
  for (const Row& row : rows) {
    auto& t = c.times[row.name];
    const auto& ours = t["ours"];
    const auto& chk = t["checked"];
    const auto& unc = t["unchecked"];
    const std::size_t n = std::min({ours.size(), chk.size(), unc.size()});
    std::vector<double> rc, ru;
    // Divides run by run before taking the median, so a slowdown that hits a whole round largely
    // cancels out. 60 ns against 50 ns gives 1.20; above 1, ours is slower.
    for (std::size_t i = 0; i < n; ++i) {
      rc.push_back(ours[i] / chk[i]);
      ru.push_back(ours[i] / unc[i]);
    }
    // A variant has no runs, for example because a filter left it out. min_element would return
    // end() on the empty ratios, which must not be dereferenced.
    if (n == 0) continue;
    std::printf("%-46s %9.1f %9.1f %9.1f   %5.2f [%4.2f, %4.2f]         %5.2f [%4.2f, %4.2f]\n",
                row.name.c_str(), Median(ours), Median(chk), Median(unc), Median(rc),
                *std::min_element(rc.begin(), rc.end()), *std::max_element(rc.begin(), rc.end()),
                Median(ru), *std::min_element(ru.begin(), ru.end()),
                *std::max_element(ru.begin(), ru.end()));
  }
}

}  // namespace
}  // namespace ruvo::bench

int main(int argc, char** argv) {
  using namespace ruvo::bench;
  benchmark::Initialize(&argc, argv);
  ruvo::bind::LuaEnv env;
  InstallBaselines(env.State());
  BindOurs(env);
  std::vector<Row> rows = MakeRows(env);
  const char* r = std::getenv("RUVO_BENCH_ROUNDS");
  // Unset means 7 rounds. atoi gives 0 for text without a number, and max lifts that and negative
  // values to 1.
  const int rounds = r != nullptr ? std::max(1, std::atoi(r)) : 7;
  // With rounds as the outer loop, a row's three variants are registered side by side and again in
  // each round: 15 rows and 7 rounds make 315 benchmarks.
  for (int round = 0; round < rounds; ++round) {
    for (const Row& row : rows) {
      for (int v = 0; v < kVariants; ++v) {
        std::string name = row.name;
        name += '|';
        name += kVariantNames[v];
        name += '|';
        name += std::to_string(round);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [&env, fn = row.run[v]](benchmark::State& state) {
                                       // Stands ahead of the state loop, where timing starts, so
                                       // the collection is not part of the figure.
                                       env.CollectGarbage();  // every run starts from the same heap
                                       for (auto _ : state) fn();
                                     })
            ->MinTime(0.05)
            ->Unit(benchmark::kNanosecond);
      }
    }
  }
  Collector collector;
  // Fills collector.times while printing the usual console lines, so the table has to wait until
  // this returns.
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintTable(rows, collector);
  benchmark::Shutdown();
  return 0;
}
