#pragma once
// Checks of command-line values that CLI11's own validators get wrong for this tool: they
// report ranges as raw doubles and accept integers the option cannot hold.
#include <CLI/CLI.hpp>

namespace ruvo::app {

/// A whole number of frames from 1 to the largest the run counts; refuses signs, fractions,
/// exponents and values that do not fit, saying the range in words.
CLI::Validator FrameCount();

/// Refuses an empty value, which would otherwise silently mean the option's default.
CLI::Validator NonEmptyPath();

}  // namespace ruvo::app
