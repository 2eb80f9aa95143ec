#pragma once
// Custom numeric patterns for integers, as the invariant culture reads them: "#" and "0"
// digit placeholders, "." decimal point, "," grouping by three (or, right before the decimal
// point, scaling by 1000), "%" and "‰" scaling, quoted and escaped literals, and up to three
// ";" sections (positive; negative; zero). Any other character is copied as it stands.
#include <cstdint>
#include <string>
#include <string_view>

namespace Ruvo::NumberFormat {

/// `value` written with the custom pattern `format` (UTF-8). Exponent notation ("E0", "e+0")
/// raises NotSupportedError.
std::string FormatInteger(std::int64_t value, std::string_view format);

}  // namespace Ruvo::NumberFormat
