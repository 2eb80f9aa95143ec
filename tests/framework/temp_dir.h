#pragma once
// The framework tests' name for the shared temporary folder.
#include "support/temp_folder.h"

namespace ruvo::framework::testing {
using TempDir = ruvo::testing::TempFolder;
}  // namespace ruvo::framework::testing
