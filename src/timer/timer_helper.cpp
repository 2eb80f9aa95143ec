#include "timer/timer_helper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "common/errors.h"

namespace Ruvo {

namespace {

// Long frames are counted in double precision: the single-precision subtraction loop is only
// exact enough, and quick enough, for ordinary frame lengths.
constexpr double kFloatPileLimitSecs = 64.0;

}  // namespace

TimerHelper::TimerHelper(double startSecs, int lastSn) : nextSn(lastSn) {
  if (!(startSecs >= 0.0) || startSecs > 1.0e12 || lastSn < 0)
    throw ruvo::ArgumentOutOfRangeError("TimerHelper: start " + std::to_string(startSecs) +
                                        " s or last serial " + std::to_string(lastSn) +
                                        " out of range");
  nowTime = startSecs;
  mNowMsec = static_cast<int64_t>(nowTime * 1000.0);
}

TimerHelper::~TimerHelper() {
  // Handlers die while the clock is still whole and no longer ready.
  auto dropped = takeAllTimers();
  wheels.reset();
}

void TimerHelper::init() {
  auto built = std::make_unique<Wheel[]>(kWheelCount);
  int64_t dialSize = jiffies_msec;
  for (int w = 0; w < kWheelCount; ++w) {
    built[w].dialSize = dialSize;
    built[w].timeRange = dialSize * kDialScale;
    dialSize *= kDialScale;
  }
  auto dropped = takeAllTimers();
  jiffies_sec = jiffies_msec * 0.001f;  // single precision: slightly more than 0.02
  wheels = std::move(built);
  mSlotBlocks.clear();  // no slot holds a block any more
}

void TimerHelper::release() {
  auto dropped = takeAllTimers();
  wheels.reset();
  mSlotBlocks.clear();
}

void TimerHelper::Reset() {
  auto dropped = takeAllTimers();
  nextSn = 0;
  mSnWrapped = false;
  pileSecs = 0.0f;
  nowTime = 0.0;
  mNowMsec = 0;
  mJiffies = 0;
  init();
}

TimerHelper::Nodes TimerHelper::takeAllTimers() {
  // The caller replaces the wheels, then lets the returned storage go: handlers are destroyed
  // only once the clock is consistent again, in case a destructor calls back into it.
  Nodes nodes(std::move(mNodes));
  mFreeList = kNil;
  mapSnTimer.clear();
  executeTimers.clear();
  mExecuteHead = 0;
  mSlotted = 0;
  ++mGeneration;
  return nodes;
}

int TimerHelper::add(int delay, int /*cycle: the handler's result decides*/, TimerHandler handler) {
  if (!wheels) [[unlikely]]
    requireReady("add");
  if (!handler) [[unlikely]]
    throw ruvo::NullReferenceError("TimerHelper.add: the handler is empty");
  const int64_t deadline = static_cast<int64_t>(delay) + mNowMsec;
  const auto [slot, s] = slotFor(deadline);
  // Everything that can throw comes before the first change of state.
  s.timers.reserveOne(mSlotBlocks);
  const int sn = nextSn != INT_MAX && !mSnWrapped ? nextSn + 1 : nextWrappedSerial();
  mapSnTimer.reserveFor(sn);
  uint32_t i = mFreeList;
  if (i == kNil) {
    mNodes.reserveOne();
    // A fresh record is built in place with its values: its memory is written once.
    i = mNodes.emplace(deadline, sn, slot, std::move(handler));
  } else {
    Timer& t = node(i);
    mFreeList = t.nextFree;
    t.deadline = deadline;
    t.sn = sn;
    t.container = slot;
    t.handler = std::move(handler);
  }
  nextSn = sn;
  mapSnTimer.insert(sn, i);
  s.timers.push(i);
  ++s.live;
  ++mSlotted;
  return sn;
}

int TimerHelper::add(int delay, TimerAction handler) {
  if (!handler) throw ruvo::NullReferenceError("TimerHelper.add: the handler is empty");
  return add(delay, 0, [h = std::move(handler)](int sn) {
    h(sn);
    return 0;
  });
}

void TimerHelper::del(int sn) {
  const uint32_t i = mapSnTimer.find(sn);
  if (i == detail::SerialTable::kNone) return;
  mapSnTimer.erase(sn);
  Timer& t = node(i);
  const uint16_t where = t.container;
  if (where == kRunning) {
    // Its handler is on the stack; the firing step drops it when the handler returns.
    t.container = kRunningDeleted;
    return;
  }
  if (where == kStranded) {
    freeNode(i);
    return;
  }
  // Listed in a slot or the execute list, which gives the record back when it reaches it.
  TimerHandler dying = std::move(t.handler);
  t.container = kDeleted;
  if (where != kInExecute) leaveSlot(where);
  // `dying` is destroyed here, once the clock is consistent again.
}

void TimerHelper::tick(float deltaTime) {
  requireReady("tick");
  if (mTicking)
    throw ruvo::InvalidOperationError("TimerHelper.tick: called from inside a timer handler");
  if (!(deltaTime >= 0.0f) || deltaTime > kMaxTickSecs)
    throw ruvo::ArgumentOutOfRangeError("TimerHelper.tick: frame time " +
                                        std::to_string(deltaTime) +
                                        " s is not between 0 and 1e9 seconds");
  struct TickFlag {
    bool& flag;
    explicit TickFlag(bool& f) : flag(f) { flag = true; }
    ~TickFlag() { flag = false; }
  } ticking(mTicking);

  if (mExecuteHead > 0) {
    // A handler error cut the last firing step short: drop the entries it had called.
    executeTimers.erase(executeTimers.begin(),
                        executeTimers.begin() + static_cast<std::ptrdiff_t>(mExecuteHead));
    mExecuteHead = 0;
  }
  advanceClock(deltaTime);
  const int64_t n = countJiffies(deltaTime);
  mJiffies += n;
  for (int64_t j = 0; j < n; ++j) {
    if (mSlotted == 0) {
      // Nothing left in the wheels: the remaining jiffies only move the heads.
      skipJiffies(n - j);
      break;
    }
    runJiffy();
  }
  fire();
}

// ---- clock ---------------------------------------------------------------------------------

void TimerHelper::advanceClock(float deltaTime) {
  // A single-precision clock rounds each frame to its own resolution: at 60 frames a second it
  // runs up to 0.4% fast or slow within the first hour, against jiffies that are counted
  // exactly, so timers waiting minutes in a coarse wheel come due seconds off and out of order;
  // after about 6 days a frame no longer changes it at all. Kept in double precision, and read
  // in 64-bit milliseconds, every frame counts and deadlines never wrap.
  nowTime += deltaTime;
  mNowMsec = static_cast<int64_t>(nowTime * 1000.0);
}

int64_t TimerHelper::countJiffies(float deltaTime) {
  const double total = static_cast<double>(pileSecs) + static_cast<double>(deltaTime);
  int64_t n = 0;
  if (total >= kFloatPileLimitSecs) {
    const double step = jiffies_sec;
    double whole = std::floor(total / step);
    double rest = total - whole * step;
    if (rest < 0.0) {
      whole -= 1.0;
      rest += step;
    }
    n = static_cast<int64_t>(whole);
    pileSecs = static_cast<float>(rest);
  } else {
    pileSecs += deltaTime;
  }
  while (pileSecs >= jiffies_sec) {
    pileSecs -= jiffies_sec;
    ++n;
  }
  return n;
}

// ---- wheels --------------------------------------------------------------------------------

void TimerHelper::link(uint32_t i, int64_t deadline, SlotRef to) {
  Timer& t = node(i);
  t.deadline = deadline;
  t.container = to.container;
  to.slot.timers.reserveOne(mSlotBlocks);
  to.slot.timers.push(i);
  ++to.slot.live;
  ++mSlotted;
}

void TimerHelper::leaveSlot(uint16_t slot) {
  Slot& s = slotOf(slot);
  --s.live;
  --mSlotted;
  if (s.timers.size() < 64 || s.live * 2 >= s.timers.size()) return;
  // More deleted entries than live ones: give their records back, keeping the placement order.
  s.timers.keepIf(mSlotBlocks, [this](uint32_t j) {
    if (node(j).container != kDeleted) return true;
    reclaim(j);
    return false;
  });
}

void TimerHelper::runJiffy() {
  Wheel& first = wheels[0];
  Slot& taken = first.vecDial[first.head];
  ++first.head;
  taken.timers.forEachRun([this](const uint32_t* timers, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      prefetch(timers, count, k + 8);
      const uint32_t i = timers[k];
      Timer& t = node(i);
      if (t.container == kDeleted) {
        reclaim(i);
        continue;
      }
      t.container = kInExecute;
      executeTimers.push_back(i);
    }
  });
  mSlotted -= taken.live;
  taken.live = 0;
  taken.timers.clear(mSlotBlocks);
  // Cascade: a wheel that went round takes the next slot of the coarser one, whose timers are
  // placed again by their own deadlines and so move into finer wheels.
  for (int w = 0; w < kWheelCount && wheels[w].head == kDialScale; ++w) {
    wheels[w].head = 0;
    if (w + 1 == kWheelCount) break;
    Wheel& coarser = wheels[w + 1];
    Slot& source = coarser.vecDial[coarser.head];
    ++coarser.head;
    if (source.timers.empty()) continue;
    // Detach the slot first: a timer may be placed back into the same slot index.
    detail::BlockList cascade = std::exchange(source.timers, detail::BlockList{});
    mSlotted -= source.live;
    source.live = 0;
    cascade.forEachRun([this](const uint32_t* timers, std::size_t count) {
      for (std::size_t k = 0; k < count; ++k) {
        prefetch(timers, count, k + 8);
        const uint32_t i = timers[k];
        if (node(i).container == kDeleted) {
          reclaim(i);
        } else {
          place(i, node(i).deadline);
        }
      }
    });
    cascade.clear(mSlotBlocks);
  }
}

void TimerHelper::skipJiffies(int64_t count) {
  // The heads form a base-256 counter, finest wheel first; the last one wraps.
  int64_t carry = count;
  for (int w = 0; w < kWheelCount && carry > 0; ++w) {
    const int64_t total = wheels[w].head + carry;
    wheels[w].head = static_cast<int>(total % kDialScale);
    carry = total / kDialScale;
  }
}

void TimerHelper::fire() {
  const uint64_t generation = mGeneration;
  while (mExecuteHead < executeTimers.size()) {
    prefetch(executeTimers.data(), executeTimers.size(), mExecuteHead + 4);
    const uint32_t i = executeTimers[mExecuteHead++];
    Timer& t = node(i);
    if (t.container == kDeleted) {
      reclaim(i);  // deleted by an earlier handler of this tick
      continue;
    }
    t.container = kRunning;
    const int sn = t.sn;
    // The handler leaves the node while it runs: a handler may reset the clock, which destroys
    // every node, and the handler must outlive its own call.
    TimerHandler handler = std::move(t.handler);
    int result = 0;
    try {
      result = handler(sn);
    } catch (...) {
      if (generation == mGeneration) {
        // The error leaves the tick; the timer stays counted and deletable, but is not placed
        // again. A timer deleted by its own handler before throwing is simply gone.
        Timer& failed = node(i);
        if (failed.container == kRunningDeleted) {
          freeNode(i);
        } else {
          failed.container = kStranded;
          failed.handler = std::move(handler);
        }
      }
      throw;
    }
    if (generation != mGeneration) return;  // the clock was reset by the handler
    Timer& done = node(i);
    if (done.container == kRunningDeleted) {
      // Deleted by its own handler: never called again, whatever it returned.
      freeNode(i);
    } else if (result <= 0) {
      mapSnTimer.erase(sn);
      freeNode(i);
    } else {
      done.handler = std::move(handler);
      place(i, static_cast<int64_t>(result) + mNowMsec);
    }
  }
  executeTimers.clear();
  mExecuteHead = 0;
}

// ---- storage -------------------------------------------------------------------------------

void TimerHelper::requireReady(const char* operation) const {
  if (!wheels)
    throw ruvo::InvalidOperationError(std::string("TimerHelper.") + operation +
                                      ": the wheels are not built; call init first");
}

int TimerHelper::nextWrappedSerial() {
  // Serials restart at 1 instead of running negative; a serial is never handed out twice
  // while its timer lives. The flag holds whether or not the add then completes.
  mSnWrapped = true;
  int sn = nextSn == INT_MAX ? 1 : nextSn + 1;
  while (mapSnTimer.contains(sn)) sn = sn == INT_MAX ? 1 : sn + 1;
  return sn;
}

void TimerHelper::freeNode(uint32_t i) {
  TimerHandler dying = std::move(node(i).handler);
  reclaim(i);
  // `dying` is destroyed here, once the node is back in the free list.
}

void TimerHelper::reclaim(uint32_t i) {
  Timer& t = node(i);
  t.container = kFree;
  t.nextFree = mFreeList;
  mFreeList = i;
}

void TimerHelper::prefetch(const uint32_t* timers, std::size_t count, std::size_t k) {
  // Lists hold timers by index, so the nodes a walk is about to visit can be fetched early.
  if (k < count) __builtin_prefetch(&node(timers[k]));
}

TimerHelper::Slot& TimerHelper::slotOf(uint16_t container) {
  return wheels[container / kDialScale].vecDial[container % kDialScale];
}

}  // namespace Ruvo
