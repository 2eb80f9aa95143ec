/*
 * Each notification becomes a Notify call on the session bus, and the id it returns is kept so
 * that CloseAll can take it back. The first Show opens the connection; a failure there or in a
 * Show call ends in FallBack, which gives the bus up for good, so that notification and later ones
 * go to the log. sd-bus functions return a negative errno on failure, so the steps guarded by r >=
 * 0 stop at the first error and keep its code.
 */
#include "platform/desktop_notification_presenter.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <string>

#include "framework/log/log.h"

namespace Ruvo {
namespace {

using ruvo::framework::Log;

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

struct Message {
  sd_bus_message* m = nullptr;
  ~Message() { sd_bus_message_unref(m); }
};
struct BusError {
  sd_bus_error e = SD_BUS_ERROR_NULL;
  ~BusError() { sd_bus_error_free(&e); }
};

}  // namespace

DesktopNotificationPresenter::~DesktopNotificationPresenter() {
  if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

// An open connection is reused, and triedBus_ is set before the attempt so that opening is tried
// at most once.
bool DesktopNotificationPresenter::Connect() {
  if (bus_ != nullptr) return true;
  if (!useBus_ || triedBus_) return false;
  triedBus_ = true;
  const int r = sd_bus_open_user(&bus_);
  if (r < 0) {
    bus_ = nullptr;
    FallBack("there is no session bus", r);
    return false;
  }
  return true;
}

void DesktopNotificationPresenter::FallBack(const char* why, int error) {
  if (bus_ != nullptr) {
    // bus_ must become null, because Connect tests it before useBus_ and would go on reporting a
    // usable bus.
    sd_bus_flush_close_unref(bus_);
    bus_ = nullptr;
  }
  useBus_ = false;
  Log::Warning(
      "Desktop notifications are not available ({0}: {1}); notifications are written to "
      "the log.",
      why, std::strerror(error < 0 ? -error : error));
}

void DesktopNotificationPresenter::Show(const ScheduledNotification& n,
                                        const NotificationChannel* channel) {
  if (Connect()) {
    Message msg;
    BusError error;
    Message reply;
    int r = sd_bus_message_new_method_call(bus_, &msg.m, kService, kPath, kInterface, "Notify");
    const std::string appName = channel ? channel->name : n.channelId;
    // The arguments follow the order of Notify's signature; the 0u is the id to replace, where 0
    // asks for a new notification.
    if (r >= 0)
      r = sd_bus_message_append(msg.m, "susss", appName.c_str(), 0u, "icon_1", n.title.c_str(),
                                n.text.c_str());
    if (r >= 0) r = sd_bus_message_append(msg.m, "as", 0);
    // High importance without bypassing do-not-disturb: normal urgency. Resident: a click does
    // not remove it.
    if (r >= 0)
      r = sd_bus_message_append(msg.m, "a{sv}", 3, "urgency", "y", std::uint8_t{1}, "resident", "b",
                                1, "image-path", "s", "icon_0");
    // A timeout of 0 means it never expires.
    if (r >= 0) r = sd_bus_message_append(msg.m, "i", 0);
    if (r >= 0) r = sd_bus_call(bus_, msg.m, kCallTimeoutUs, &error.e, &reply.m);
    std::uint32_t id = 0;
    if (r >= 0) r = sd_bus_message_read(reply.m, "u", &id);
    if (r >= 0) {
      shown_.push_back(id);
      return;
    }
    // The error name is still owned by error, which lives until this block ends.
    FallBack(error.e.name != nullptr ? error.e.name : "the notification service did not answer", r);
  }
  Log::Info("Notification [{0}] {1}: {2}", n.channelId, n.title, n.text);
}

void DesktopNotificationPresenter::CloseAll() {
  if (bus_ != nullptr) {
    for (const std::uint32_t id : shown_) {
      Message msg;
      BusError error;
      if (sd_bus_message_new_method_call(bus_, &msg.m, kService, kPath, kInterface,
                                         "CloseNotification") >= 0 &&
          sd_bus_message_append(msg.m, "u", id) >= 0) {
        // The result is ignored, so one failed close does not stop the rest. Each call can block
        // for the full timeout: three unanswered ones take up to 6 seconds.
        sd_bus_call(bus_, msg.m, kCallTimeoutUs, &error.e, nullptr);
      }
    }
  }
  shown_.clear();
}

}  // namespace Ruvo
