/*
 * Runs an in-process HTTP server on a loopback port that serves stored bodies over GET, records
 * what clients ask for, and can spoil a reply in a chosen way. Tests fill the path-keyed maps from
 * their own thread while the handlers read them on the server's threads, so both sides go through
 * `mutex_`. A GET is logged first, then matched to a file, then given any pending fault, and only
 * after that served normally. POST bodies are logged as well and answered with a canned JSON
 * reply, or 404 when none is set.
 */
#include "update_test_server.h"

#include <httplib.h>

#include <chrono>
#include <memory>

namespace ruvo::testing {
namespace {

constexpr const char* kBinary = "application/octet-stream";

}  // namespace

UpdateTestServer::UpdateTestServer() : server_(std::make_unique<httplib::Server>()) {
  // One request per connection, so a reply broken off midway can't affect a later request on the
  // same socket.
  server_->set_keep_alive_max_count(1);
  server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    File file;
    bool found = false;
    ServeFault fault = ServeFault::None;
    {
      std::lock_guard lock(mutex_);
      // Logged before the lookup, so requests that end in 404 count too; an empty string marks a
      // request without a Range header.
      ranges_[req.path].push_back(req.has_header("Range") ? req.get_header_value("Range") : "");
      const auto it = files_.find(req.path);
      if (it != files_.end()) {
        file = it->second;
        found = true;
      }
    }
    // TakeFault locks `mutex_` itself, so this call must stay outside the scope above. A counted
    // fault is used up even when the path has no file.
    fault = TakeFault(req.path);
    if (!found || fault == ServeFault::NotFound) {
      res.status = 404;
      res.set_content("<html><body>Not Found</body></html>", "text/html");
      return;
    }
    res.set_header("ETag", file.etag);
    switch (fault) {
      case ServeFault::ServerError:
        res.status = 500;
        res.set_content("<html><body>Internal Server Error</body></html>", "text/html");
        return;
      case ServeFault::HtmlPage:
        res.status = 200;
        // Chunked, so no Range slices the page.
        res.set_chunked_content_provider("text/html", [](std::size_t offset, httplib::DataSink& sink) {
          static const std::string page = "<html><body>Service unavailable</body></html>";
          if (offset == 0) sink.write(page.data(), page.size());
          sink.done();
          return true;
        });
        return;
      case ServeFault::Truncated: {
        // Half rounds down: a 5-byte body sends 2 bytes. The chunked reply ends normally and
        // carries no length, so the client can't notice the loss from the transfer itself.
        const std::string body = file.body.substr(0, file.body.size() / 2);
        res.set_chunked_content_provider(kBinary, [body](std::size_t offset, httplib::DataSink& sink) {
          if (offset == 0 && !body.empty()) sink.write(body.data(), body.size());
          sink.done();
          return true;
        });
        return;
      }
      case ServeFault::Longer:
      case ServeFault::IgnoreRange: {
        const std::string body =
            fault == ServeFault::Longer ? file.body + std::string(4096, 'x') : file.body;
        res.status = 200;
        res.set_chunked_content_provider(kBinary, [body](std::size_t offset, httplib::DataSink& sink) {
          if (offset == 0 && !body.empty()) sink.write(body.data(), body.size());
          sink.done();
          return true;
        });
        return;
      }
      case ServeFault::ResetMidFile:
      case ServeFault::Stall: {
        const std::string body = file.body;
        // The full size is declared up front, so stopping at half is a visibly broken transfer,
        // unlike Truncated.
        res.set_content_provider(
            body.size(), kBinary,
            [this, body, fault](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
              const std::size_t half = body.size() / 2;
              if (offset < half) {
                // Called repeatedly with a rising offset. For 10 bytes, half is 5: offset 0 with
                // length 10 sends 5, and the next call at offset 5 reaches the fault. A Range
                // starting at 7 gets no bytes at all.
                const std::size_t n = std::min(length, half - offset);
                sink.write(body.data() + offset, n);
                return true;
              }
              if (fault == ServeFault::ResetMidFile) return false;  // drops the connection
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
              // Sleeps in short steps so the destructor can end a stall early through `stopping_`.
              while (!stopping_ && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              return false;
            });
        return;
      }
      case ServeFault::None:
      case ServeFault::NotFound:
        break;
    }
    if (req.has_header("If-Range") && req.get_header_value("If-Range") != file.etag) {
      // Another version of the file: the whole of it, never a slice.
      res.status = 200;
      const std::string body = file.body;
      res.set_chunked_content_provider(kBinary, [body](std::size_t offset, httplib::DataSink& sink) {
        if (offset == 0 && !body.empty()) sink.write(body.data(), body.size());
        sink.done();
        return true;
      });
      return;
    }
    res.set_content(file.body, kBinary);  // the server slices a Range itself
  });
  server_->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    // Stored before the reply is looked up, so Posts also shows bodies that were answered with
    // 404.
    posts_[req.path].push_back(req.body);
    const auto it = replies_.find(req.path);
    if (it == replies_.end()) {
      res.status = 404;
      return;
    }
    res.status = it->second.status;
    res.set_content(it->second.body, "application/json");
  });
  // Binding before the thread starts means `port_` is set by the time Address is used.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

UpdateTestServer::~UpdateTestServer() {
  // Must come before stop and join: a handler still in a stall would otherwise hold up the join
  // until its 5 seconds ran out.
  stopping_ = true;
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string UpdateTestServer::Address() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void UpdateTestServer::Put(const std::string& path, std::string body) {
  std::lock_guard lock(mutex_);
  // Each Put takes a new tag, such as "t7" and then "t8", even for an identical body. A resume
  // sending the old tag in If-Range therefore gets the whole new file.
  files_[path] = File{std::move(body), "\"t" + std::to_string(nextTag_++) + "\""};
}

void UpdateTestServer::Remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

// A positive `times` spoils that many requests, 0 none, and a negative value every one until
// replaced.
void UpdateTestServer::SetFault(const std::string& path, ServeFault fault, int times) {
  std::lock_guard lock(mutex_);
  faults_[path] = Fault{fault, times};
}

void UpdateTestServer::SetPostReply(const std::string& path, std::string body, int status) {
  std::lock_guard lock(mutex_);
  replies_[path] = Reply{std::move(body), status};
}

std::vector<std::string> UpdateTestServer::Posts(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = posts_.find(path);
  return it == posts_.end() ? std::vector<std::string>{} : it->second;
}

int UpdateTestServer::Requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = ranges_.find(path);
  return it == ranges_.end() ? 0 : static_cast<int>(it->second.size());
}

std::vector<std::string> UpdateTestServer::Ranges(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = ranges_.find(path);
  return it == ranges_.end() ? std::vector<std::string>{} : it->second;
}

// With `times` at 2, two calls return the fault and leave 0, after which None is returned.
// Negative counts are never decremented, so they don't run out.
ServeFault UpdateTestServer::TakeFault(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = faults_.find(path);
  if (it == faults_.end() || it->second.times == 0) return ServeFault::None;
  if (it->second.times > 0) --it->second.times;
  return it->second.fault;
}

}  // namespace ruvo::testing
