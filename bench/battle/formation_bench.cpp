// Reading a 64 x 64 formation layout and building its grid, against a plain split of the same
// text. Ours builds the Formation from its script table without tile models: it reads the
// layout text through LuaData, makes the 4096 cells with their positions, reads every cell
// (trim, troop@hero numbers, checks) and stores the assignments, and tears the grid down. The
// plain split cuts the same text at line feeds and commas into owned strings, a row of cells a
// line, as a straightforward reader of such text does before it parses anything; the split
// into views is the floor of any reader that looks at every character once. Every cell is a
// host object that scripts may hold, so each carries a liveness token (common/trackable.h): the
// tokens alone, made and freed for 4096 objects, are reported too, as the part of the grid's
// cost that no reading of the text can remove. Rounds of the
// variants alternate; the table at the end gives the time per run and the median ratio to each
// split over the rounds with its spread, beside the target of 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/formation.h"
#include "battle/formation_owner.h"
#include "common/heap_policy.h"
#include "common/trackable.h"
#include "cpu_time_collector.h"
#include "script/bind/bind.h"

namespace ruvo::bench {
namespace {

using Ruvo::CombatLogic::Formation;
using Ruvo::CombatLogic::FormationBoard;
using Ruvo::CombatLogic::FormationOwner;

constexpr int kSide = 64;
constexpr double kTarget = 1.5;

class Side : public FormationOwner {
 public:
  bool IsPlayer() const override { return true; }
  const FormationBoard* CurrentBoard() const override { return &board_; }
  int TroopsCount() const override { return 9; }
  int HeroCount() const override { return 5; }

 private:
  FormationBoard board_{{kSide, kSide}, {1.5f, 1.5f}, {-20, 0, -2}, {-20, 0, 2}};
};

// A full board in the game's own mix: troops alone, troops led by heroes, empty cells.
std::string Layout() {
  std::string text;
  for (int i = 0; i < kSide; ++i) {
    for (int j = 0; j < kSide; ++j) {
      const int k = i * kSide + j;
      if (k % 4 != 3) {
        text += std::to_string(k % 9 + 1);
        if (k % 3 == 0) text += "@" + std::to_string(k % 5 + 1);
      }
      if (j + 1 < kSide) text += ',';
    }
    text += '\n';
  }
  return text;
}

std::vector<std::vector<std::string>> SplitToStrings(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  for (;;) {
    const std::size_t lineEnd = text.find('\n');
    std::string_view line = text.substr(0, lineEnd);
    std::vector<std::string>& cells = rows.emplace_back();
    for (;;) {
      const std::size_t cellEnd = line.find(',');
      cells.emplace_back(line.substr(0, cellEnd));
      if (cellEnd == std::string_view::npos) break;
      line.remove_prefix(cellEnd + 1);
    }
    if (lineEnd == std::string_view::npos) break;
    text.remove_prefix(lineEnd + 1);
  }
  return rows;
}

std::size_t SplitToViews(std::string_view text, std::vector<std::string_view>& cells) {
  cells.clear();
  std::size_t lines = 0;
  for (;;) {
    const std::size_t lineEnd = text.find('\n');
    std::string_view line = text.substr(0, lineEnd);
    ++lines;
    for (;;) {
      const std::size_t cellEnd = line.find(',');
      cells.push_back(line.substr(0, cellEnd));
      if (cellEnd == std::string_view::npos) break;
      line.remove_prefix(cellEnd + 1);
    }
    if (lineEnd == std::string_view::npos) break;
    text.remove_prefix(lineEnd + 1);
  }
  return lines;
}

}  // namespace
}  // namespace ruvo::bench

int main(int argc, char** argv) {
  using namespace ruvo::bench;
  namespace bind = ruvo::bind;
  ruvo::ApplyGameHeapPolicy();  // the host's, so the grid is built as in a running game
  benchmark::Initialize(&argc, argv);
  bind::LuaEnv env;
  const std::string text = Layout();
  env.SetGlobal("layoutText", text);
  const bind::LuaTable data = env.DoString("return { array = layoutText }", "data")[0].AsTable();
  Side side;

  // What each variant saw, checked at the end: the same cells, or the comparison means nothing.
  int occupied = 0;
  std::size_t splitCells = 0, viewCells = 0;
  std::vector<std::string_view> views;
  struct Variant {
    const char* name;
    std::function<void()> run;
  };
  const Variant variants[] = {
      {"Formation, no tiles",
       [&] {
         Formation grid(&side, data, /*showTiles=*/false);
         int n = 0;
         for (int r = 0; r < grid.MaxRow(); ++r) {
           for (int c = 0; c < grid.MaxCol(); ++c) n += grid.At(r, c).IsEmpty() ? 0 : 1;
         }
         occupied = n;
         benchmark::DoNotOptimize(grid);
       }},
      {"split to strings",
       [&] {
         const auto rows = SplitToStrings(text);
         std::size_t n = 0;
         for (const auto& row : rows) n += row.size();
         splitCells = n;
         benchmark::DoNotOptimize(rows);
       }},
      {"split to views",
       [&] {
         SplitToViews(text, views);
         viewCells = views.size();
         benchmark::DoNotOptimize(views);
       }},
      {"4096 liveness tokens",
       [&] {
         auto objects = std::make_unique<ruvo::Trackable[]>(kSide * kSide);
         benchmark::DoNotOptimize(objects.get());
       }},
  };
  constexpr std::size_t kOurs = 1;
  const char* r = std::getenv("RUVO_BENCH_ROUNDS");
  const int rounds = r != nullptr ? std::max(1, std::atoi(r)) : 7;
  for (int round = 0; round < rounds; ++round) {
    for (const Variant& v : variants) {
      benchmark::RegisterBenchmark((std::string(v.name) + "|" + std::to_string(round)).c_str(),
                                   [&v](benchmark::State& state) {
                                     for (auto _ : state) v.run();
                                   })
          ->MinTime(0.1)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  CpuTimeCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\n%d x %d layout, %zu bytes, %d rounds\n", kSide, kSide, text.size(), rounds);
  std::printf("%-24s %12s\n", "variant", "us a run");
  for (const Variant& v : variants) {
    std::printf("%-24s %12.2f\n", v.name, Median(collector.times[v.name]));
  }
  std::printf("\n%-24s %-24s %-28s\n", "ours", "baseline", "ratio med [min,max]");
  const auto& mine = collector.times[variants[0].name];
  for (std::size_t b = kOurs; b < kOurs + 2; ++b) {
    const auto& t = collector.times[variants[b].name];
    const std::size_t n = std::min(mine.size(), t.size());
    if (n == 0) continue;
    std::vector<double> ratio;
    for (std::size_t i = 0; i < n; ++i) ratio.push_back(mine[i] / t[i]);
    std::printf("%-24s %-24s %5.2f [%4.2f, %4.2f]\n", variants[0].name, variants[b].name,
                Median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));
  }
  std::printf("target: the formation at most %.1f times the split to strings\n", kTarget);
  const double tokens = Median(collector.times[variants[3].name]);
  const double strings = Median(collector.times[variants[1].name]);
  std::printf("the cells' liveness tokens alone: %.2f us, %.2f times the split to strings\n",
              tokens, strings > 0 ? tokens / strings : 0.0);

  benchmark::Shutdown();
  const std::size_t cells =
      static_cast<std::size_t>(kSide) * kSide + 1;  // and the last, empty line
  if (occupied != kSide * kSide * 3 / 4 || splitCells != cells || viewCells != cells) {
    std::fprintf(stderr, "the variants disagree: %d occupied, %zu and %zu cells split\n", occupied,
                 splitCells, viewCells);
    return 1;
  }
  return 0;
}
