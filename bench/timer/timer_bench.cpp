// The timing wheel against a binary heap with lazy deletion and against a plain array walked
// once (the floor: what any structure must at least spend). The heap runs twice: with
// std::unordered_map, as a standard-library timer queue would, and with the wheel's serial
// table, to tell the structure's share from the map's. One seeded workload per size and delay
// spread, run on all of them back to back; each figure is the best of a few repetitions.
//
//   ruvo_timer_bench [--quick] [--size N] [--one-shot]
//     --quick: sizes up to 100 000, one repetition each; --size N: only n = N;
//     --one-shot: only the one-shot table, for quick iteration (no targets are judged)
//
// Exit status 1 when they did not all fire the same timers.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <queue>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "timer/serial_table.h"
#include "timer/timer_helper.h"

namespace {

using Ruvo::TimerHandler;
using Ruvo::TimerHelper;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60;

double nsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

// ---- the heap: std::priority_queue, cancel flags, popped lazily ------------------------------
// Records are found by serial through `Map`: std::unordered_map as a standard-library queue
// would do, or the wheel's own serial table, to tell the structure's share from the map's.
struct StdMap {
  static constexpr uint32_t kNone = Ruvo::detail::SerialTable::kNone;
  std::unordered_map<int, uint32_t> map;
  void reserveFor(int) {}
  void insert(int k, uint32_t v) { map.emplace(k, v); }
  uint32_t find(int k) const {
    const auto it = map.find(k);
    return it == map.end() ? kNone : it->second;
  }
  void erase(int k) { map.erase(k); }
};
struct TableMap : Ruvo::detail::SerialTable {
  void erase(int k) { Ruvo::detail::SerialTable::erase(k); }
};

template <class Map>
class HeapTimers {
 public:
  int add(int delay, int /*cycle*/, TimerHandler handler) {
    const int sn = mNextSn + 1;
    mTable.reserveFor(sn);  // reserved as the wheel does
    uint32_t r;
    if (mFree.empty()) {
      // Built in place: the record is written once.
      r = static_cast<uint32_t>(mRecords.size());
      mRecords.push_back(Record{std::move(handler), false});
    } else {
      r = mFree.back();
      mFree.pop_back();
      mRecords[r].handler = std::move(handler);
      mRecords[r].cancelled = false;
    }
    mNextSn = sn;
    mTable.insert(sn, r);
    mHeap.push(Entry{mNow + delay, sn, r});
    ++mLive;
    return sn;
  }
  void del(int sn) {
    const uint32_t r = mTable.find(sn);
    if (r == Map::kNone) return;
    mTable.erase(sn);
    mRecords[r].cancelled = true;  // the entry stays in the heap until it comes up
    --mLive;
  }
  void tick(float dt) {
    mSecs += dt;
    mNow = static_cast<int64_t>(mSecs * 1000.0);
    while (!mHeap.empty() && mHeap.top().deadline <= mNow) {
      const Entry e = mHeap.top();
      mHeap.pop();
      Record& rec = mRecords[e.record];
      if (rec.cancelled) {
        release(e.record);
        continue;
      }
      const int next = rec.handler(e.sn);
      if (next > 0) {
        mHeap.push(Entry{mNow + next, e.sn, e.record});
      } else {
        mTable.erase(e.sn);
        release(e.record);
        --mLive;
      }
    }
  }
  int Count() const { return mLive; }

 private:
  struct Entry {
    int64_t deadline;
    int sn;
    uint32_t record;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
      return a.deadline != b.deadline ? a.deadline > b.deadline : a.sn > b.sn;
    }
  };
  struct Record {
    TimerHandler handler;
    bool cancelled = false;
  };
  void release(uint32_t r) {
    mRecords[r].handler = nullptr;
    mFree.push_back(r);
  }

  std::priority_queue<Entry, std::vector<Entry>, Later> mHeap;
  std::vector<Record> mRecords;
  std::vector<uint32_t> mFree;
  Map mTable;
  double mSecs = 0.0;
  int64_t mNow = 0;
  int mNextSn = 0;
  int mLive = 0;
};
using Heap = HeapTimers<StdMap>;
using HeapSharedTable = HeapTimers<TableMap>;

// ---- the floor: an array of deadlines, deleted by flag, walked once -------------------------
class ArrayFloor {
 public:
  int add(int delay, int /*cycle*/, TimerHandler handler) {
    mDeadline.push_back(delay);
    mHandler.push_back(std::move(handler));
    mDead.push_back(0);
    return static_cast<int>(mDeadline.size());
  }
  void del(int sn) { mDead[sn - 1] = 1; }
  void walk() {
    for (std::size_t i = 0; i < mHandler.size(); ++i)
      if (!mDead[i]) mDeadline[i] = mHandler[i](static_cast<int>(i + 1));
  }

 private:
  std::vector<int64_t> mDeadline;
  std::vector<TimerHandler> mHandler;
  std::vector<uint8_t> mDead;
};

// ---- workload ------------------------------------------------------------------------------

struct Workload {
  std::vector<int> delays;
  std::vector<int> deleteOrder;  // indices, half of them
};

Workload makeWorkload(int n, int maxDelay, uint32_t seed) {
  std::mt19937 rng(seed);
  Workload w;
  std::uniform_int_distribution<int> delay(0, maxDelay);
  w.delays.resize(n);
  for (int& d : w.delays) d = delay(rng);
  w.deleteOrder.resize(n);
  std::iota(w.deleteOrder.begin(), w.deleteOrder.end(), 0);
  std::shuffle(w.deleteOrder.begin(), w.deleteOrder.end(), rng);
  w.deleteOrder.resize(n / 2);
  return w;
}

struct Figures {
  double add = 1e300, del = 1e300, fire = 1e300, total = 1e300;
  void keepBest(double a, double d, double f, double t) {
    add = std::min(add, a);
    del = std::min(del, d);
    fire = std::min(fire, f);
    total = std::min(total, t);
  }
};

struct Fired {
  std::vector<int> serials;
};

// Adds, deletes half, then drains in 1/60 s frames (the floor walks once). Returns ns per op.
template <class Q, class Drain>
void runOneShot(const Workload& w, Q& q, Fired& fired, Figures& fig, Drain drain) {
  const int n = static_cast<int>(w.delays.size());
  fired.serials.clear();
  fired.serials.reserve(n);
  std::vector<int> sn(n);
  std::vector<int>* out = &fired.serials;
  auto handler = [out](int s) {
    out->push_back(s);
    return 0;
  };
  auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) sn[i] = q.add(w.delays[i], 0, handler);
  const double tAdd = nsSince(t0);
  t0 = Clock::now();
  for (int i : w.deleteOrder) q.del(sn[i]);
  const double tDel = nsSince(t0);
  t0 = Clock::now();
  drain(q);
  const double tFire = nsSince(t0);
  const double live = static_cast<double>(n - w.deleteOrder.size());
  fig.keepBest(tAdd / n, tDel / static_cast<double>(w.deleteOrder.size()), tFire / live,
               tAdd + tDel + tFire);
}

// True when no timer is called before one whose deadline is more than `slackMs` earlier.
bool inDeadlineOrder(const std::vector<int>& serials, const std::vector<int>& delays,
                     int slackMs) {
  int maxSoFar = -1;
  for (int s : serials) {
    const int d = delays[s - 1];
    if (d + slackMs < maxSoFar) return false;
    maxSoFar = std::max(maxSoFar, d);
  }
  return true;
}

std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// ---- periodic, idle and late-frame figures ---------------------------------------------------

// Every timer repeats with a new delay of 20 to 2000 ms drawn from its serial and turn.
TimerHandler periodicHandler(int64_t* fires) {
  return [fires, turn = uint32_t{0}](int sn) mutable {
    ++*fires;
    ++turn;
    return 20 + static_cast<int>((static_cast<uint32_t>(sn) * 2654435761u + turn * 40503u) % 1981u);
  };
}

template <class Q>
double periodicNsPerFire(int n, int64_t& fires) {
  Q q;
  if constexpr (std::is_same_v<Q, TimerHelper>) q.init();
  fires = 0;
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> first(0, 2000);
  for (int i = 0; i < n; ++i) q.add(first(rng), 0, periodicHandler(&fires));
  const auto t0 = Clock::now();
  for (int f = 0; f < 600; ++f) q.tick(kFrame);  // 10 s
  return nsSince(t0) / static_cast<double>(std::max<int64_t>(fires, 1));
}

template <class Q>
void fillFar(Q& q, int n, int minDelay, int maxDelay) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> delay(minDelay, maxDelay);
  for (int i = 0; i < n; ++i) q.add(delay(rng), 0, [](int) { return 0; });
}

// ns per 1/60 s frame with no timer due in it.
template <class Q>
double idleTickNs(int n) {
  Q q;
  if constexpr (std::is_same_v<Q, TimerHelper>) q.init();
  fillFar(q, n, 3600 * 1000, 3 * 3600 * 1000);
  const auto t0 = Clock::now();
  for (int f = 0; f < 6000; ++f) q.tick(kFrame);  // 100 s, nothing due
  return nsSince(t0) / 6000;
}

// ns per 1 s frame (50 jiffies late) with timers spread over three hours.
template <class Q>
double lateFrameNs(int n) {
  Q q;
  if constexpr (std::is_same_v<Q, TimerHelper>) q.init();
  fillFar(q, n, 0, 3 * 3600 * 1000);
  const auto t0 = Clock::now();
  for (int f = 0; f < 30; ++f) q.tick(1.0f);
  return nsSince(t0) / 30;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  bool oneShotOnly = false;
  int onlySize = 0;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--quick") == 0) {
      quick = true;
    } else if (std::strcmp(argv[a], "--one-shot") == 0) {
      oneShotOnly = true;
    } else if (std::strcmp(argv[a], "--size") == 0 && a + 1 < argc) {
      onlySize = std::atoi(argv[++a]);
      if (onlySize <= 0) {
        std::fprintf(stderr, "--size wants a positive number of timers\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: %s [--quick] [--size N] [--one-shot]\n", argv[0]);
      return 2;
    }
  }
  // Freed memory stays with the process, so that repetitions measure the structures rather
  // than the page faults of fresh memory; the first repetition pays those for all of them.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);

  std::vector<int> sizes = {1000, 100000, 1000000};
  if (quick) sizes.pop_back();
  if (onlySize > 0) sizes = {onlySize};
  struct Spread {
    const char* name;
    int maxDelay;
  };
  const Spread spreads[] = {{"seconds", 4000}, {"hours", 3 * 3600 * 1000}};
  // A wheel timer is called between frame + 21 ms early and frame + 41 ms late (the jiffy grid,
  // the frame, one jiffy of cascading), so two timers can only swap within that window.
  const int frameMs = static_cast<int>(kFrame * 1000);
  const int orderSlack = (frameMs + 21) + (frameMs + 41);
  bool ok = true;
  struct Row {
    int n;
    const char* spread;
    Figures wheel, heap, shared, floor;
  };
  std::vector<Row> rows;
  const auto started = Clock::now();

  auto drainByFrames = [](auto& t) {
    while (t.Count() > 0) t.tick(kFrame);
  };
  for (int n : sizes) {
    for (const Spread& sp : spreads) {
      const Workload w = makeWorkload(n, sp.maxDelay, 1234u + static_cast<uint32_t>(n));
      Row row{n, sp.name, {}, {}, {}, {}};
      const int reps = quick ? 1 : (n <= 1000 ? 20 : n <= 100000 ? 4 : 5);
      for (int rep = 0; rep < reps; ++rep) {
        Fired fw, fh, fs, ff;
        {
          TimerHelper q;
          q.init();
          runOneShot(w, q, fw, row.wheel, drainByFrames);
        }
        {
          Heap q;
          runOneShot(w, q, fh, row.heap, drainByFrames);
        }
        {
          HeapSharedTable q;
          runOneShot(w, q, fs, row.shared, drainByFrames);
        }
        {
          ArrayFloor q;
          runOneShot(w, q, ff, row.floor, [](ArrayFloor& t) { t.walk(); });
        }
        if (rep > 0) continue;
        const std::vector<int> set = sorted(fw.serials);
        const bool sameSet =
            set == sorted(fh.serials) && set == sorted(fs.serials) && set == sorted(ff.serials);
        const bool ordered = inDeadlineOrder(fw.serials, w.delays, orderSlack) &&
                             inDeadlineOrder(fh.serials, w.delays, 0) &&
                             inDeadlineOrder(fs.serials, w.delays, 0);
        if (!sameSet || !ordered) {
          std::printf("MISMATCH n=%d %s: same set %d, deadline order %d\n", n, sp.name, sameSet,
                      ordered);
          ok = false;
        }
      }
      rows.push_back(row);
    }
  }

  std::printf(
      "\nOne-shot workload: add n, delete n/2 at random, drain the rest in 1/60 s frames (the\n"
      "floor walks its array once). ns per operation, best of the repetitions. heap: "
      "std::priority_queue\nwith cancel flags found through std::unordered_map; heap*: the same "
      "through the wheel's serial table.\n\n");
  std::printf("%8s %-7s | %-30s | %-30s | %-30s | %-21s | %s\n", "n", "delays",
              "add: wheel heap heap* floor", "delete", "fire", "full ms: wheel heap heap*",
              "heap/wheel add full | heap*/wheel add full");
  for (const Row& r : rows) {
    std::printf("%8d %-7s | %6.1f %7.1f %7.1f %7.1f | %6.1f %7.1f %7.1f %7.1f | %6.1f %7.1f %7.1f "
                "%7.1f | %6.1f %6.1f %6.1f |  %5.2fx %5.2fx     |  %5.2fx %5.2fx\n",
                r.n, r.spread, r.wheel.add, r.heap.add, r.shared.add, r.floor.add, r.wheel.del,
                r.heap.del, r.shared.del, r.floor.del, r.wheel.fire, r.heap.fire, r.shared.fire,
                r.floor.fire, r.wheel.total / 1e6, r.heap.total / 1e6, r.shared.total / 1e6,
                r.heap.add / r.wheel.add, r.heap.total / r.wheel.total,
                r.shared.add / r.wheel.add, r.shared.total / r.wheel.total);
  }

  auto finish = [&] {
    std::printf("\nFired timers %s; run time %.1f s\n",
                ok ? "identical in all four (and in deadline order)" : "DIFFER",
                nsSince(started) / 1e9);
    return ok ? 0 : 1;
  };
  if (oneShotOnly) return finish();

  std::printf(
      "\nPeriodic: handlers return 20..2000 ms, 10 s of frames (floor: the same calls from a "
      "loop).\nIdle frame: a 1/60 s frame with nothing due, timers 1-3 h out. Late frame: one 1 s "
      "frame\n(50 jiffies), timers over 3 h. Best of the repetitions.\n\n");
  std::printf("%8s | %-30s | %-22s | %-22s\n", "n", "periodic ns/fire: w heap heap* fl",
              "idle frame ns: w heap", "late frame us: w heap");
  // The idle frame is measured for every size in turn, several rounds, so that no size is
  // favoured by what ran just before it.
  std::vector<double> idleWheel(sizes.size(), 1e300), idleHeap(sizes.size(), 1e300);
  for (int round = 0; round < (quick ? 1 : 5); ++round)
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      idleWheel[k] = std::min(idleWheel[k], idleTickNs<TimerHelper>(sizes[k]));
      idleHeap[k] = std::min(idleHeap[k], idleTickNs<Heap>(sizes[k]));
    }
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const int n = sizes[k];
    int64_t fw = 0, fh = 0, fs = 0;
    double pw = 1e300, ph = 1e300, ps = 1e300, pf = 1e300;
    const double iw = idleWheel[k], ih = idleHeap[k];
    double lw = 1e300, lh = 1e300;
    const int reps = quick ? 1 : (n <= 100000 ? 5 : 2);
    for (int rep = 0; rep < reps; ++rep) {
      pw = std::min(pw, periodicNsPerFire<TimerHelper>(n, fw));
      ph = std::min(ph, periodicNsPerFire<Heap>(n, fh));
      ps = std::min(ps, periodicNsPerFire<HeapSharedTable>(n, fs));
      // The floor: as many handler calls as the wheel made, from a plain loop.
      std::vector<TimerHandler> handlers;
      int64_t floorFires = 0;
      for (int i = 0; i < n; ++i) handlers.push_back(periodicHandler(&floorFires));
      std::vector<int> next(n);
      const auto t0 = Clock::now();
      for (int64_t k = 0; k < fw;)
        for (int i = 0; i < n && k < fw; ++i, ++k) next[i] = handlers[i](i + 1);
      pf = std::min(pf, nsSince(t0) / static_cast<double>(std::max<int64_t>(fw, 1)));
      lw = std::min(lw, lateFrameNs<TimerHelper>(n) / 1000);
      lh = std::min(lh, lateFrameNs<Heap>(n) / 1000);
    }
    std::printf("%8d | %6.1f %7.1f %7.1f %7.1f | %9.1f %10.1f | %9.1f %10.1f   (fires: %" PRId64
                " wheel, %" PRId64 " heap)\n",
                n, pw, ph, ps, pf, iw, ih, lw, lh, fw, fh);
  }

  std::printf("\nTargets at n=%d (heap = the standard-library queue):\n", sizes.back());
  for (const Row& r : rows) {
    if (r.n != sizes.back()) continue;
    const double add = r.heap.add / r.wheel.add, full = r.heap.total / r.wheel.total;
    std::printf("  %-7s add  %5.2fx (>= 3x) %-6s  full workload %5.2fx (>= 2x) %-6s   against "
                "heap*: %5.2fx, %5.2fx\n",
                r.spread, add, add >= 3 ? "met" : "MISSED", full, full >= 2 ? "met" : "MISSED",
                r.shared.add / r.wheel.add, r.shared.total / r.wheel.total);
  }
  std::printf("  idle frame, n=%d against n=%d: %.2fx (independent of n: about 1x)\n",
              sizes.back(), sizes.front(), idleWheel.back() / idleWheel.front());
  return finish();
}
