/*
 * Runs one HTTP request through a libcurl easy handle and turns the outcome into an HttpResult.
 * PerformHttp gives curl two callbacks: Write gathers the body in a Sink up to the cap, and
 * Progress polls the abort flag. After the blocking perform call, an ordered chain of checks picks
 * one error text or sets ok. IsWebAddress is a separate syntax test that PerformHttp does not call
 * itself.
 */
#include "framework/web/http_transfer.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>

namespace ruvo::framework {
namespace {

struct Sink {
  std::string body;
  std::size_t cap = 0;
  bool overflow = false;
};

std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  // A chunk that would pass the cap is refused whole: with a cap of 10 and 8 bytes held, 3 more
  // leave the body at 8.
  if (sink->body.size() + n > sink->cap) {
    sink->overflow = true;
    return 0;  // curl ends the transfer with a write error
  }
  sink->body.append(data, n);
  return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Nonzero makes curl stop with CURLE_ABORTED_BY_CALLBACK; relaxed order is enough because only
  // the flag itself is read here.
  return static_cast<const std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 1 : 0;
}

void GlobalInit() {
  static std::once_flag once;
  // Several threads may get here together, so call_once lets one initialise curl while the others
  // wait.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Only text is lowered, so prefix must be given in lower case.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsWebAddress(const std::string& uri) {
  std::string_view rest;
  if (StartsWithNoCase(uri, "http://")) {
    rest = std::string_view(uri).substr(7);
  } else if (StartsWithNoCase(uri, "https://")) {
    rest = std::string_view(uri).substr(8);
  } else {
    return false;
  }
  // A host is needed, and control characters or spaces never belong in an address.
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
    return false;
  }
  for (const char c : uri) {
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
    // would be rejected as control characters.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

HttpResult PerformHttp(const HttpExchange& exchange, const std::atomic<bool>& abort) noexcept {
  HttpResult result;
  try {
    GlobalInit();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
      result.error = "the transfer could not be set up";
      return result;
    }
    CURL* h = curl.get();
    Sink sink;
    sink.cap = exchange.maxResponseBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, exchange.uri.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for its timeouts, which do not suit a multi-threaded process.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(exchange.timeout.count()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(exchange.timeout.count()));
    // Ends an oversized transfer early when the server announces its length; Write enforces the
    // cap otherwise, counting bytes after decompression.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.cap));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&abort));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // whatever curl can decode
    // curl keeps only a pointer to this list, so it is declared outside the POST branch to live
    // through the transfer.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                        curl_slist_free_all);
    if (exchange.post) {
      curl_easy_setopt(h, CURLOPT_POST, 1L);
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, exchange.body.data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(exchange.body.size()));
      const std::string type = "Content-Type: " + exchange.contentType;
      headers.reset(curl_slist_append(nullptr, type.c_str()));
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }
    const CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    // Moved before the checks, so a failed exchange, such as a 404, still returns the bytes
    // received.
    result.body = std::move(sink.body);
    // Overflow is tested first because Write's refusal surfaces as a write error, which would
    // otherwise get the generic text below.
    if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
      result.error = "the response is larger than " + std::to_string(sink.cap) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
      result.error = "the request was cancelled";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      result.error =
          "the request timed out after " + std::to_string(exchange.timeout.count()) + " ms";
    } else if (code != CURLE_OK) {
      result.error = errorBuffer[0] != '\0' ? std::string(errorBuffer) : curl_easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
      result.error = "HTTP status " + std::to_string(result.status);
    } else {
      result.ok = true;
    }
  } catch (const std::exception& e) {
    result.ok = false;
    result.error = e.what();
  } catch (...) {
    result.ok = false;
    result.error = "the transfer failed";
  }
  return result;
}

}  // namespace ruvo::framework
