#pragma once
// A file of JSON lines in the persistent folder that keeps events until they are delivered.
//
// Each event is appended as one line and flushed at once. With an endpoint, Tick posts the
// lines not yet delivered in batches (one at a time, up to kMaxBatchBytes, as an
// application/x-ndjson body) through the web request service; a cursor file beside the outbox
// holds the byte offset of the first line not yet delivered, and moves only when the server
// has answered 2xx. The cursor file is written to a temporary file and renamed over the old
// one, so it is always whole. A kill at any moment loses nothing that was appended: at worst
// a batch that was delivered but whose cursor move did not reach the disk is posted again.
// A line cut short by a kill during its append was never complete and is cut off at the next
// start. Once every line is delivered the outbox is emptied (file first, then the cursor; a
// cursor past the end of the file reads as 0). Without an endpoint the file is the record of
// events and only grows. Failed posts are tried again after kRetrySeconds. Main thread only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "framework/event/event_handler.h"

namespace Ruvo {

class EventOutbox {
 public:
  static constexpr std::size_t kMaxBatchBytes = 64 * 1024;
  static constexpr float kRetrySeconds = 30.0f;

  /// An outbox in `path`, posting to `endpoint` when it is not empty.
  EventOutbox(std::filesystem::path path, std::string endpoint);
  ~EventOutbox();
  EventOutbox(const EventOutbox&) = delete;
  EventOutbox& operator=(const EventOutbox&) = delete;

  /// Appends `event` as one line; a file that cannot be written is logged as an error and the
  /// event is lost (there is nowhere else to keep it).
  void Append(const nlohmann::json& event);
  /// Posts the next batch when one is due.
  void Tick(float seconds);

  /// The outbox file.
  const std::filesystem::path& Path() const { return path_; }
  /// Bytes appended and not yet delivered.
  std::uintmax_t PendingBytes();
  /// True while a batch is being posted.
  bool Posting() const { return inFlight_.has_value(); }

 private:
  void Open();
  void Post();
  void OnSuccess(std::int32_t serial);
  void OnFailure(std::int32_t serial, const std::string& error);
  void SaveCursor(std::uintmax_t cursor);
  void Subscribe();
  void Unsubscribe();
  std::filesystem::path CursorPath() const;

  std::filesystem::path path_;
  std::string endpoint_;
  bool opened_ = false;
  std::uintmax_t cursor_ = 0;
  float retryWait_ = 0.0f;
  struct Batch {
    std::int32_t serial;
    std::uintmax_t bytes;
  };
  std::optional<Batch> inFlight_;
  bool subscribed_ = false;
  ruvo::framework::EventHandler onSuccess_;
  ruvo::framework::EventHandler onFailure_;
};

}  // namespace Ruvo
