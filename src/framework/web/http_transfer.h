#pragma once
// One blocking HTTP exchange on libcurl, run on a worker thread. Only http and https are
// spoken (redirects included); the exchange ends at its timeout, when the response passes the
// size cap, or when `abort` turns true. Messages never contain the address, since a query
// string or user part may carry a secret.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace ruvo::framework {

struct HttpExchange {
  std::string uri;
  bool post = false;
  std::string body;         // POST only
  std::string contentType;  // POST only
  std::chrono::milliseconds timeout{30000};
  std::size_t maxResponseBytes = 0;
};

struct HttpResult {
  bool ok = false;  // a response with a 2xx status
  long status = 0;  // 0 when no response arrived
  std::string body;
  std::string error;  // empty when ok
};

/// True when `uri` starts with "http://" or "https://" (scheme case-insensitive) and names a
/// host.
bool IsWebAddress(const std::string& uri);

/// Performs the exchange; never throws.
HttpResult PerformHttp(const HttpExchange& exchange, const std::atomic<bool>& abort) noexcept;

}  // namespace ruvo::framework
