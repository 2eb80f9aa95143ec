/*
 * Checks the time helpers of Tools in both directions: epoch milliseconds or seconds plus an hour
 * offset to a DateTime, and a DateTime back to epoch counts. Expected dates come from At, which
 * builds them with the std::chrono calendar, so the conversions are not compared with themselves.
 * The later tests read the real clock and therefore compare against brackets or padded spans
 * instead of exact values.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "common/errors.h"
#include "core/tools.h"

namespace Ruvo {
namespace {

using namespace std::chrono;

// A civil date-time as a DateTime.
DateTime At(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  // sys_days counts whole days from 1970-01-01, so the sum below is a span since the epoch, which
  // the cast turns into ticks.
  const sys_days day = year_month_day{year{y}, month{mo}, std::chrono::day{d}};
  return DateTime(duration_cast<DateTimeTicks>(day.time_since_epoch() + hours{h} + minutes{mi} +
                                               seconds{s} + milliseconds{ms}));
}

TEST(ToolsTime, DatesFromMillisecondsAndSeconds) {
  EXPECT_EQ(Tools::GetDateTimeByUtcMilliseconds(0, 0), At(1970, 1, 1));
  // Without the offset this is 2023-11-14 22:13:20.123; eight more hours cross midnight into the
  // 15th.
  EXPECT_EQ(Tools::GetDateTimeByUtcMilliseconds(1700000000123, 8),
            At(2023, 11, 15, 6 /* 22 h + 8 h */, 13, 20, 123));
  EXPECT_EQ(Tools::GetDateTimeByUtcMilliseconds(-1, 0), At(1969, 12, 31, 23, 59, 59, 999));
  EXPECT_EQ(Tools::GetDateTimeByUtcMilliseconds(0, -5), At(1969, 12, 31, 19));

  EXPECT_EQ(Tools::GetDateTimeByUtcSeconds(1.0, 0), At(1970, 1, 1, 0, 0, 1));
  // 1234.4 ms goes down to 1234 and 1234.6 ms up to 1235: seconds are rounded to the nearest
  // millisecond, not cut off.
  EXPECT_EQ(Tools::GetDateTimeByUtcSeconds(1.2344, 0), At(1970, 1, 1, 0, 0, 1, 234));
  EXPECT_EQ(Tools::GetDateTimeByUtcSeconds(1.2346, 0), At(1970, 1, 1, 0, 0, 1, 235));
  EXPECT_EQ(Tools::GetDateTimeByUtcSeconds(0.0005, 0), At(1970, 1, 1, 0, 0, 0, 1));  // half away
  EXPECT_EQ(Tools::GetDateTimeByUtcSeconds(-0.0005, 0), At(1969, 12, 31, 23, 59, 59, 999));
  EXPECT_EQ(Tools::GetDateTimeByUtcSeconds(86400.0, 1), At(1970, 1, 2, 1));
}

TEST(ToolsTime, DatesOutsideTheRangeAreRefused) {
  // 9999-12-31 23:59:59.999 is the last millisecond; 0001-01-01 the first.
  const std::int64_t last = 253402300799999;
  const std::int64_t first = -62135596800000;
  EXPECT_NO_THROW(Tools::GetDateTimeByUtcMilliseconds(last, 0));
  EXPECT_NO_THROW(Tools::GetDateTimeByUtcMilliseconds(first, 0));
  EXPECT_THROW(Tools::GetDateTimeByUtcMilliseconds(last + 1, 0), ruvo::ArgumentOutOfRangeError);
  // The limit applies to the shifted date: the last millisecond is accepted as it stands, but one
  // hour more would reach year 10000.
  EXPECT_THROW(Tools::GetDateTimeByUtcMilliseconds(last, 1), ruvo::ArgumentOutOfRangeError);
  EXPECT_THROW(Tools::GetDateTimeByUtcMilliseconds(first, -1), ruvo::ArgumentOutOfRangeError);
  EXPECT_THROW(Tools::GetDateTimeByUtcMilliseconds(INT64_MAX, 0), ruvo::ArgumentOutOfRangeError);
  // Adding these two extremes would overflow 64 bits, so the range error must come without relying
  // on a wrapped sum.
  EXPECT_THROW(Tools::GetDateTimeByUtcMilliseconds(INT64_MIN, INT32_MIN),
               ruvo::ArgumentOutOfRangeError);
  // NaN fails every ordered comparison, and the others fit no 64-bit integer, so they must be
  // refused before any cast.
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
    EXPECT_THROW(Tools::GetDateTimeByUtcSeconds(bad, 0), ruvo::ArgumentOutOfRangeError) << bad;
  }
}

TEST(ToolsTime, MillisecondsAndSecondsOfADate) {
  const DateTime date = At(2001, 9, 9, 1, 46, 40, 250);
  EXPECT_DOUBLE_EQ(Tools::GetUtcMilliseconds(date), 1000000000250.0);
  EXPECT_DOUBLE_EQ(Tools::GetUtcSeconds(date), 1000000000.25);
  EXPECT_DOUBLE_EQ(Tools::GetUtcSeconds(At(1970, 1, 1) + DateTimeTicks(1)), 1e-7);  // fraction kept
}

TEST(ToolsTime, NowAgreesWithTheSystemClock) {
  const double before = duration<double>(system_clock::now().time_since_epoch()).count();
  const double seconds = Tools::GetUtcSeconds();
  const double millis = Tools::GetUtcMilliseconds();
  const double after = duration<double>(system_clock::now().time_since_epoch()).count();
  EXPECT_GE(seconds, before - 1e-3);
  EXPECT_LE(seconds, after + 1e-3);
  EXPECT_GE(millis, before * 1000.0 - 1.0);
  EXPECT_LE(millis, after * 1000.0 + 1.0);
  const int day = Tools::GetUtcDay();
  EXPECT_TRUE(day == static_cast<int>(before / 86400) || day == static_cast<int>(after / 86400));
}

TEST(ToolsTime, DeltasArePartsNotTotals) {
  const DateTime now = Tools::UtcNow();
  // The extra 30 s keep each part stable however long the test takes to read the clock again.
  const DateTime origin = now - hours(2) - minutes(5) - seconds(30);
  EXPECT_EQ(Tools::GetDeltaMinutes(origin), 5);
  EXPECT_EQ(Tools::GetDeltaHours(origin), 2);
  EXPECT_EQ(Tools::GetDeltaDay(origin), 0);

  // 26 h carry one day and leave 2 h; 61 min carry one hour and leave 1 min.
  const DateTime longAgo = now - days(3) - hours(26) - minutes(61) - seconds(30);  // 4 d 3 h 1 m
  EXPECT_EQ(Tools::GetDeltaDay(longAgo), 4);
  EXPECT_EQ(Tools::GetDeltaHours(longAgo), 3);
  EXPECT_EQ(Tools::GetDeltaMinutes(longAgo), 1);

  // A future origin gives a negative span of about -1:10:30. Its parts are cut towards zero, hence
  // -10 and -1 and not the next lower numbers.
  const DateTime future = now + hours(1) + minutes(10) + seconds(30);
  EXPECT_EQ(Tools::GetDeltaMinutes(future), -10);
  EXPECT_EQ(Tools::GetDeltaHours(future), -1);

  EXPECT_THROW(Tools::GetDeltaDay(DateTime(DateTimeTicks(INT64_MIN))),
               ruvo::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace Ruvo
