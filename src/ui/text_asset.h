#pragma once
// Start-up text assets (build information, dictionary) read through the resource manager.
#include <optional>
#include <string>
#include <string_view>

namespace Ruvo::detail {

/// The text of asset `name` without a UTF-8 byte-order mark; none (with the reason logged at
/// debug level) when the name is empty, there is no resource manager or the read fails.
std::optional<std::string> ReadTextAsset(std::string_view name);

}  // namespace Ruvo::detail
