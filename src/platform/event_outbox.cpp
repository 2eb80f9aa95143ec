#include "platform/event_outbox.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/web/web_request_component.h"
#include "framework/web/web_request_events.h"
#include "game/game.h"

namespace Ruvo {
namespace fw = ruvo::framework;
using fw::Log;

namespace {

std::uintmax_t FileSize(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// The end of the last whole line: the offset just past the last '\n' (0 when there is none).
// Read backwards in blocks, since the file of a service without endpoint only grows.
std::uintmax_t WholeLinesEnd(const std::filesystem::path& path, std::uintmax_t size) {
  std::ifstream in(path, std::ios::binary);
  constexpr std::uintmax_t kBlock = 4096;
  std::string block;
  for (std::uintmax_t end = size; end > 0;) {
    const std::uintmax_t begin = end > kBlock ? end - kBlock : 0;
    block.resize(static_cast<std::size_t>(end - begin));
    in.seekg(static_cast<std::streamoff>(begin));
    if (!in.read(block.data(), static_cast<std::streamsize>(block.size()))) return size;
    const auto newline = block.rfind('\n');
    if (newline != std::string::npos) return begin + newline + 1;
    end = begin;
  }
  return 0;
}

bool AtLineStart(const std::filesystem::path& path, std::uintmax_t offset) {
  if (offset == 0) return true;
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset - 1));
  char c = 0;
  return static_cast<bool>(in.get(c)) && c == '\n';
}

}  // namespace

EventOutbox::EventOutbox(std::filesystem::path path, std::string endpoint)
    : path_(std::move(path)), endpoint_(std::move(endpoint)) {
  onSuccess_ = fw::EventHandler([this](const fw::EventSender&, const fw::GameEventArgs& e) {
    OnSuccess(static_cast<const fw::WebRequestSuccessEventArgs&>(e).SerialId());
  });
  onFailure_ = fw::EventHandler([this](const fw::EventSender&, const fw::GameEventArgs& e) {
    const auto& f = static_cast<const fw::WebRequestFailureEventArgs&>(e);
    OnFailure(f.SerialId(), f.ErrorMessage());
  });
}

EventOutbox::~EventOutbox() { Unsubscribe(); }

std::filesystem::path EventOutbox::CursorPath() const {
  auto p = path_;
  p += ".cursor";
  return p;
}

void EventOutbox::Open() {
  if (opened_) return;
  opened_ = true;
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  // A line cut short by a kill was never whole: drop it so the next line starts clean.
  const auto size = FileSize(path_);
  if (size > 0) {
    const auto whole = WholeLinesEnd(path_, size);
    if (whole != size) {
      std::filesystem::resize_file(path_, whole, ec);
      Log::Warning("Dropped an unfinished event line at the end of '{0}'.",
                   path_.filename().string());
    }
  }
  cursor_ = 0;
  std::ifstream cursorIn(CursorPath());
  std::uintmax_t stored = 0;
  // A cursor that is not at the start of a line was not written by us: starting over posts
  // some events twice, which is better than posting a broken line or losing events.
  if (cursorIn >> stored && stored <= FileSize(path_) && AtLineStart(path_, stored)) {
    cursor_ = stored;
  }
}

void EventOutbox::Append(const nlohmann::json& event) {
  Open();
  // Text that is not UTF-8 is written with replacement characters rather than lost.
  const std::string line =
      event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  out.flush();
  if (!out) Log::Error("Could not write an event to '{0}'.", path_.filename().string());
}

std::uintmax_t EventOutbox::PendingBytes() {
  Open();
  const auto size = FileSize(path_);
  return size > cursor_ ? size - cursor_ : 0;
}

void EventOutbox::Tick(float seconds) {
  if (endpoint_.empty()) return;
  Subscribe();
  if (inFlight_) return;
  if (retryWait_ > 0.0f) {
    retryWait_ -= seconds;
    if (retryWait_ > 0.0f) return;
  }
  if (PendingBytes() > 0) Post();
}

void EventOutbox::Post() {
  auto* web = Game::WebRequest();
  if (web == nullptr || !subscribed_) return;
  std::ifstream in(path_, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(cursor_));
  std::string batch(kMaxBatchBytes, '\0');
  in.read(batch.data(), static_cast<std::streamsize>(batch.size()));
  batch.resize(static_cast<std::size_t>(in.gcount()));
  // Whole lines only; a single line longer than the batch goes alone.
  auto end = batch.rfind('\n');
  if (end == std::string::npos) {
    std::ifstream whole(path_, std::ios::binary);
    whole.seekg(static_cast<std::streamoff>(cursor_));
    std::string line;
    if (!std::getline(whole, line)) return;
    batch = line + "\n";
    end = line.size();
  }
  batch.resize(end + 1);
  try {
    const auto serial = web->AddWebRequest(endpoint_, batch, "application/x-ndjson");
    inFlight_ = Batch{serial, batch.size()};
  } catch (const std::exception& e) {
    Log::Error("Events of '{0}' cannot be posted: {1}", path_.filename().string(), e.what());
    retryWait_ = kRetrySeconds;
  }
}

void EventOutbox::OnSuccess(std::int32_t serial) {
  if (!inFlight_ || inFlight_->serial != serial) return;
  cursor_ += inFlight_->bytes;
  inFlight_.reset();
  if (cursor_ >= FileSize(path_)) {
    // Everything is delivered: empty the file before the cursor, so a kill in between leaves a
    // cursor past the end, which reads as 0.
    std::error_code ec;
    std::filesystem::resize_file(path_, 0, ec);
    if (!ec) cursor_ = 0;
  }
  SaveCursor(cursor_);
}

void EventOutbox::OnFailure(std::int32_t serial, const std::string& error) {
  if (!inFlight_ || inFlight_->serial != serial) return;
  inFlight_.reset();
  retryWait_ = kRetrySeconds;
  Log::Warning("Posting the events of '{0}' failed ({1}); they are kept for a later try.",
               path_.filename().string(), error);
}

void EventOutbox::SaveCursor(std::uintmax_t cursor) {
  auto temp = CursorPath();
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << cursor;
    out.flush();
    if (!out) {
      Log::Error("Could not write the cursor of '{0}'.", path_.filename().string());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, CursorPath(), ec);
  if (ec) Log::Error("Could not write the cursor of '{0}'.", path_.filename().string());
}

void EventOutbox::Subscribe() {
  if (subscribed_) return;
  auto* events = Game::Event();
  if (events == nullptr || Game::WebRequest() == nullptr) return;
  events->Subscribe(fw::WebRequestSuccessEventArgs::EventId(), onSuccess_);
  events->Subscribe(fw::WebRequestFailureEventArgs::EventId(), onFailure_);
  subscribed_ = true;
}

void EventOutbox::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  if (auto* events = Game::Event()) {
    try {
      events->Unsubscribe(fw::WebRequestSuccessEventArgs::EventId(), onSuccess_);
      events->Unsubscribe(fw::WebRequestFailureEventArgs::EventId(), onFailure_);
    } catch (const std::exception& e) {
      Log::Warning("Event outbox: {0}", e.what());
    }
  }
}

}  // namespace Ruvo
