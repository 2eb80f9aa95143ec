#pragma once
// One timer clock: a hierarchical timing wheel of four wheels with 256 slots each, advanced in
// 20 ms jiffies. Timers are one-shot or repeating; a handler's result is the delay until its
// next call. Everything runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
  static constexpr uint16_t kRunning = kInExecute + 1;   // its handler is being called
  static constexpr uint16_t kStranded = kInExecute + 2;  // its handler threw; counted, never due
  static constexpr uint16_t kFree = kInExecute + 3;

  struct Timer {
    int64_t deadline = 0;
    int sn = 0;
    int cycle = 0;
    uint32_t pos = 0;  // index in its container's list
    uint16_t container = kFree;
    bool deleted = false;
    TimerHandler handler;
  };

  // The timers of one slot by index, in placement order. A deleted timer leaves kNil behind;
  // the slot is compacted when holes outnumber timers.
  struct Slot {
    std::vector<uint32_t> timers;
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
  void prefetch(const std::vector<uint32_t>& list, std::size_t k);
  void freeNode(uint32_t i);
  Slot& slotOf(uint16_t container);

  void requireReady(const char* operation) const;
  int nextWrappedSerial();
  uint16_t slotFor(int64_t deadline) const {
    const int64_t delay = deadline > mNowMsec ? deadline - mNowMsec : 0;
    // In whole jiffies q = delay / 20: wheel w takes q below 256^(w+1), and its slot is
    // (delay + 20 - dialSize) / dialSize = (q + 1) / 256^w - 1 ahead of its head. Shifts
    // instead of a 64-bit division by dialSize, comparisons instead of a loop.
    const uint64_t q = static_cast<uint64_t>(delay) / jiffies_msec;
    const int w = int{q >= (uint64_t{1} << 8)} + int{q >= (uint64_t{1} << 16)} +
                  int{q >= (uint64_t{1} << 24)};
    const uint64_t ahead = ((q + 1) >> (8 * w)) - 1;
    const uint64_t at = (static_cast<uint64_t>(wheels[w].head) + ahead) % kDialScale;
    return static_cast<uint16_t>(w * kDialScale + static_cast<int>(at));
  }
  void link(uint32_t i, int64_t deadline, uint16_t slot);
  void place(uint32_t i, int64_t deadline) { link(i, deadline, slotFor(deadline)); }
  void unlinkFromSlot(uint32_t i, uint16_t slot);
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
  std::vector<uint32_t> executeTimers;  // taken in this tick; kNil where one was deleted
  std::size_t mExecuteHead = 0;         // next entry of executeTimers to call
  std::vector<uint32_t> mCascade;       // the slot being cascaded

  bool mSnWrapped = false;  // serials went past INT_MAX and restarted at 1
  int64_t mNowMsec = 0;     // nowTime in whole milliseconds
  int64_t mJiffies = 0;
  int64_t mSlotted = 0;      // timers held in wheel slots
  uint64_t mGeneration = 0;  // bumped whenever every timer is dropped
  bool mTicking = false;

  Nodes mNodes;               // stable storage of timers
  uint32_t mFreeList = kNil;  // linked through Timer::pos
};

}  // namespace Ruvo
