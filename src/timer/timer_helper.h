#pragma once
// One timer clock: a hierarchical timing wheel of four wheels with 256 slots each, advanced in
// 20 ms jiffies. Timers are one-shot or repeating; a handler's result is the delay until its
// next call. Everything runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "timer/block_list.h"
#include "timer/node_store.h"
#include "timer/serial_table.h"

namespace Ruvo {

/// Called with the timer's serial number; returns the delay in ms until the next call (<= 0 ends).
using TimerHandler = std::function<int(int)>;
/// One-shot handler, called once with the timer's serial number.
using TimerAction = std::function<void(int)>;

class TimerHelper {
 public:
  static constexpr int jiffies_msec = 20;  // length of one jiffy
  static constexpr int kWheelCount = 4;
  static constexpr int kDialScale = 256;  // slots per wheel

  /// Frames longer than this (seconds) are refused by tick().
  static constexpr float kMaxTickSecs = 1.0e9f;

  /// A clock starting at 0 s with no serial handed out; call init() before use.
  TimerHelper() = default;
  /// A clock that starts `startSecs` into its run with `lastSn` as the last serial handed out,
  /// for simulating long uptimes cheaply.
  explicit TimerHelper(double startSecs, int lastSn = 0);

  // Handlers hold on to the clock they run on; it stays where it was built.
  TimerHelper(const TimerHelper&) = delete;
  TimerHelper& operator=(const TimerHelper&) = delete;
  ~TimerHelper();

  /// Builds the wheels and drops every timer; serial numbers and the clock keep their values.
  void init();
  /// Drops every timer and the wheels; add() and tick() refuse until init() is called again.
  void release();
  /// Drops every timer and restarts serial numbers and the clock at 0, like a newly built and
  /// initialised clock. Safe from inside a handler: the handlers still waiting in this tick are
  /// dropped too.
  void Reset();

  /// Adds a timer due in `delay` ms whose `handler` result decides repetition; returns its serial.
  int add(int delay, int cycle, TimerHandler handler);
  /// Adds a one-shot timer due in `delay` ms; returns its serial.
  int add(int delay, TimerAction handler);
  /// Deletes the timer `sn`; a serial that is not live is ignored.
  void del(int sn);
  /// Advances the clock by `deltaTime` seconds and calls the handlers that came due.
  void tick(float deltaTime);

  /// Number of live timers, including those waiting to be called in the current tick.
  int Count() const { return static_cast<int>(mapSnTimer.size()); }

  /// True between init() and release().
  bool IsReady() const { return wheels != nullptr; }
  /// The last serial number handed out.
  int NextSn() const { return nextSn; }
  /// Seconds accumulated and not yet consumed as whole jiffies.
  float PileSecs() const { return pileSecs; }
  /// Seconds accumulated since the clock was made.
  double NowTime() const { return nowTime; }
  /// The clock in milliseconds: the *now* that deadlines are measured against.
  int64_t NowMsec() const { return mNowMsec; }
  /// Jiffies processed since the clock was made.
  int64_t Jiffies() const { return mJiffies; }

 private:
  static constexpr uint32_t kNil = UINT32_MAX;
  // Timer::container values besides a slot number (wheel * 256 + slot).
  static constexpr uint16_t kInExecute = kWheelCount * kDialScale;
  static constexpr uint16_t kRunning = kInExecute + 1;         // its handler is being called
  static constexpr uint16_t kRunningDeleted = kInExecute + 2;  // deleted by the handler it runs
  static constexpr uint16_t kStranded = kInExecute + 3;  // its handler threw; counted, never due
  // Deleted while listed in a slot or the execute list: the record is given back when that list
  // reaches it, so deleting never has to find the timer's entry.
  static constexpr uint16_t kDeleted = kInExecute + 4;
  static constexpr uint16_t kFree = kInExecute + 5;

  // Adding writes a whole record to memory, so it is kept to what the clock reads back: no
  // position in its list (deleting leaves the entry to be skipped) and no cycle (the handler's
  // result decides repetition). 48 bytes with a 32-byte std::function.
  struct Timer {
    union {
      int64_t deadline = 0;  // while live
      uint32_t nextFree;     // while free: the next free record, or kNil
    };
    int sn = 0;
    uint16_t container = kFree;
    TimerHandler handler;
  };
  static_assert(sizeof(Timer) <= sizeof(TimerHandler) + 16);

  // The timers of one slot by index, in placement order. A deleted timer stays listed as
  // kDeleted; the slot is compacted when those outnumber the live ones.
  struct Slot {
    detail::BlockList timers;  // blocks from mSlotBlocks
    uint32_t live = 0;
  };

  struct Wheel {
    int head = 0;
    int64_t dialSize = 0;
    int64_t timeRange = 0;
    Slot vecDial[kDialScale];
  };

  using Nodes = detail::NodeStore<Timer>;

  Timer& node(uint32_t i) { return mNodes[i]; }
  void prefetch(const uint32_t* timers, std::size_t count, std::size_t k);
  void freeNode(uint32_t i);
  // Gives back the record of a deleted timer as its list entry is dropped; the handler is gone.
  void reclaim(uint32_t i);
  Slot& slotOf(uint16_t container);

  void requireReady(const char* operation) const;
  int nextWrappedSerial();
  // A slot with its container number (wheel * 256 + slot), found together so that adding
  // indexes the wheels once.
  struct SlotRef {
    uint16_t container;
    Slot& slot;
  };
  SlotRef slotFor(int64_t deadline) {
    const int64_t delay = deadline > mNowMsec ? deadline - mNowMsec : 0;
    // In whole jiffies q = delay / 20: wheel w takes q below 256^(w+1), and its slot is
    // (delay + 20 - dialSize) / dialSize = (q + 1) / 256^w - 1 ahead of its head. Shifts
    // instead of a 64-bit division by dialSize, comparisons instead of a loop.
    const uint64_t q = static_cast<uint64_t>(delay) / jiffies_msec;
    const int w = int{q >= (uint64_t{1} << 8)} + int{q >= (uint64_t{1} << 16)} +
                  int{q >= (uint64_t{1} << 24)};
    const uint64_t ahead = ((q + 1) >> (8 * w)) - 1;
    Wheel& wheel = wheels[w];
    const auto at = static_cast<int>((static_cast<uint64_t>(wheel.head) + ahead) % kDialScale);
    return {static_cast<uint16_t>(w * kDialScale + at), wheel.vecDial[at]};
  }
  void link(uint32_t i, int64_t deadline, SlotRef to);
  void place(uint32_t i, int64_t deadline) { link(i, deadline, slotFor(deadline)); }
  void leaveSlot(uint16_t slot);
  void advanceClock(float deltaTime);
  int64_t countJiffies(float deltaTime);
  void runJiffy();
  void skipJiffies(int64_t count);
  void fire();
  Nodes takeAllTimers();

  int nextSn = 0;
  float jiffies_sec = 0.0f;
  std::unique_ptr<Wheel[]> wheels;
  float pileSecs = 0.0f;  // single precision: the jiffy count of every frame depends on it
  double nowTime = 0.0;   // double precision: every frame counts, however long the run
  detail::SerialTable mapSnTimer;
  std::vector<uint32_t> executeTimers;  // taken in this tick, deleted ones included
  std::size_t mExecuteHead = 0;         // next entry of executeTimers to call

  bool mSnWrapped = false;  // serials went past INT_MAX and restarted at 1
  int64_t mNowMsec = 0;     // nowTime in whole milliseconds
  int64_t mJiffies = 0;
  int64_t mSlotted = 0;      // timers held in wheel slots
  uint64_t mGeneration = 0;  // bumped whenever every timer is dropped
  bool mTicking = false;

  detail::BlockPool mSlotBlocks;  // for the slots of `wheels`, replaced with them
  Nodes mNodes;                   // stable storage of timers
  uint32_t mFreeList = kNil;      // linked through Timer::nextFree
};

}  // namespace Ruvo
