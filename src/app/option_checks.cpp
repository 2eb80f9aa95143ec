/*
 * Builds CLI11 validators that judge an option's raw text before conversion. Each returns an empty
 * string to accept the value, or the message to show.
 */
#include "app/option_checks.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace ruvo::app {

// The lambda holds its own copy of `range`, since the validator outlives this call.
CLI::Validator FrameCount() {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  const std::string range = "must be a whole number from 1 to " + std::to_string(kMax);
  return CLI::Validator(
      [range](std::string& text) -> std::string {
        // Digits only: from_chars alone would take a leading '-' and stop at a '.' or 'e'.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
          return range + ", not '" + text + "'";
        }
        long long value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Digits alone can still overflow: 9223372036854775808 is one above the maximum and ends
        // here.
        if (ec == std::errc::result_out_of_range) return range + "; " + text + " is too large";
        // "0" passes the digit test and parses, so the lower bound is enforced here.
        if (ec != std::errc() || end != text.data() + text.size() || value < 1) {
          return range + ", not '" + text + "'";
        }
        return {};
      },
      "1.." + std::to_string(kMax), "FRAMES");
}

CLI::Validator NonEmptyPath() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "must name a folder; leave the option out for its default";
        return {};
      },
      "", "NON_EMPTY");
}

}  // namespace ruvo::app
