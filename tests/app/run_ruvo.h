#pragma once
// Runs the built ruvo executable with arguments and collects its exit code and output, so
// tests see the command line exactly as a user does.
#include <string>
#include <vector>

namespace ruvo::testing {

struct RuvoResult {
  int exitCode = -1;   // -1 when it did not exit normally
  std::string output;  // standard output and error, interleaved
};

/// Runs ruvo (the binary of this build) with `args`, at most `timeoutSeconds` long.
RuvoResult RunRuvo(const std::vector<std::string>& args, int timeoutSeconds = 60);

}  // namespace ruvo::testing
