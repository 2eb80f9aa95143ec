#pragma once
// Shows notifications through the desktop's notification service (org.freedesktop.Notifications
// on the user's session bus, spoken through sd-bus) and writes them to the log when there is
// none: no session bus (servers, CI) or no notification service on it. That is logged once, as a
// warning, the first time a notification is shown; later ones go to the log at info level. With
// `useBus` false every notification goes to the log. A shown notification stays until the user
// clears it (resident, no expiry), as the game wants, with the icons "icon_1" (application
// icon) and "icon_0" (image). Main thread; a bus call waits at most kCallTimeoutUs.
#include <cstdint>
#include <vector>

#include "platform/notification_presenter.h"

struct sd_bus;

namespace Ruvo {

class DesktopNotificationPresenter final : public NotificationPresenter {
 public:
  static constexpr std::uint64_t kCallTimeoutUs = 2'000'000;

  explicit DesktopNotificationPresenter(bool useBus) : useBus_(useBus) {}
  ~DesktopNotificationPresenter() override;

  void Show(const ScheduledNotification& notification, const NotificationChannel* channel) override;
  void CloseAll() override;

 private:
  bool Connect();
  void FallBack(const char* why, int error);

  bool useBus_;
  bool triedBus_ = false;
  sd_bus* bus_ = nullptr;
  std::vector<std::uint32_t> shown_;
};

}  // namespace Ruvo
