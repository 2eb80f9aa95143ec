#pragma once
// `ruvo serve`: a development version service and update server on loopback, for trying a hot
// update on one machine. It answers a form post to /version/<anything> with the reply of the
// update set that `ruvo pack --update` wrote (version_reply.json), naming itself as the update
// server, and serves the set's files below /res/: the last path segments of a request name the
// file, whatever product, resource version and platform folders come before them (so a device
// of any version fetches the one set). Ranges are honoured, with If-Range against a strong ETag
// of the file's content. The set is read anew for every request, so packing again is enough.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ruvo::app {

struct ServeOptions {
  std::filesystem::path updateSet;  // what `ruvo pack --update` wrote
  int port = 8090;                  // 0: any free port
  std::string latestGameVersion;    // for the reply's LatestGameVersion; may be empty
  bool forceGameUpdate = false;
  std::optional<std::chrono::seconds> duration;  // stop after this long (tests); none: never
};

/// Serves until `stop` turns true or the duration ends; `ready` is called with the port once
/// it listens. The address is always 127.0.0.1. A port that can not be bound or a folder
/// without version_reply.json is an Error.
void ServeUpdateSet(const ServeOptions& options, const std::atomic<bool>& stop,
                    const std::function<void(int port)>& ready = {});

}  // namespace ruvo::app
