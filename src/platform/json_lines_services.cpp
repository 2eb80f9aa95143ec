/*
 * Turns each tracked event into a JSON object stamped with the current time and appends it to the
 * service's own outbox, which stores and posts it. Events tracked before Initialize cause a
 * warning but are still recorded.
 */
#include "platform/json_lines_services.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "framework/log/log.h"

namespace Ruvo {
namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// config_ has to be stored before Write, which takes the app token, environment and log level from
// it. Each further call records another session.
void JsonLinesAttributionService::Initialize(const AttributionConfig& config) {
  config_ = config;
  initialized_ = true;
  Write("session");
}

void JsonLinesAttributionService::TrackEvent(const std::string& eventToken) {
  if (!initialized_) {
    ruvo::framework::Log::Warning("Attribution event tracked before the service started.");
  }
  // Before Initialize this line carries whatever app token and environment config_ was constructed
  // with.
  Write(eventToken);
}

void JsonLinesAttributionService::Write(const std::string& event) {
  outbox_.Append({{"time", NowMs()},
                  {"service", "attribution"},
                  {"event", event},
                  {"app", config_.appToken},
                  {"environment", config_.sandbox ? "sandbox" : "production"}});
  // Tokens are the operator's identifiers: the log says only that something was tracked.
  const auto level = config_.logLevel;
  if (level == AttributionLogLevel::Verbose || level == AttributionLogLevel::Debug) {
    ruvo::framework::Log::Debug("Attribution: {0} recorded.",
                                event == "session" ? "a session" : "an event");
  }
}

void JsonLinesAnalyticsService::NewDesignEvent(const std::string& eventId) {
  if (!initialized_) {
    ruvo::framework::Log::Warning("Analytics event '{0}' sent before the service started.",
                                  eventId);
  }
  outbox_.Append(
      {{"time", NowMs()}, {"service", "analytics"}, {"type", "design"}, {"event", eventId}});
}

}  // namespace Ruvo
