#pragma once
// Start-up text assets (build information, dictionary) read through the resource manager.
#include <optional>
#include <string>
#include <string_view>

namespace Ruvo::detail {

/// What reading a text asset gave.
struct TextAssetRead {
  std::optional<std::string> text;  // without a UTF-8 byte-order mark; none when not read
  bool missing = false;             // no name, no resource manager or no such asset
  std::string reason;               // why there is no text, naming the asset
};

/// Reads asset `name`. A file that exists but cannot be used (unreadable, over the size cap)
/// is not `missing`; its text is none and `reason` says why.
TextAssetRead ReadTextAsset(std::string_view name);

}  // namespace Ruvo::detail
