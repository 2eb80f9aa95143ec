/*
 * Runs one HTTP transfer into a file and refuses an answer that does not fit the request.
 * PerformDownload checks the address, opens the file and gives libcurl three callbacks that share
 * one Transfer on its stack: Header collects the fields of the current response, Write has
 * StartBody judge them at the first body byte and then stores the bytes, and Progress ends the
 * transfer on an abort or a stall. A callback that refuses leaves its reason in `stop`, which
 * takes precedence over libcurl's own code when the result is made up. The callbacks run on the
 * calling thread inside curl_easy_perform, so Transfer needs no lock.
 */
#include "framework/download/download_transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>

#include "framework/download/download_meter.h"

namespace ruvo::framework {
namespace {

using Clock = std::chrono::steady_clock;

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
  // above 0x7F can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

// The state the callbacks share. The pointers are borrowed from PerformDownload's arguments and
// locals, which outlive the curl_easy_perform call that uses them.
struct Transfer {
  const DownloadRequest* request = nullptr;
  const std::atomic<bool>* abort = nullptr;
  const DownloadProgress* progress = nullptr;
  DownloadMeter* meter = nullptr;
  std::FILE* out = nullptr;
  // Of the current response (a new status line starts a new one).
  long status = 0;
  std::string etag;
  std::string lastModified;
  std::string contentRange;
  // -1 means the response gave no usable length; StartBody then counts it as 0 and leaves the
  // limit to Write.
  std::int64_t contentLength = -1;
  // Decided at the first body byte.
  bool bodyStarted = false;
  bool resumed = false;
  std::int64_t written = 0;  // bytes in the file
  std::string stop;          // why the transfer was stopped from a callback
  Clock::time_point lastByte = Clock::now();
};

// libcurl calls this once per header line, and the data has no terminating zero, hence the view
// with an explicit length. Returning anything but `n` would fail the transfer, so unknown lines
// are passed over with `n`.
std::size_t Header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    // One transfer can bring several responses, such as a 100 before the final 200. Clearing here
    // keeps the fields of an earlier one from being taken for the last one's.
    t->status = 0;
    t->etag.clear();
    t->lastModified.clear();
    t->contentRange.clear();
    t->contentLength = -1;
    const std::size_t space = line.find(' ');
    // Three characters after the first space: "HTTP/1.1 206 Partial Content" gives 206, and
    // "HTTP/2 200" works as well because the version's length does not matter.
    if (space != std::string_view::npos) t->status = std::atol(std::string(line.substr(space + 1, 3)).c_str());
    return n;
  }
  const std::size_t colon = line.find(':');
  // The blank line that ends the headers lands here too.
  if (colon == std::string_view::npos) return n;
  const std::string key = Lower(Trim(line.substr(0, colon)));
  const std::string value = Trim(line.substr(colon + 1));
  if (key == "etag") {
    t->etag = value;
  } else if (key == "last-modified") {
    t->lastModified = value;
  } else if (key == "content-range") {
    t->contentRange = value;
  } else if (key == "content-length") {
    char* end = nullptr;
    const long long length = std::strtoll(value.c_str(), &end, 10);
    // The whole value must be a number that is not negative. An empty value or "12abc" leaves the
    // length at -1.
    if (end != value.c_str() && *end == '\0' && length >= 0) t->contentLength = length;
  }
  return n;
}

// A weak ETag does not prove equal bytes, so it never validates a range.
std::string Validator(const Transfer& t) {
  // With a weak ETag the answer falls back to Last-Modified, which is empty if the server sent
  // none.
  if (!t.etag.empty() && t.etag.rfind("W/", 0) != 0) return t.etag;
  return t.lastModified;
}

// The first byte of the answer decides where the body goes; false stops the transfer.
bool StartBody(Transfer* t) {
  const DownloadRequest& r = *t->request;
  if (t->status == 206) {
    // For resumeFrom 500 the text is "bytes 500-", which fits "bytes 500-999/1000". The dash at
    // the end keeps "bytes 5000-" from passing as a match.
    const std::string expected = "bytes " + std::to_string(r.resumeFrom) + "-";
    if (r.resumeFrom <= 0 || t->contentRange.rfind(expected, 0) != 0) {
      t->stop = "the server answered a range that was not asked for";
      return false;
    }
    if (std::fseek(t->out, static_cast<long>(r.resumeFrom), SEEK_SET) != 0) {
      t->stop = "the partial file can not be resumed";
      return false;
    }
    t->resumed = true;
    // Counting starts at the kept bytes, so `written` stands for the whole file in the length
    // checks and in the progress reports.
    t->written = r.resumeFrom;
  } else if (t->status == 200) {
    // Whole body: whatever the file held is dropped.
    if (std::fflush(t->out) != 0 || ::ftruncate(::fileno(t->out), 0) != 0 ||
        std::fseek(t->out, 0, SEEK_SET) != 0) {
      t->stop = "the file can not be rewritten";
      return false;
    }
    t->written = 0;
    // The old bytes are dropped by now, so the validator handed out belongs to the body that is
    // about to be written.
    if (r.onBodyStart) r.onBodyStart(Validator(*t));
  } else {
    t->stop = "HTTP status " + std::to_string(t->status);
    return false;
  }
  // Refuses before a byte is stored when the headers already tell too much: 500 kept plus a
  // Content-Length of 600 is 1100, over an expected 1000.
  const std::int64_t total = t->written + (t->contentLength >= 0 ? t->contentLength : 0);
  if (total > r.expectedLength) {
    t->stop = "the body is longer than the " + std::to_string(r.expectedLength) +
              " bytes declared";
    return false;
  }
  t->bodyStarted = true;
  return true;
}

// Returning less than `n` makes libcurl end the transfer with a write error; each such return here
// has its reason in `stop`.
std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (!t->bodyStarted && !StartBody(t)) return 0;
  // Repeated for each chunk, since a response may give no length. It comes before fwrite so that
  // the excess does not reach the file.
  if (t->written + static_cast<std::int64_t>(n) > t->request->expectedLength) {
    t->stop = "the body is longer than the " + std::to_string(t->request->expectedLength) +
              " bytes declared";
    return 0;
  }
  if (std::fwrite(data, 1, n, t->out) != n) {
    t->stop = "the file can not be written (is the disk full?)";
    return 0;
  }
  t->written += static_cast<std::int64_t>(n);
  t->lastByte = Clock::now();
  // The meter gets just the bytes that arrived now, while the progress callback gets the file's
  // length including resumed bytes.
  if (t->meter != nullptr) t->meter->Add(static_cast<std::int64_t>(n));
  if (t->progress != nullptr && *t->progress) (*t->progress)(t->written);
  return n;
}

// libcurl calls this regularly even while no data flows, which is what lets a stall be noticed. A
// return of 1 ends the transfer; an abort leaves `stop` empty and is reported as a cancel, a stall
// sets its own text.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->abort->load(std::memory_order_relaxed)) return 1;
  if (Clock::now() - t->lastByte > t->request->stallTimeout) {
    t->stop = "the transfer stalled for " + std::to_string(t->request->stallTimeout.count()) +
              " ms";
    return 1;
  }
  return 0;
}

void GlobalInit() {
  // curl_global_init is not thread-safe in every libcurl, and downloads may start on several
  // workers at once; call_once makes the others wait until it is done.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  // The prefix alone is not enough, as a name like 127.0.0.1.example.com has it too. The loop lets
  // just digits and dots through, and "127.1" fails on its dot count.
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (const char c : host) {
    if (c == '.') {
      ++dots;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return dots == 3;
}

}  // namespace

std::string CheckDownloadAddress(const std::string& uri) {
  for (const char c : uri) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
      return "the address holds a space or a control character";
    }
  }
  // The lower-case copy serves to compare the scheme. It has the same length as `uri`, so the
  // offsets 8 and 7 cut the original at the right place.
  const std::string lower = Lower(uri);
  std::string_view rest;
  bool secure = false;
  if (lower.rfind("https://", 0) == 0) {
    secure = true;
    rest = std::string_view(uri).substr(8);
  } else if (lower.rfind("http://", 0) == 0) {
    rest = std::string_view(uri).substr(7);
  } else {
    return "only https addresses are fetched (http only on loopback)";
  }
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return "the address names a user";
  if (authority.empty()) return "the address names no host";
  if (secure) return {};
  std::string_view host = authority;
  if (host.front() == '[') {
    // "[::1]:8080" becomes "[::1]". Without a closing bracket npos + 1 wraps to 0, which leaves an
    // empty host that the loopback check refuses.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (!IsLoopbackHost(Lower(host))) return "plain http is only fetched from a loopback host";
  return {};
}

DownloadResult PerformDownload(const DownloadRequest& request, const std::atomic<bool>& abort,
                               const DownloadProgress& progress, DownloadMeter* meter) noexcept {
  DownloadResult result;
  try {
    if (const std::string why = CheckDownloadAddress(request.uri); !why.empty()) {
      result.error = why;
      return result;
    }
    GlobalInit();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
      result.error = "the transfer could not be set up";
      return result;
    }
    // Both are needed: without a validator the server could not tell whether the kept bytes still
    // belong to its file.
    const bool resume = request.resumeFrom > 0 && !request.ifRange.empty();
    // "r+b" keeps the bytes for a resume; "wb" starts empty. Nothing else is ever opened.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(
        std::fopen(request.file.c_str(), resume ? "r+b" : "wb"), &std::fclose);
    if (!out && resume) out.reset(std::fopen(request.file.c_str(), "wb"));
    if (!out) {
      result.error = "the download file can not be opened";
      return result;
    }
    Transfer t;
    t.request = &request;
    t.abort = &abort;
    t.progress = &progress;
    t.meter = meter;
    t.out = out.get();
    CURL* h = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, request.uri.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore arrives as a plain 3xx status and ends as an "HTTP status" error.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which would not work on worker threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this line neither an abort nor a stall would be
    // noticed.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // libcurl keeps the pointer and does not copy the list, so this owner has to live until the
    // transfer is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                        curl_slist_free_all);
    if (resume) {
      const std::string range = "Range: bytes=" + std::to_string(request.resumeFrom) + "-";
      const std::string ifRange = "If-Range: " + request.ifRange;
      curl_slist* list = curl_slist_append(nullptr, range.c_str());
      if (list != nullptr) list = curl_slist_append(list, ifRange.c_str());
      headers.reset(list);
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }
    // Restarts the stall clock so that the setup above does not count. The clock also runs while
    // connecting; with the default times the connect timeout of 10 s comes before the stall
    // timeout of 15 s.
    t.lastByte = Clock::now();
    const CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    // Without body bytes Write is not called and StartBody has judged nothing, so the status is
    // checked here. A 200 with a length expected passes on to the length check below.
    if (!t.bodyStarted && code == CURLE_OK && t.stop.empty()) {
      // An empty body: only a 200 for an empty file is whole.
      if (t.status == 200 && request.expectedLength == 0) {
        if (std::fflush(t.out) != 0 || ::ftruncate(::fileno(t.out), 0) != 0) t.stop = "the file can not be rewritten";
      } else if (t.status != 200 && t.status != 206) {
        t.stop = "HTTP status " + std::to_string(t.status);
      }
    }
    // fflush hands the bytes to the system and fsync to the disk. It is done after a failed
    // transfer too, so that the part received can serve a later resume.
    const bool flushed = std::fflush(t.out) == 0 && ::fsync(::fileno(t.out)) == 0;
    result.length = t.written;
    result.resumed = t.resumed;
    result.validator = Validator(t);
    // Comes first, because a refusal by a callback also shows up as a libcurl error, whose general
    // text would hide the real reason.
    if (!t.stop.empty()) {
      result.error = t.stop;
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
      result.error = "the download was cancelled";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      result.error = "the connection timed out after " +
                     std::to_string(request.connectTimeout.count()) + " ms";
    } else if (code != CURLE_OK) {
      result.error = errorBuffer[0] != '\0' ? std::string(errorBuffer) : curl_easy_strerror(code);
    } else if (!flushed) {
      // Checked even though libcurl was content: a body without a Content-Length can end early,
      // say after 700 of 1000 bytes, and still count as complete there.
      result.error = "the file can not be flushed to the disk";
    } else if (t.written != request.expectedLength) {
      result.error = "the body ended after " + std::to_string(t.written) + " of " +
                     std::to_string(request.expectedLength) + " bytes";
    } else {
      result.ok = true;
    }
  } catch (const std::exception& e) {
    result.ok = false;
    result.error = e.what();
  } catch (...) {
    result.ok = false;
    result.error = "the download failed";
  }
  return result;
}

}  // namespace ruvo::framework
