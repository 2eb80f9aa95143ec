#pragma once
// Local notifications. NotificationsCtrl is the scripts' static bridge; NotificationScheduler
// is the component of the start scene that keeps the schedule (see NotificationSchedule) in
// the persistent folder and, once a frame, shows what has come due through its presenter (the
// desktop's notification service, or the log; see PlatformSettings). The schedule is read at
// the first use, so calls made before the component starts are kept too. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/trackable.h"
#include "engine/component.h"
#include "platform/notification_presenter.h"
#include "platform/notification_schedule.h"

namespace Ruvo {

class NotificationScheduler : public ruvo::engine::Component {
 public:
  /// The schedule's file in the persistent folder.
  static constexpr const char* kFileName = "notifications.json";
  /// Tells the wall-clock time in milliseconds since 1970-01-01 UTC.
  using Clock = std::function<std::int64_t()>;

  NotificationScheduler();
  ~NotificationScheduler() override;

  /// The scheduler of the running scene; null when there is none.
  static NotificationScheduler* Current();

  /// Replaces the presenter (before the first notification is shown; tests).
  void SetPresenter(std::unique_ptr<NotificationPresenter> presenter);
  /// Replaces the clock (tests).
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  /// The schedule, read from its file at the first call.
  NotificationSchedule& Schedule();
  /// Shows every notification due now; Update calls it once a frame.
  void ShowDue();
  /// Cancels every scheduled notification and removes the shown ones.
  void CancelAll();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  NotificationPresenter& Presenter();

  std::optional<NotificationSchedule> schedule_;
  std::unique_ptr<NotificationPresenter> presenter_;
  Clock clock_;
};

}  // namespace Ruvo

/// The scripts' bridge to local notifications (all static).
class NotificationsCtrl {
 public:
  NotificationsCtrl() = delete;
  /// Cancels every notification of the application, scheduled or shown.
  static void CancelAllNotifications();
  /// Registers the channel `channel_id` with its name and description.
  static void RegisterNotificationChannel(const std::string& channel_id, const std::string& name,
                                          const std::string& desc);
  /// Schedules a notification on `channel_id` at `dtMs` (milliseconds since 1970-01-01 UTC),
  /// repeating every 24 hours when `repeats`.
  static void AddNotification(const std::string& channel_id, std::int64_t dtMs,
                              const std::string& title, const std::string& text, bool repeats);
};
