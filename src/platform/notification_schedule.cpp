/*
 * Holds the channels and the waiting notifications in memory and writes both back to the JSON file
 * after a change. Load has to come first, because a change made before it would save a file
 * without the stored entries. RegisterChannel and Add put data in, CancelAll and TakeDue take
 * notifications out, and all four go through Save. nextId_ is kept above the ids of the waiting
 * entries, so a new entry gets an id that none of them has.
 */
#include "platform/notification_schedule.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "common/errors.h"
#include "framework/log/log.h"

namespace Ruvo {
using nlohmann::json;
using ruvo::framework::Log;

void NotificationSchedule::Load() {
  channels_.clear();
  entries_.clear();
  nextId_ = 1;
  std::error_code ec;
  // An error while looking for the file also gives false here, so it counts as a missing file and
  // the schedule stays empty.
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  try {
    const json root = json::parse(text.str());
    for (const auto& c : root.at("channels")) {
      NotificationChannel channel{c.at("id").get<std::string>(), c.at("name").get<std::string>(),
                                  c.at("description").get<std::string>()};
      channels_[channel.id] = channel;
    }
    for (const auto& n : root.at("notifications")) {
      ScheduledNotification e;
      e.id = n.at("id").get<std::int32_t>();
      e.channelId = n.at("channel").get<std::string>();
      e.fireTimeMs = n.at("fireTime").get<std::int64_t>();
      e.title = n.at("title").get<std::string>();
      e.text = n.at("text").get<std::string>();
      e.repeats = n.at("repeats").get<bool>();
      // Ids continue after the highest one read: entries 3 and 7 leave nextId_ at 8, whatever
      // their order in the file.
      nextId_ = std::max(nextId_, e.id + 1);
      entries_.push_back(std::move(e));
    }
  } catch (const std::exception& e) {
    // The loops may have stored some channels and entries before the exception, so all of it is
    // dropped rather than keeping half a schedule.
    channels_.clear();
    entries_.clear();
    nextId_ = 1;
    auto aside = file_;
    aside += ".bad";
    std::filesystem::rename(file_, aside, ec);
    Log::Error("The notification schedule '{0}' is unreadable ({1}); it was set aside as '{2}'.",
               file_.filename().string(), e.what(), aside.filename().string());
  }
}

void NotificationSchedule::RegisterChannel(NotificationChannel channel) {
  if (channel.id.empty()) throw ruvo::ArgumentError("a notification channel needs an id");
  channels_[channel.id] = std::move(channel);
  Save();
}

std::int32_t NotificationSchedule::Add(const std::string& channelId, std::int64_t fireTimeMs,
                                       std::string title, std::string text, bool repeats) {
  // Checked before an id is taken, so a refused call changes neither nextId_ nor the file.
  if (channels_.find(channelId) == channels_.end()) {
    throw ruvo::ArgumentError("notification channel '" + channelId + "' is not registered");
  }
  ScheduledNotification e;
  e.id = nextId_++;
  e.channelId = channelId;
  e.fireTimeMs = fireTimeMs;
  e.title = std::move(title);
  e.text = std::move(text);
  e.repeats = repeats;
  entries_.push_back(std::move(e));
  Save();
  // The id is read from the stored entry because e has been moved from.
  return entries_.back().id;
}

void NotificationSchedule::CancelAll() {
  entries_.clear();
  Save();
}

std::vector<ScheduledNotification> NotificationSchedule::TakeDue(std::int64_t nowMs) {
  std::vector<ScheduledNotification> due;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->fireTimeMs > nowMs) {
      ++it;
      continue;
    }
    // The copy is taken before the entry moves on, so the caller and the sort below see the time
    // that came due, not the next one.
    due.push_back(*it);
    if (it->repeats) {
      // Missed days are skipped: the next time is the first one after now.
      const std::int64_t periods = (nowMs - it->fireTimeMs) / kRepeatMs + 1;
      // With a fire time at hour 0 and now at hour 60, 60 / 24 gives 2 and the 1 added makes 3
      // periods, so the next time is hour 72. Exactly on time, 0 + 1 moves it one day, which keeps
      // the new time later than nowMs.
      it->fireTimeMs += periods * kRepeatMs;
      ++it;
    } else {
      it = entries_.erase(it);
    }
  }
  if (!due.empty()) {
    // The sort is stable, so notifications with the same fire time keep the order they were
    // scheduled in.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.fireTimeMs < b.fireTimeMs; });
    // Saved only when something was taken, so a frame with nothing due does not touch the disk.
    Save();
  }
  return due;
}

const NotificationChannel* NotificationSchedule::Channel(const std::string& id) const {
  const auto it = channels_.find(id);
  // The pointer leads into the map, whose nodes stay in place when other channels are added. It
  // holds until Load clears the map; registering the same id again changes the channel it points
  // to.
  return it == channels_.end() ? nullptr : &it->second;
}

void NotificationSchedule::Save() const {
  json channels = json::array();
  for (const auto& [id, c] : channels_) {
    channels.push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}});
  }
  json notifications = json::array();
  for (const auto& e : entries_) {
    notifications.push_back({{"id", e.id},
                             {"channel", e.channelId},
                             {"fireTime", e.fireTimeMs},
                             {"title", e.title},
                             {"text", e.text},
                             {"repeats", e.repeats}});
  }
  // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
  // default handler would throw out of the call that made the change.
  const std::string text = json{{"channels", channels}, {"notifications", notifications}}.dump(
                               1, ' ', false, json::error_handler_t::replace) +
                           "\n";
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  auto temp = file_;
  temp += ".tmp";
  {
    // The block closes the stream before the rename below.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // The flush brings a write error out before this test. On failure the rename is not reached,
    // so the previous file stays as it was.
    if (!out) {
      Log::Error("Could not save the notification schedule '{0}'.", file_.filename().string());
      return;
    }
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) Log::Error("Could not save the notification schedule '{0}'.", file_.filename().string());
}

}  // namespace Ruvo
