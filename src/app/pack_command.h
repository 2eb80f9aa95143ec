#pragma once
// `ruvo pack`: turns a folder of script sources into the packaged form the loader reads.
#include <filesystem>
#include <string>

namespace ruvo::app {

struct PackOptions {
  std::filesystem::path source;  // folder of .lua sources (module paths below it)
  std::filesystem::path output;  // packaged folder; receives Lua/<module path>.dat
  bool plain = false;            // copy sources unciphered (still named .dat)
};

/// Writes every .lua file under `source` as `output`/Lua/<relative path>.dat, enciphered with the
/// build's cipher password unless `plain`; returns the number of files written. Files whose
/// content is unchanged are not rewritten, so incremental builds stay quiet.
///
/// A symbolic link is packed under its own place in the source tree, with the content of what
/// it leads to, and linked folders are walked the same way. A link that leads outside the
/// source tree, a broken link to a .lua file and a folder linked into itself are refused, as
/// are an empty source or output; every failure is an Error naming the file.
int PackScripts(const PackOptions& options);

}  // namespace ruvo::app
