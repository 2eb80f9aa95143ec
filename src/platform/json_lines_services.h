#pragma once
// The attribution and analytics services of this host: each event becomes one JSON line in an
// outbox file in the persistent folder, posted in batches to the service's endpoint when one is
// configured (see EventOutbox). Lines carry "time" (milliseconds since 1970-01-01 UTC, by the
// wall clock: when the event happened, not game time) and:
//   attribution: {"service":"attribution","event":"session"|<event token>,"app":<app token>,
//                 "environment":"production"|"sandbox"}
//   analytics:   {"service":"analytics","type":"design","event":<event id>}
#include <filesystem>
#include <string>

#include "platform/event_outbox.h"
#include "platform/tracking_services.h"

namespace Ruvo {

class JsonLinesAttributionService final : public AttributionService {
 public:
  JsonLinesAttributionService(std::filesystem::path path, std::string endpoint)
      : outbox_(std::move(path), std::move(endpoint)) {}
  /// Records a session of the app (the attribution service counts sessions from it).
  void Initialize(const AttributionConfig& config) override;
  void TrackEvent(const std::string& eventToken) override;
  void Tick(float seconds) override { outbox_.Tick(seconds); }
  EventOutbox& Outbox() { return outbox_; }

 private:
  void Write(const std::string& event);
  AttributionConfig config_;
  bool initialized_ = false;
  EventOutbox outbox_;
};

class JsonLinesAnalyticsService final : public AnalyticsService {
 public:
  JsonLinesAnalyticsService(std::filesystem::path path, std::string endpoint)
      : outbox_(std::move(path), std::move(endpoint)) {}
  void Initialize() override { initialized_ = true; }
  void NewDesignEvent(const std::string& eventId) override;
  void Tick(float seconds) override { outbox_.Tick(seconds); }
  EventOutbox& Outbox() { return outbox_; }

 private:
  bool initialized_ = false;
  EventOutbox outbox_;
};

}  // namespace Ruvo
