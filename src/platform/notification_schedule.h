#pragma once
// The host's schedule of local notifications: the registered channels and the notifications
// waiting to fire, kept in a JSON file of the persistent folder so they survive a restart.
// Every change is saved at once, written to a temporary file and renamed over the old one;
// a file that does not parse is set aside as "<name>.bad" (logged) and the schedule starts
// empty. Fire times are milliseconds since 1970-01-01 UTC by the wall clock: notifications are
// for the player's day, not game time. A repeating notification fires again every 24 hours
// after its first time; one whose times passed while the host was not running fires once, late,
// and then keeps its rhythm. Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Ruvo {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
};

struct ScheduledNotification {
  std::int32_t id = 0;
  std::string channelId;
  std::int64_t fireTimeMs = 0;  // the next time it fires
  std::string title;
  std::string text;
  bool repeats = false;
};

class NotificationSchedule {
 public:
  /// 24 hours, the repeat interval.
  static constexpr std::int64_t kRepeatMs = 24LL * 60 * 60 * 1000;

  /// A schedule kept in `file`; nothing is read until Load.
  explicit NotificationSchedule(std::filesystem::path file) : file_(std::move(file)) {}

  /// Reads the file (a missing one is an empty schedule).
  void Load();
  /// Adds or replaces the channel `channel.id`; an empty id is an ArgumentError.
  void RegisterChannel(NotificationChannel channel);
  /// Schedules a notification on a registered channel and returns its id; an unregistered
  /// channel is an ArgumentError.
  std::int32_t Add(const std::string& channelId, std::int64_t fireTimeMs, std::string title,
                   std::string text, bool repeats);
  /// Removes every scheduled notification (channels stay).
  void CancelAll();
  /// The notifications due at `nowMs`, in fire-time order: one-shot ones leave the schedule,
  /// repeating ones move to their next time after `nowMs`.
  std::vector<ScheduledNotification> TakeDue(std::int64_t nowMs);

  /// The notifications waiting, in the order scheduled.
  const std::vector<ScheduledNotification>& Entries() const { return entries_; }
  /// The channel `id`; null when not registered.
  const NotificationChannel* Channel(const std::string& id) const;
  /// The file the schedule is kept in.
  const std::filesystem::path& File() const { return file_; }

 private:
  void Save() const;

  std::filesystem::path file_;
  std::map<std::string, NotificationChannel> channels_;
  std::vector<ScheduledNotification> entries_;
  std::int32_t nextId_ = 1;
};

}  // namespace Ruvo
