/*
 * Drives notifications from the static script-facing calls through the scheduler component to a
 * presenter, with a settable clock in place of real time. Each engine step lets the scheduler hand
 * over what is due, and a recording presenter turns that into strings the tests compare. The
 * static calls need a running engine with a scheduler: adding a notification throws once the
 * engine is gone. The last test runs the desktop presenter by itself, with no session bus to
 * reach.
 */
#include "platform/notifications_ctrl.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/log/log.h"
#include "platform/desktop_notification_presenter.h"
#include "support/temp_folder.h"

namespace Ruvo {
namespace {

using ruvo::framework::LogLevel;

constexpr std::int64_t kT0 = 1'800'000'000'000;

// The scheduler takes ownership of the presenter, so the strings go to a vector of the fixture,
// where they outlast an engine restart.
struct RecordingPresenter final : NotificationPresenter {
  explicit RecordingPresenter(std::vector<std::string>* shown) : shown(shown) {}
  void Show(const ScheduledNotification& n, const NotificationChannel* c) override {
    shown->push_back((c ? c->name : "?") + ": " + n.title);
  }
  void CloseAll() override { shown->push_back("(closed all)"); }
  std::vector<std::string>* shown;
};

class NotificationsCtrlTest : public ::testing::Test {
 protected:
  // Builds an engine on the fixture's folder; a second call after engine_.reset() acts as a new
  // run that finds the stored schedule. The data path is set before the scheduler is added.
  void Start() {
    engine_ = std::make_unique<ruvo::engine::Engine>();
    engine_->GetApplication().SetPersistentDataPath(folder_.Path().string());
    scheduler_ = engine_->GetScene().CreateGameObject("Ruvo").AddComponent<NotificationScheduler>();
    scheduler_->SetPresenter(std::make_unique<RecordingPresenter>(&shown_));
    scheduler_->SetClock([this] { return now_; });
  }
  void Frame() { engine_->Step(1.0f / 60.0f); }

  ruvo::testing::TempFolder folder_{"notify"};
  std::unique_ptr<ruvo::engine::Engine> engine_;
  // Not owned here: valid only while engine_ lives, and set anew by each Start.
  NotificationScheduler* scheduler_ = nullptr;
  std::vector<std::string> shown_;
  std::int64_t now_ = kT0;
};

TEST_F(NotificationsCtrlTest, ScriptsScheduleAndTheSchedulerShowsWhatIsDueAcrossARestart) {
  Start();
  NotificationsCtrl::RegisterNotificationChannel("daily", "Daily", "Come back");
  NotificationsCtrl::AddNotification("daily", kT0 + 60'000, "Your army waits", "Come back!", true);
  Frame();
  EXPECT_TRUE(shown_.empty());
  now_ = kT0 + 60'000;
  Frame();
  // The clock has not moved, so this second frame must not show the notification again.
  Frame();
  EXPECT_EQ(shown_, std::vector<std::string>{"Daily: Your army waits"});

  // A new run of the host keeps the schedule and fires the next day.
  engine_.reset();
  EXPECT_THROW(NotificationsCtrl::AddNotification("daily", kT0, "t", "x", false),
               ruvo::InvalidOperationError);
  Start();
  now_ = kT0 + 60'000 + NotificationSchedule::kRepeatMs;
  Frame();
  EXPECT_EQ(shown_.size(), 2u);

  NotificationsCtrl::CancelAllNotifications();
  EXPECT_EQ(shown_.back(), "(closed all)");
  now_ += 10 * NotificationSchedule::kRepeatMs;
  Frame();
  // The third string is "(closed all)"; ten further intervals add nothing because the schedule is
  // empty.
  EXPECT_EQ(shown_.size(), 3u);
}

TEST(DesktopNotificationPresenterTest, WithoutASessionBusItSaysSoOnceAndLogsEachNotification) {
  ruvo::testing::TempFolder folder("nobus");
  const char* old = getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied, because the pointer from getenv may not stay valid after setenv changes the variable.
  const std::string saved = old ? old : "";
  // Points at a socket that does not exist, so connecting fails even on a machine with a running
  // bus.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder / "no-bus").string()).c_str(), 1);
  ruvo::framework::LogCapture log;
  {
    DesktopNotificationPresenter presenter(true);
    ScheduledNotification n;
    n.channelId = "daily";
    n.title = "Title";
    n.text = "Text";
    presenter.Show(n, nullptr);
    presenter.Show(n, nullptr);
    presenter.CloseAll();
  }
  if (old) {
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Desktop notifications are not available"));
  EXPECT_EQ(log.Count(LogLevel::Info), 2u);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Notification [daily] Title: Text"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace Ruvo
