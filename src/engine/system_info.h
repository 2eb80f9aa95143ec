#pragma once
// Facts about the device and its screen. Detect() reads what this machine offers; every field
// is plain data so tests and the runner may override it. The unique identifier is derived
// from the machine id by a one-way hash salted with the application identifier, so the raw
// machine id (which is meant to stay private) never leaves the process.
#include <cstdint>
#include <string>
#include <string_view>

namespace ruvo::engine {

enum class ScreenOrientation {
  Unknown,
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
  AutoRotation,
};

/// The enumerator's name ("LandscapeLeft").
std::string_view ScreenOrientationName(ScreenOrientation orientation);

struct SystemInfo {
  std::string device_unique_identifier;  // 40 hex digits, or "n/a"
  std::string device_model;
  std::string device_name;
  std::string processor_type;
  int processor_count = 1;
  int system_memory_size_mb = 0;
  std::string operating_system;
  std::string graphics_device_name = "Null Device";  // headless: nothing draws

  /// Reads the facts of this machine; `appIdentifier` salts the unique identifier.
  static SystemInfo Detect(std::string_view appIdentifier);
};

struct ScreenInfo {
  int width = 1920;
  int height = 1080;
  float dpi = 96.0f;
  int refresh_rate = 60;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
};

/// SHA-256 of `data` as 64 lower-case hex digits (for derived identifiers, not for secrets).
std::string Sha256Hex(std::string_view data);

}  // namespace ruvo::engine
