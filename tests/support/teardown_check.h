#pragma once
// The fixtures' check that tearing a host down is quiet: every message at error level or above
// that a capture records between Begin and End (or the check's destruction) fails the running
// test, naming the message.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "framework/log/log.h"

namespace ruvo::testing {

class TeardownLogCheck {
 public:
  explicit TeardownLogCheck(const framework::LogCapture& log) : log_(log) {}
  TeardownLogCheck(const TeardownLogCheck&) = delete;
  TeardownLogCheck& operator=(const TeardownLogCheck&) = delete;
  /// Ends a check still running (a fixture whose engine is a member begins the check in its
  /// destructor and lets this run once the engine is gone).
  ~TeardownLogCheck() { End(); }

  /// Starts watching: what was logged so far is not the teardown's.
  void Begin() {
    mark_ = log_.Entries().size();
    watching_ = true;
  }
  /// Fails the running test once per error logged since Begin; nothing when not watching.
  void End() {
    if (!watching_) return;
    watching_ = false;
    const std::vector<framework::LogEntry> entries = log_.Entries();
    for (std::size_t i = mark_; i < entries.size(); ++i) {
      if (entries[i].level >= framework::LogLevel::Error) {
        ADD_FAILURE() << "logged at " << framework::LogLevelName(entries[i].level)
                      << " level during teardown: " << entries[i].message;
      }
    }
  }

 private:
  const framework::LogCapture& log_;
  std::size_t mark_ = 0;
  bool watching_ = false;
};

}  // namespace ruvo::testing
