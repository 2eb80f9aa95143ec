// Time helpers of Tools. Dates carry no time zone; arithmetic is in 100-ns ticks and every
// result is kept inside the DateTime range, so no step can overflow.
#include <cmath>

#include "core/tools.h"

namespace Ruvo {
namespace {

constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;
// 0001-01-01 00:00:00 and 9999-12-31 23:59:59.9999999, counted from 1970-01-01.
constexpr std::int64_t kMinTicks = -621'355'968'000'000'000;
constexpr std::int64_t kMaxTicks = 2'534'023'007'999'999'999;
// Milliseconds a date can move at most (10000 years of days).
constexpr double kMaxMillis = 315'537'897'600'000.0;

std::int64_t Ticks(DateTime date) { return date.time_since_epoch().count(); }

DateTime FromTicks(std::int64_t ticks) { return DateTime(DateTimeTicks(ticks)); }

// base + amount * unit, or ArgumentOutOfRangeError when that leaves the DateTime range.
std::int64_t AddChecked(std::int64_t base, std::int64_t amount, std::int64_t unit,
                        const char* what) {
  const __int128 sum = static_cast<__int128>(base) + static_cast<__int128>(amount) * unit;
  if (sum < kMinTicks || sum > kMaxTicks) {
    throw ruvo::ArgumentOutOfRangeError(std::string(what) +
                                        ": the date lies outside 0001-01-01 to 9999-12-31");
  }
  return static_cast<std::int64_t>(sum);
}

// now - origin in ticks; the origin must be a valid date so the difference cannot overflow.
std::int64_t Elapsed(DateTime origin, const char* what) {
  const std::int64_t o = Ticks(origin);
  if (o < kMinTicks || o > kMaxTicks) {
    throw ruvo::ArgumentOutOfRangeError(std::string(what) +
                                        ": the origin lies outside 0001-01-01 to 9999-12-31");
  }
  return Ticks(Tools::UtcNow()) - o;
}

}  // namespace

DateTime Tools::UtcNow() {
  return std::chrono::floor<DateTimeTicks>(std::chrono::system_clock::now());
}

int Tools::GetUtcDay() { return static_cast<int>(Ticks(UtcNow()) / kTicksPerDay); }

int Tools::GetDeltaMinutes(DateTime origin) {
  return static_cast<int>(Elapsed(origin, "GetDeltaMinutes") / kTicksPerMinute % 60);
}

int Tools::GetDeltaHours(DateTime origin) {
  return static_cast<int>(Elapsed(origin, "GetDeltaHours") / kTicksPerHour % 24);
}

int Tools::GetDeltaDay(DateTime origin) {
  return static_cast<int>(Elapsed(origin, "GetDeltaDay") / kTicksPerDay);
}

DateTime Tools::GetDateTimeByUtcMilliseconds(std::int64_t ms, int zone) {
  const std::int64_t at = AddChecked(0, ms, kTicksPerMillisecond, "GetDateTimeByUtcMilliseconds");
  return FromTicks(AddChecked(at, zone, kTicksPerHour, "GetDateTimeByUtcMilliseconds"));
}

DateTime Tools::GetDateTimeByUtcSeconds(double seconds, int zone) {
  if (!std::isfinite(seconds)) {
    throw ruvo::ArgumentOutOfRangeError("GetDateTimeByUtcSeconds: the seconds are not a number");
  }
  // Rounded half away from zero to the millisecond.
  const double millis = seconds * 1000.0 + (seconds >= 0 ? 0.5 : -0.5);
  if (millis <= -kMaxMillis || millis >= kMaxMillis) {
    throw ruvo::ArgumentOutOfRangeError(
        "GetDateTimeByUtcSeconds: the date lies outside 0001-01-01 to 9999-12-31");
  }
  const std::int64_t at = AddChecked(0, static_cast<std::int64_t>(millis), kTicksPerMillisecond,
                                     "GetDateTimeByUtcSeconds");
  return FromTicks(AddChecked(at, zone, kTicksPerHour, "GetDateTimeByUtcSeconds"));
}

double Tools::GetUtcMilliseconds() { return GetUtcMilliseconds(UtcNow()); }

double Tools::GetUtcMilliseconds(DateTime date) {
  return static_cast<double>(Ticks(date)) / kTicksPerMillisecond;
}

double Tools::GetUtcSeconds() { return GetUtcSeconds(UtcNow()); }

double Tools::GetUtcSeconds(DateTime date) {
  return static_cast<double>(Ticks(date)) / kTicksPerSecond;
}

}  // namespace Ruvo
