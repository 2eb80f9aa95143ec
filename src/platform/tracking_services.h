#pragma once
// The install-attribution and game-analytics services as SDKHelper uses them. Both are called
// on the main thread; Tick (once a frame, unscaled seconds) lets an implementation post what it
// keeps.
#include <string>

namespace Ruvo {

/// How much the attribution service writes to the log.
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

struct AttributionConfig {
  std::string appToken;
  bool sandbox = false;  // production environment unless set
  AttributionLogLevel logLevel = AttributionLogLevel::Info;
  bool allowSuppressLogLevel = false;
};

class AttributionService {
 public:
  virtual ~AttributionService() = default;
  /// Starts the service for the app of `config`.
  virtual void Initialize(const AttributionConfig& config) = 0;
  /// Tracks the event with this event token.
  virtual void TrackEvent(const std::string& eventToken) = 0;
  /// Lets the service post what it keeps.
  virtual void Tick(float /*seconds*/) {}
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  /// Starts the service.
  virtual void Initialize() = 0;
  /// Sends the custom (design) event `eventId`.
  virtual void NewDesignEvent(const std::string& eventId) = 0;
  /// Lets the service post what it keeps.
  virtual void Tick(float /*seconds*/) {}
};

}  // namespace Ruvo
