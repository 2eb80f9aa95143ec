#pragma once
// A static file server on 127.0.0.1 (an ephemeral port) for resource update tests, with the
// misbehaviours a real network shows, chosen per path. It honours Range (with If-Range against
// the file's ETag) unless told to ignore it. Every misbehaviour that waits is bounded, and the
// destructor stops the server and joins its thread.
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace ruvo::testing {

enum class ServeFault {
  None,
  NotFound,      // 404
  ServerError,   // 500
  HtmlPage,      // 200 with an HTML error page
  Truncated,     // a shorter body, correctly framed
  Longer,        // the body and more bytes after it
  ResetMidFile,  // Content-Length of the whole file, half of it, then the connection drops
  Stall,         // half of the file, then nothing for up to five seconds
  IgnoreRange,   // the whole file with 200, whatever Range asks
};

class UpdateTestServer {
 public:
  UpdateTestServer();
  ~UpdateTestServer();
  UpdateTestServer(const UpdateTestServer&) = delete;
  UpdateTestServer& operator=(const UpdateTestServer&) = delete;

  /// "http://127.0.0.1:<port>".
  std::string Address() const;
  /// Serves `body` at `path` ("/res/a.txt") with a fresh ETag.
  void Put(const std::string& path, std::string body);
  /// Removes what is served at `path`.
  void Remove(const std::string& path);
  /// Applies `fault` to the next `times` requests of `path` (-1: all of them).
  void SetFault(const std::string& path, ServeFault fault, int times = -1);
  /// Answers a POST to `path` with `body` (status 200, JSON) or the status `status`.
  void SetPostReply(const std::string& path, std::string body, int status = 200);
  /// The form bodies posted to `path`.
  std::vector<std::string> Posts(const std::string& path) const;
  /// How many GET requests `path` had.
  int Requests(const std::string& path) const;
  /// The Range headers of the GET requests of `path` ("" for none).
  std::vector<std::string> Ranges(const std::string& path) const;

 private:
  struct File {
    std::string body;
    std::string etag;
  };
  struct Fault {
    ServeFault fault = ServeFault::None;
    int times = 0;
  };
  struct Reply {
    std::string body;
    int status = 200;
  };

  ServeFault TakeFault(const std::string& path);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, File> files_;
  std::map<std::string, Fault> faults_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, std::vector<std::string>> posts_;
  std::map<std::string, std::vector<std::string>> ranges_;
  int nextTag_ = 1;
};

}  // namespace ruvo::testing
