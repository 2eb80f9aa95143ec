#pragma once
// What shows a notification that has come due.
#include "platform/notification_schedule.h"

namespace Ruvo {

class NotificationPresenter {
 public:
  virtual ~NotificationPresenter() = default;
  /// Shows `notification` of `channel` (null when the channel is gone).
  virtual void Show(const ScheduledNotification& notification,
                    const NotificationChannel* channel) = 0;
  /// Removes every notification shown so far.
  virtual void CloseAll() = 0;
};

}  // namespace Ruvo
