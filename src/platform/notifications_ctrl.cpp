/*
 * Connects the scripts' static calls to the scheduler component of the scene. Awake makes a
 * scheduler the current one, and the bridge functions reach it through RequireScheduler, which
 * throws when there is none. The schedule and the presenter are both created at their first use.
 * Update then takes the due notifications out of the schedule once a frame and hands each to the
 * presenter.
 */
#include "platform/notifications_ctrl.h"

#include <chrono>
#include <utility>

#include "common/errors.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "platform/desktop_notification_presenter.h"
#include "platform/platform_settings.h"

namespace Ruvo {
namespace {

// The two are set and cleared together; Current returns the pointer only while s_currentLife
// reports its owner alive.
NotificationScheduler* s_current = nullptr;
ruvo::LifeRef s_currentLife;

NotificationScheduler& RequireScheduler() {
  auto* scheduler = NotificationScheduler::Current();
  if (scheduler == nullptr) {
    throw ruvo::InvalidOperationError("NotificationsCtrl: the scene has no notification scheduler");
  }
  return *scheduler;
}

}  // namespace

NotificationScheduler::NotificationScheduler()
    : clock_([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
      }) {}

// Does the same clearing as OnDestroy, for a scheduler that goes without that call. The comparison
// leaves a newer scheduler in place when an older one is destroyed.
NotificationScheduler::~NotificationScheduler() {
  if (s_current == this) {
    s_current = nullptr;
    s_currentLife = {};
  }
}

NotificationScheduler* NotificationScheduler::Current() {
  return s_currentLife.Alive() ? s_current : nullptr;
}

void NotificationScheduler::SetPresenter(std::unique_ptr<NotificationPresenter> presenter) {
  presenter_ = std::move(presenter);
}

void NotificationScheduler::Awake() {
  s_current = this;
  s_currentLife = Life();
}

void NotificationScheduler::OnDestroy() {
  if (s_current == this) {
    s_current = nullptr;
    s_currentLife = {};
  }
}

NotificationSchedule& NotificationScheduler::Schedule() {
  if (!schedule_) {
    const std::filesystem::path folder = GetEngine().GetApplication().PersistentDataPath();
    schedule_.emplace(folder / kFileName);
    schedule_->Load();
  }
  return *schedule_;
}

// A presenter given through SetPresenter is kept, and the settings file is then not read.
NotificationPresenter& NotificationScheduler::Presenter() {
  if (!presenter_) {
    auto& app = GetEngine().GetApplication();
    const auto settings =
        PlatformSettings::Load(app.PersistentDataPath(), app.StreamingAssetsPath());
    presenter_ =
        std::make_unique<DesktopNotificationPresenter>(settings.notificationService == "desktop");
  }
  return *presenter_;
}

void NotificationScheduler::ShowDue() {
  auto& schedule = Schedule();
  if (schedule.Entries().empty()) return;
  // TakeDue has already saved the schedule when the first Show runs, so a notification whose Show
  // throws is not taken again. Channel can give null, since Load accepts an entry whose channel is
  // not in the file.
  for (const auto& n : schedule.TakeDue(clock_())) {
    Presenter().Show(n, schedule.Channel(n.channelId));
  }
}

void NotificationScheduler::CancelAll() {
  Schedule().CancelAll();
  // Uses the member, not Presenter(), so that cancelling does not create a presenter that has
  // shown nothing.
  if (presenter_) presenter_->CloseAll();
}

void NotificationScheduler::Update() { ShowDue(); }

}  // namespace Ruvo

void NotificationsCtrl::CancelAllNotifications() { Ruvo::RequireScheduler().CancelAll(); }

void NotificationsCtrl::RegisterNotificationChannel(const std::string& channel_id,
                                                    const std::string& name,
                                                    const std::string& desc) {
  Ruvo::RequireScheduler().Schedule().RegisterChannel({channel_id, name, desc});
}

void NotificationsCtrl::AddNotification(const std::string& channel_id, std::int64_t dtMs,
                                        const std::string& title, const std::string& text,
                                        bool repeats) {
  // The id that Add returns is dropped, so callers of the bridge can cancel only all notifications
  // together.
  Ruvo::RequireScheduler().Schedule().Add(channel_id, dtMs, title, text, repeats);
}
