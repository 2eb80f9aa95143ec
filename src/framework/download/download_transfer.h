#pragma once
// One blocking download of a file on libcurl, run on a worker thread.
//
// The body goes to `file`, written from its start. Bytes already in the file are kept only for
// a resume the server proves safe: the request carries `Range: bytes=N-` with `If-Range` set to
// the validator those bytes came with, and only a 206 whose Content-Range starts at N appends;
// a 200 (the server ignores ranges, or the file changed) rewrites the file from the start.
// A body longer than `expectedLength` ends the transfer at once. Redirects are not followed,
// so an address checked once stays the one fetched. The transfer ends after `connectTimeout`
// without a connection, after `stallTimeout` without a byte, or when `abort` turns true. The
// file is flushed to the disk before the result is returned. Messages never name the address.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace ruvo::framework {

class DownloadMeter;

struct DownloadRequest {
  std::string uri;
  std::filesystem::path file;
  std::int64_t expectedLength = 0;  // exact length of the whole body
  std::int64_t resumeFrom = 0;      // bytes of `file` to keep if the server agrees
  std::string ifRange;              // validator of those bytes (strong ETag or Last-Modified)
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds stallTimeout{15000};
  /// Called on the transfer's thread when a whole body (200) starts, with its validator (empty
  /// when the server gave none), so a later resume can be proven safe even after a crash.
  std::function<void(const std::string& validator)> onBodyStart;
};

struct DownloadResult {
  bool ok = false;          // a 200 or 206 whose body ended at exactly the expected length
  long status = 0;          // 0 when no response arrived
  std::int64_t length = 0;  // bytes in the file afterwards
  bool resumed = false;     // the server answered the range, bytes were appended
  std::string validator;    // the response's strong ETag or Last-Modified, for a later resume
  std::string error;        // empty when ok
};

/// Called on the transfer's thread with the bytes in the file so far.
using DownloadProgress = std::function<void(std::int64_t length)>;

/// Why `uri` may not be downloaded from; empty when it may: https, or http to a loopback host
/// (127.0.0.0/8, ::1, localhost) for development.
std::string CheckDownloadAddress(const std::string& uri);

/// Performs the download; never throws.
DownloadResult PerformDownload(const DownloadRequest& request, const std::atomic<bool>& abort,
                               const DownloadProgress& progress, DownloadMeter* meter) noexcept;

}  // namespace ruvo::framework
