/*
 * Answers version requests and file downloads for one update set over loopback HTTP. Both handlers
 * run on httplib's threads and read the set from disk for each request, while the calling thread
 * waits for the stop flag or the deadline. The handlers capture locals by reference, so the port
 * is bound before listening starts and the listener is joined before the function returns.
 */
#include "app/serve_command.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "app/pack_command.h"
#include "common/errors.h"
#include "framework/log/log.h"
#include "framework/resource/update/update_files.h"
#include "framework/resource/update/version_list.h"

namespace ruvo::app {
namespace fs = std::filesystem;
using framework::Log;

namespace {

constexpr std::int64_t kMaxReplyBytes = 1 << 20;
// 512 << 20 is 536870912 bytes. A served file is held in memory whole, so this limit is passed to
// the read.
constexpr std::int64_t kMaxServedBytes = std::int64_t{512} << 20;

// The file a /res/ request names: the longest tail of its path that is a file of the set.
std::optional<fs::path> FileOf(const fs::path& set, const std::string& path) {
  // The route pattern guarantees the "/res/" prefix. For /res/P/7/Linux/ui/a.dat the loop tries
  // P/7/Linux/ui/a.dat, 7/Linux/ui/a.dat, Linux/ui/a.dat and then ui/a.dat, returning the first
  // that exists.
  std::string rest = path.substr(std::string("/res/").size());
  while (!rest.empty()) {
    // An empty result from CheckUpdateName means the name is acceptable. The version reply file is
    // held back here because only the /version/ route answers with it.
    if (framework::CheckUpdateName(rest).empty() && rest != kVersionReplyFile) {
      const fs::path file = set / rest;
      std::error_code ec;
      // is_regular_file follows links, so the second test is what refuses a name that is itself a
      // symbolic link.
      if (fs::is_regular_file(file, ec) && !fs::is_symlink(file, ec)) return file;
    }
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) break;
    rest = rest.substr(slash + 1);
  }
  return std::nullopt;
}

}  // namespace

void ServeUpdateSet(const ServeOptions& options, const std::atomic<bool>& stop,
                    const std::function<void(int port)>& ready) {
  if (!fs::is_regular_file(options.updateSet / kVersionReplyFile)) {
    throw ArgumentError("serve: " + (options.updateSet / kVersionReplyFile).string() +
                        " is missing; pack the set with --update first");
  }
  httplib::Server server;
  // Captured by reference and filled in after binding, so the version reply can name the real port
  // even when any free one was asked for.
  int port = 0;
  server.Post(R"(/version/.*)", [&](const httplib::Request&, httplib::Response& res) {
    const auto text = framework::ReadSmallFile(options.updateSet / kVersionReplyFile, kMaxReplyBytes);
    nlohmann::ordered_json reply;
    try {
      // Thrown only to reach the catch below, so an unreadable file and a malformed one give the
      // same 500 reply.
      if (!text) throw std::runtime_error("unreadable");
      const auto values = nlohmann::json::parse(*text);
      reply["ForceGameUpdate"] = options.forceGameUpdate;
      reply["LatestGameVersion"] = options.latestGameVersion;
      reply["GameUpdateUrl"] = "http://127.0.0.1:" + std::to_string(port) + "/res/";
      for (const char* key : {"InternalResourceVersion", "VersionListLength", "VersionListHashCode",
                              "VersionListZipLength", "VersionListZipHashCode"}) {
        // at() throws on a missing key, which turns an incomplete version file into a 500 instead
        // of a partial reply.
        reply[key] = values.at(key);
      }
    } catch (const std::exception&) {
      res.status = 500;
      res.set_content("the update set's version_reply.json can not be read", "text/plain");
      return;
    }
    res.set_content(reply.dump(), "application/json");
    Log::Info("serve: version reply for resource version {0}", reply["InternalResourceVersion"].dump());
  });
  server.Get(R"(/res/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    const auto file = FileOf(options.updateSet, req.path);
    const auto bytes = file ? framework::ReadSmallFile(*file, kMaxServedBytes) : std::nullopt;
    if (!bytes) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    // The tag is the first 32 hex digits of the content's SHA-256 in quotes, so it changes when
    // the file is packed with other content.
    const std::string etag = "\"" + framework::Sha256Hex(*bytes).substr(0, 32) + "\"";
    res.set_header("ETag", etag);
    if (req.has_header("If-Range") && req.get_header_value("If-Range") != etag) {
      // The client's bytes belong to another file: the whole of this one, never a slice.
      res.status = 200;
      res.set_chunked_content_provider("application/octet-stream",
                                       [body = *bytes](std::size_t offset, httplib::DataSink& sink) {
                                         // The provider owns a copy of the bytes because it runs
                                         // after this handler has returned. The first call writes
                                         // everything and ends the stream; an empty body only ends
                                         // it.
                                         if (offset == 0 && !body.empty()) sink.write(body.data(), body.size());
                                         sink.done();
                                         return true;
                                       });
      return;
    }
    res.set_content(*bytes, "application/octet-stream");  // httplib answers a Range itself
  });
  if (options.port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else {
    // A failed bind becomes -1, so the single check below covers both ways of binding.
    port = server.bind_to_port("127.0.0.1", options.port) ? options.port : -1;
  }
  if (port <= 0) throw IOError("serve: cannot listen on 127.0.0.1:" + std::to_string(options.port));
  std::thread listener([&] { server.listen_after_bind(); });
  if (ready) ready(port);
  // Without a duration the deadline is the clock's maximum, and only `stop` ends the loop.
  const auto until = options.duration ? std::chrono::steady_clock::now() + *options.duration
                                      : std::chrono::steady_clock::time_point::max();
  while (!stop.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // stop() makes listen_after_bind return; without it the join would wait forever.
  server.stop();
  listener.join();
}

}  // namespace ruvo::app
