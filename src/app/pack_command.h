#pragma once
// `ruvo pack`: turns a folder of script sources into the packaged form the loader reads.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/resource/update/version_list.h"

namespace ruvo::app {

struct PackOptions {
  std::filesystem::path source;  // folder of .lua sources (module paths below it)
  std::filesystem::path output;  // packaged folder; receives Lua/<module path>.dat
  bool plain = false;            // copy sources unciphered (still named .dat)
  std::optional<std::int32_t> updateVersion = std::nullopt;  // also make `output` an update set of this version
  std::filesystem::path keyFile = {};  // private signing key of the update set (hex, '#' comments)
};

/// What an update set's version service must answer.
struct UpdateSetReply {
  std::int32_t internalResourceVersion = 0;
  framework::VersionListPin pin;
  int resources = 0;
};

/// Names of the update set's own files at its root; they are not resources.
inline constexpr const char* kVersionListFile = "version_list.z";
inline constexpr const char* kVersionReplyFile = "version_reply.json";

/// Writes every .lua file under `source` as `output`/Lua/<relative path>.dat, enciphered with the
/// build's cipher password unless `plain`; returns the number of files written. Files whose
/// content is unchanged are not rewritten, so incremental builds stay quiet.
///
/// A symbolic link is packed under its own place in the source tree, with the content of what
/// it leads to, and linked folders are walked the same way. A link that leads outside the
/// source tree, a broken link to a .lua file and a folder linked into itself are refused, as
/// are an empty source or output; every failure is an Error naming the file.
int PackScripts(const PackOptions& options);

/// Makes `options.output` an update set: every regular file below it (but its own two) goes
/// into a version list of `options.updateVersion` with its length and SHA-256, signed with the
/// key in `options.keyFile`, written compressed as version_list.z; the reply values go to
/// version_reply.json and are returned. A name that could not be a resource, a link, a file
/// too large or a missing key is an Error naming it.
UpdateSetReply PackUpdateSet(const PackOptions& options);

/// Reads a private key file: the first line that is neither empty nor a '#' comment.
std::string ReadUpdateKeyFile(const std::filesystem::path& path);

}  // namespace ruvo::app
