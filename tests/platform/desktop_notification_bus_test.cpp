// The desktop presenter against a notification service on a private session bus: a
// dbus-daemon of the test's own, with a stand-in for org.freedesktop.Notifications served on
// a thread of the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/log/log.h"
#include "platform/desktop_notification_presenter.h"
#include "support/temp_folder.h"

extern char** environ;

namespace Ruvo {
namespace {

// One Notify call as the service received it, with the hint values turned into text so that a
// single map can hold bytes, booleans and strings.
struct Received {
  std::string appName, icon, summary, body;
  std::map<std::string, std::string> hints;
  // Starts at a value the test does not expect, so a timeout that was never read cannot pass for
  // the expected 0.
  int expire = -2;
};

// Guards both lists below, which the serving thread fills and the test reads.
std::mutex g_mutex;
std::vector<Received> g_notified;
std::vector<std::uint32_t> g_closed;

// Reads one key and its variant, with the message already inside the dictionary entry. The steps
// follow the message's read position, so none can be left out or swapped. A negative result is an
// sd-bus error.
int ReadHint(sd_bus_message* m, std::map<std::string, std::string>& hints) {
  const char* key = nullptr;
  int r = sd_bus_message_read(m, "s", &key);
  char type = 0;
  const char* contents = nullptr;
  // The variant can only be entered with the signature of its contents, so that is looked up
  // first.
  if (r >= 0) r = sd_bus_message_peek_type(m, &type, &contents);
  if (r >= 0) r = sd_bus_message_enter_container(m, 'v', contents);
  if (r < 0) return r;
  const std::string sig = contents;
  if (sig == "y") {
    std::uint8_t v = 0;
    r = sd_bus_message_read(m, "y", &v);
    hints[key] = std::to_string(v);
  } else if (sig == "b") {
    // sd-bus stores a boolean into an int, so a C++ bool here would be overwritten past its end.
    int v = 0;
    r = sd_bus_message_read(m, "b", &v);
    hints[key] = v ? "true" : "false";
  } else if (sig == "s") {
    const char* v = nullptr;
    r = sd_bus_message_read(m, "s", &v);
    hints[key] = v;
  } else {
    // A value of another type is skipped to keep the read position right, and "?" still shows that
    // the key was sent.
    r = sd_bus_message_skip(m, contents);
    hints[key] = "?";
  }
  if (r >= 0) r = sd_bus_message_exit_container(m);
  return r;
}

// Reads the arguments in the order of the signature "susssasa{sv}i". A negative return makes
// sd-bus answer the caller with an error.
int OnNotify(sd_bus_message* m, void*, sd_bus_error*) {
  Received n;
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  std::uint32_t replaces = 0;
  int r = sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
  // The list of actions is not checked, but it must be passed over to reach the hints.
  if (r >= 0) r = sd_bus_message_skip(m, "as");
  if (r >= 0) r = sd_bus_message_enter_container(m, 'a', "{sv}");
  // Entering an entry gives a positive result for each hint, 0 at the end of the array and a
  // negative one on failure, which also ends the loop.
  while (r >= 0 && (r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    r = ReadHint(m, n.hints);
    if (r >= 0) r = sd_bus_message_exit_container(m);
  }
  if (r >= 0) r = sd_bus_message_exit_container(m);
  if (r >= 0) r = sd_bus_message_read(m, "i", &n.expire);
  if (r < 0) return r;
  // The strings point into the message, so they are copied before the handler returns.
  n.appName = app;
  n.icon = icon;
  n.summary = summary;
  n.body = body;
  std::lock_guard lock(g_mutex);
  g_notified.push_back(n);
  // The size is taken after the push, so the first notification gets id 1 + 6 = 7 and the second
  // 8, the ids CloseAll is expected to send back.
  return sd_bus_reply_method_return(m, "u", static_cast<std::uint32_t>(g_notified.size() + 6));
}

int OnClose(sd_bus_message* m, void*, sd_bus_error*) {
  std::uint32_t id = 0;
  const int r = sd_bus_message_read(m, "u", &id);
  if (r < 0) return r;
  std::lock_guard lock(g_mutex);
  g_closed.push_back(id);
  return sd_bus_reply_method_return(m, "");
}

// sd-bus keeps using this table while the object is registered, so it is static. The unprivileged
// flag admits callers without special rights.
const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("CloseNotification", "u", "", OnClose, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

// A dbus-daemon on a socket of the test folder; stopped (by its pid) at the end.
class PrivateBus {
 public:
  // Any failure leaves the address empty, which the test checks before it goes on.
  explicit PrivateBus(const std::filesystem::path& folder) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The daemon prints its address to descriptor 1, which becomes the write end of the pipe.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string listen = "--address=unix:path=" + (folder / "bus").string();
    // With --nofork the spawned process is the daemon itself, so pid_ is the one to stop.
    const char* argv[] = {"dbus-daemon",       "--session",    "--nofork",
                          "--print-address=1", listen.c_str(), nullptr};
    const int r = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr,
                               const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, the read below reports the end of the pipe if the daemon
    // exits early.
    close(out[1]);
    if (r != 0) {
      // After a failed spawn the pid is not defined, and the destructor must not signal it.
      pid_ = 0;
      close(out[0]);
      return;
    }
    // The daemon prints its address once it listens; wait for it at most five seconds.
    pollfd p{out[0], POLLIN, 0};
    char buffer[512];
    while (address_.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      address_.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // Only a complete line is used as the address; a partial one counts as a failed start.
    if (const auto nl = address_.find('\n'); nl != std::string::npos) {
      address_.resize(nl);
    } else {
      address_.clear();
    }
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Collects the ended process, so that no zombie is left and the daemon is gone before the
      // folder is removed.
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = 0;
  std::string address_;
};

TEST(DesktopNotificationBusTest, NotificationsGoToTheNotificationServiceAndCloseAllClosesThem) {
  ruvo::testing::TempFolder folder("bus");
  PrivateBus daemon(folder.Path());
  ASSERT_FALSE(daemon.Address().empty()) << "dbus-daemon did not start";

  sd_bus* service = nullptr;
  ASSERT_GE(sd_bus_new(&service), 0);
  ASSERT_GE(sd_bus_set_address(service, daemon.Address().c_str()), 0);
  // A connection to a bus daemon has to introduce itself with the Hello call, unlike a direct
  // connection between two peers.
  ASSERT_GE(sd_bus_set_bus_client(service, 1), 0);
  ASSERT_GE(sd_bus_start(service), 0);
  // The object is registered before the name is requested, so whoever finds the name also finds
  // its methods.
  ASSERT_GE(sd_bus_add_object_vtable(service, nullptr, "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", kVtable, nullptr),
            0);
  ASSERT_GE(sd_bus_request_name(service, "org.freedesktop.Notifications", 0), 0);
  std::atomic<bool> stop{false};
  std::thread serving([&] {
    while (!stop) {
      // A positive result means that more may be waiting, so the loop goes on without sleeping.
      if (sd_bus_process(service, nullptr) > 0) continue;
      // Waits at most 50 ms, so that `stop` is noticed soon even on a quiet bus.
      sd_bus_wait(service, 50'000);
    }
  });

  const char* old = getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied because setenv can invalidate the text getenv returned; afterwards `old` only tells
  // whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", daemon.Address().c_str(), 1);
  ruvo::framework::LogCapture log;
  {
    // The block destroys the presenter while the service still runs and the variable still names
    // the private bus.
    DesktopNotificationPresenter presenter(true);
    ScheduledNotification n;
    n.channelId = "daily";
    n.title = "Your army waits";
    n.text = "Come back!";
    const NotificationChannel channel{"daily", "Daily battle", "d"};
    presenter.Show(n, &channel);
    presenter.Show(n, &channel);
    presenter.CloseAll();
  }
  if (old) {
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  stop = true;
  // The connection is used by one thread at a time: it is released only after the serving thread
  // has ended.
  serving.join();
  sd_bus_flush_close_unref(service);

  EXPECT_EQ(log.Count(ruvo::framework::LogLevel::Warning), 0u);
  EXPECT_FALSE(log.Contains("Notification [daily]"));  // shown, not logged
  std::lock_guard lock(g_mutex);
  ASSERT_EQ(g_notified.size(), 2u);
  const Received& r = g_notified[0];
  // The application name sent is the channel's display name, not its id "daily".
  EXPECT_EQ(r.appName, "Daily battle");
  EXPECT_EQ(r.icon, "icon_1");
  EXPECT_EQ(r.summary, "Your army waits");
  EXPECT_EQ(r.body, "Come back!");
  EXPECT_EQ(r.expire, 0);
  EXPECT_EQ(r.hints, (std::map<std::string, std::string>{
                         {"image-path", "icon_0"}, {"resident", "true"}, {"urgency", "1"}}));
  EXPECT_EQ(g_closed, (std::vector<std::uint32_t>{7, 8}));
}

}  // namespace
}  // namespace Ruvo
