#pragma once
// The scripts' utility library: static helpers for text, numbers, time, hashing, bits,
// conversions, randomness and system facts. Everything runs on the main thread except the name
// lookup of GetIpAddress, which runs on the name lookup service's threads and reports back
// through the main-thread queue. Text is UTF-8; where a helper works on the platform's UTF-16 text (hashing, byte
// arrays) it encodes UTF-16 little-endian first.
//
// The generic helpers (DictToSplitStr, SplitToDict, Split, GetRandomItemFromList,
// BytesToStruct, StrBytesToArray, ToEnum, ArraysEqual) are for host code only.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "core/bytes.h"
#include "core/tools_convert.h"
#include "core/tools_unicode.h"
#include "framework/log/log.h"

namespace ruvo::framework {
class MainThreadQueue;
class WorkerPool;
}

namespace Ruvo {

/// 100-nanosecond ticks, the resolution of DateTime.
using DateTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

/// A date and time without a time zone, counted from 1970-01-01 00:00:00. Valid from
/// 0001-01-01 00:00:00 to 9999-12-31 23:59:59.9999999.
using DateTime = std::chrono::time_point<std::chrono::system_clock, DateTimeTicks>;

/// A host's name lookup record: its name, aliases and addresses (as text).
struct IpHostEntry {
  std::string HostName;
  std::vector<std::string> Aliases;
  std::vector<std::string> AddressList;
};

/// Names of an enumeration's values, for Tools::ToEnum. Specialise it with
/// `static constexpr std::pair<std::string_view, E> Entries[] = {{"Name", E::Name}, ...};`.
template <typename E>
struct EnumNames;

class Tools {
 public:
  Tools() = delete;

  // ---- Text and numbers ----

  /// Short form with a Chinese unit: "万", "百万", "千万" or "亿" (integer division).
  static std::string HumanizeNumber(int n);
  /// Duration as days "天", hours "小时", minutes "分钟", seconds "秒"; zero parts left out.
  static std::string HumanizeTimeString(int seconds);
  /// `num` written with the invariant-culture pattern "##" + `sp` + "###".
  static std::string NumberFormatTo3(std::int64_t num, std::string_view sp);
  /// First character upper-cased, the others lower-cased; ArgumentError for the empty text.
  static std::string ToTitleCase(std::string_view word);
  /// Camel case to lower-case words joined by "_"; ArgumentError for the empty text.
  static std::string ToSentenceCase(std::string_view text);
  /// True when the text matches "^\d*$" with the decimal digits of every writing system; the
  /// empty text logs a warning and gives false.
  static bool IsNumber(std::string_view text);
  /// True when one piece of `numberStr` split at `sp` equals `testValue`; false when empty.
  static bool IsContains(std::string_view numberStr, std::string_view testValue, char32_t sp);
  /// One match of `pattern` against `find`: none without capturing groups, else one slot per
  /// group, filled in order up to the first empty capture. ArgumentError for a bad pattern.
  static std::optional<std::vector<std::string>> Match(std::string_view find,
                                                       std::string_view pattern);
  /// Path with "/" separators, doubled slashes folded once and white space trimmed.
  static std::string FormatToAssetUrl(std::string_view filePath);

  // ---- Numbers, bits and randomness ----

  /// Smallest power of two not below `n`; 0 for n <= 0, 2147483647 above 2^30.
  static int GetNearestPower2(int n);
  /// True exactly for 1, 2, 4, ..., 2^30.
  static bool CheckPow2(int n);
  /// Greatest common divisor by Euclid on (larger, smaller); the larger when the smaller <= 0.
  static int GetGCD(int a, int b);
  /// One step from `from` toward `to`.
  static int IntLerp(int from, int to);
  /// True when a uniform draw from [0, 100] (both ends included) is <= `chancePercent`.
  static bool Probability(float chancePercent);
  /// True when a uniform draw from 1 to 100 is <= `chancePercent`.
  static bool Probability(std::uint8_t chancePercent);
  /// A uniformly drawn item of `list`; none when it is empty.
  template <typename List>
  static std::optional<typename List::value_type> GetRandomItemFromList(const List& list);
  /// As above; NullReferenceError when `list` is missing.
  template <typename List>
  static std::optional<typename List::value_type> GetRandomItemFromList(const List* list);

  /// high * 65536 + low.
  static std::uint32_t MakeDword(std::uint16_t high, std::uint16_t low);
  /// The low 16 bits.
  static std::uint16_t LoWord(std::uint32_t value);
  /// The high 16 bits.
  static std::uint16_t HiWord(std::uint32_t value);
  /// high * 2^32 + low.
  static std::uint64_t MakeLong(std::uint32_t high, std::uint32_t low);
  /// The high 32 bits.
  static std::uint32_t HiInt(std::uint64_t value);
  /// The low 32 bits.
  static std::uint32_t LowInt(std::uint64_t value);
  /// Bitwise complement.
  static std::int32_t BitNot(std::int32_t a);
  /// Bitwise and.
  static std::int32_t BitAnd(std::int32_t a, std::int32_t b);
  /// Bitwise or.
  static std::int32_t BitOr(std::int32_t a, std::int32_t b);
  /// Bitwise exclusive or.
  static std::int32_t BitXor(std::int32_t a, std::int32_t b);
  /// `a` shifted left by (b mod 32) bits.
  static std::int32_t BitLShift(std::int32_t a, std::int32_t b);
  /// `a` shifted right by (b mod 32) bits, copying the sign bit.
  static std::int32_t BitRShift(std::int32_t a, std::int32_t b);

  // ---- Time (now is the current UTC date and time) ----

  /// Whole days from 1970-01-01 to now.
  static int GetUtcDay();
  /// The minutes part (not the total) of now - `origin`.
  static int GetDeltaMinutes(DateTime origin);
  /// The hours part (not the total) of now - `origin`.
  static int GetDeltaHours(DateTime origin);
  /// The whole days of now - `origin`.
  static int GetDeltaDay(DateTime origin);
  /// 1970-01-01 + `ms` milliseconds + `zone` hours; ArgumentOutOfRangeError outside DateTime.
  static DateTime GetDateTimeByUtcMilliseconds(std::int64_t ms, int zone);
  /// 1970-01-01 + `seconds` (rounded to the millisecond) + `zone` hours; ArgumentOutOfRangeError
  /// outside DateTime or for a value that is not a number.
  static DateTime GetDateTimeByUtcSeconds(double seconds, int zone);
  /// Milliseconds, with fraction, from 1970-01-01 to now.
  static double GetUtcMilliseconds();
  /// Milliseconds, with fraction, from 1970-01-01 to `date`.
  static double GetUtcMilliseconds(DateTime date);
  /// Seconds, with fraction, from 1970-01-01 to now.
  static double GetUtcSeconds();
  /// Seconds, with fraction, from 1970-01-01 to `date`.
  static double GetUtcSeconds(DateTime date);
  /// The current UTC date and time.
  static DateTime UtcNow();

  // ---- Hashing (hexadecimal is upper-case, without separators) ----

  /// MD5 of the stream's bytes from its position to its end, 32 hex digits; IOError when the
  /// stream fails while reading.
  static std::string MD5_Stream(std::istream& stream);
  /// MD5 of a file, 32 hex digits; on any failure the failure's description instead.
  static std::string MD5_File(const std::string& path);
  /// The 16-byte MD5 of the text's UTF-16 little-endian bytes.
  static Bytes MD5_bytes(std::string_view text);
  /// Bytes 4 to 11 of MD5_bytes(text) as 16 hex digits.
  static std::string MD5_16bit(std::string_view text);

  // ---- Conversions and types ----

  /// key, `delimeter2`, value, `delimeter1` for each entry in the dictionary's order.
  template <typename Map>
  static std::string DictToSplitStr(const Map& dict, char32_t delimeter1, char32_t delimeter2);
  /// Dictionary of "key`delimeter2`value" pieces split at `delimeter1`; pieces are trimmed,
  /// empty ones skipped, a later key replaces an earlier one. FormatError or
  /// ArgumentOutOfRangeError for a piece that does not convert.
  template <typename K, typename V, typename Map = std::map<K, V>>
  static Map SplitToDict(std::string_view str, char32_t delimeter1, char32_t delimeter2);
  /// Trimmed, non-empty pieces split at any of `args` ("|" when none), converted to T.
  template <typename T = std::string>
  static std::vector<T> Split(std::string_view str, std::u32string_view args = {});
  /// The value of E named `name` (see EnumNames); ArgumentError for an unknown name.
  template <typename E>
  static E ToEnum(std::string_view name);
  /// True for the same array or equal lengths with pairwise equal elements; false when either
  /// is missing or the lengths differ.
  template <typename A>
  static bool ArraysEqual(const A* a1, const A* a2);
  /// As above, for arrays that are both present.
  template <typename A>
  static bool ArraysEqual(const A& a1, const A& a2);
  /// The plain memory image of `value` (platform byte order and packing).
  template <typename T>
  static Bytes StructToBytes(const T& value);
  /// The value whose image starts at `offset` of `bytes`; ArgumentOutOfRangeError when the
  /// image does not lie inside the array.
  template <typename T>
  static T BytesToStruct(std::span<const std::uint8_t> bytes, int offset);
  /// `str` as UTF-16LE bytes in a zero-filled buffer of `arraySize` elements, read back as
  /// little-endian elements of T (8- to 64-bit integers; other types log an error and stay
  /// empty). ArgumentOutOfRangeError when the bytes do not fit or `arraySize` < 0.
  template <typename T>
  static std::vector<T> StrBytesToArray(std::string_view str, int arraySize);

  // ---- System and network ----

  /// True when the internet is reached through a local-area network.
  static bool IsWifi();
  /// Does nothing: the host has no vibration motor.
  static void HandheldVibrate();
  /// True when a new file can be created, written, closed and deleted in `path`.
  static bool HasWriteAccessToFolder(const std::string& path);

  /// Receives the address found by GetIpAddress, or none when the host has no address.
  using IpAddressCallback = std::function<void(const std::optional<std::string>& address)>;
  /// Calls `callback` at once with an IP address literal; otherwise looks `host` up on the
  /// threads of the framework's NameLookupComponent and calls `callback` on the main thread,
  /// through the queue of its MainThreadQueueComponent (InvalidOperationError when either
  /// service is missing). A failed lookup, and one refused because the service's queue is full
  /// or the service has shut down, logs a warning and calls nothing.
  static void GetIpAddress(const std::string& host, IpAddressCallback callback);
  /// As above, running the lookup on `pool` and delivering through `queue`.
  static void GetIpAddress(const std::string& host, IpAddressCallback callback,
                           ruvo::framework::WorkerPool& pool,
                           std::shared_ptr<ruvo::framework::MainThreadQueue> queue);
  /// The first IPv4 address of the entry's address list, or none.
  static std::optional<std::string> GetIpAddressFromIpHostEntry(const IpHostEntry& entry);
  /// Lookups started whose callback has not been delivered or dropped yet. Main thread.
  static std::size_t PendingIpAddressLookups();
  /// Drops the callbacks of every lookup still running (they will call nothing); call before
  /// the script environment that owns them closes. Main thread.
  static void CancelIpAddressLookups();

 private:
  static std::size_t RandomIndex(std::size_t count);
  [[noreturn]] static void ThrowOutOfRange(const std::string& message);
};

// ---- Template definitions ----

template <typename List>
std::optional<typename List::value_type> Tools::GetRandomItemFromList(const List& list) {
  const auto count = static_cast<std::size_t>(std::size(list));
  if (count == 0) return std::nullopt;
  auto it = std::begin(list);
  std::advance(it, static_cast<std::ptrdiff_t>(RandomIndex(count)));
  return *it;
}

template <typename List>
std::optional<typename List::value_type> Tools::GetRandomItemFromList(const List* list) {
  if (list == nullptr) throw ruvo::NullReferenceError("GetRandomItemFromList: the list is missing");
  return GetRandomItemFromList(*list);
}

template <typename Map>
std::string Tools::DictToSplitStr(const Map& dict, char32_t delimeter1, char32_t delimeter2) {
  std::string out;
  for (const auto& [key, value] : dict) {
    TextConvert::AppendText(out, key);
    Unicode::AppendUtf8(out, delimeter2);
    TextConvert::AppendText(out, value);
    Unicode::AppendUtf8(out, delimeter1);
  }
  return out;
}

template <typename K, typename V, typename Map>
Map Tools::SplitToDict(std::string_view str, char32_t delimeter1, char32_t delimeter2) {
  Map dict;
  if (str.empty()) return dict;
  const char32_t d1[] = {delimeter1};
  const char32_t d2[] = {delimeter2};
  for (std::string_view piece : TextConvert::SplitAny(str, {d1, 1})) {
    piece = Unicode::Trim(piece);
    if (piece.empty()) continue;
    const std::vector<std::string_view> parts = TextConvert::SplitAny(piece, {d2, 1});
    K key = TextConvert::FromText<K>(parts[0]);
    V value = parts.size() == 2 ? TextConvert::FromText<V>(parts[1]) : V{};
    dict.insert_or_assign(std::move(key), std::move(value));
  }
  return dict;
}

template <typename T>
std::vector<T> Tools::Split(std::string_view str, std::u32string_view args) {
  std::vector<T> list;
  if (str.empty()) return list;
  if (args.empty()) args = U"|";
  for (std::string_view piece : TextConvert::SplitAny(str, args)) {
    piece = Unicode::Trim(piece);
    if (!piece.empty()) list.push_back(TextConvert::FromText<T>(piece));
  }
  return list;
}

template <typename E>
E Tools::ToEnum(std::string_view name) {
  static_assert(std::is_enum_v<E>, "ToEnum converts to enumerations");
  for (const auto& [entryName, value] : EnumNames<E>::Entries) {
    if (entryName == name) return value;
  }
  throw ruvo::ArgumentError("Requested value '" + std::string(name) + "' was not found.");
}

template <typename A>
bool Tools::ArraysEqual(const A* a1, const A* a2) {
  if (a1 == a2) return a1 != nullptr;
  if (a1 == nullptr || a2 == nullptr) return false;
  return ArraysEqual(*a1, *a2);
}

template <typename A>
bool Tools::ArraysEqual(const A& a1, const A& a2) {
  if (&a1 == &a2) return true;
  if (std::size(a1) != std::size(a2)) return false;
  auto i2 = std::begin(a2);
  for (auto i1 = std::begin(a1); i1 != std::end(a1); ++i1, ++i2) {
    if (!(*i1 == *i2)) return false;
  }
  return true;
}

template <typename T>
Bytes Tools::StructToBytes(const T& value) {
  static_assert(std::is_trivially_copyable_v<T>, "StructToBytes needs a plain record type");
  Bytes bytes(sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}

template <typename T>
T Tools::BytesToStruct(std::span<const std::uint8_t> bytes, int offset) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>,
                "BytesToStruct needs a plain record type");
  if (offset < 0 || static_cast<std::size_t>(offset) > bytes.size() ||
      bytes.size() - static_cast<std::size_t>(offset) < sizeof(T)) {
    ThrowOutOfRange("BytesToStruct: a record of " + std::to_string(sizeof(T)) +
                    " bytes at offset " + std::to_string(offset) + " lies outside the " +
                    std::to_string(bytes.size()) + "-byte array");
  }
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

template <typename T>
std::vector<T> Tools::StrBytesToArray(std::string_view str, int arraySize) {
  static_assert(std::is_default_constructible_v<T>, "StrBytesToArray needs default elements");
  if (arraySize < 0) {
    ThrowOutOfRange("StrBytesToArray: the array size " + std::to_string(arraySize) +
                    " is negative");
  }
  const Bytes text = Unicode::EncodeUtf16Le(str);
  const auto count = static_cast<std::size_t>(arraySize);
  if (text.size() > count * sizeof(T)) {
    ThrowOutOfRange("StrBytesToArray: " + std::to_string(text.size()) +
                    " bytes of text do not fit into " + std::to_string(count) + " elements of " +
                    std::to_string(sizeof(T)) + " bytes");
  }
  std::vector<T> result(count);
  constexpr bool kSupported = std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int16_t> ||
                              std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::int32_t> ||
                              std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int64_t> ||
                              std::is_same_v<T, std::uint64_t>;
  for (std::size_t i = 0; i < count; ++i) {
    if constexpr (kSupported) {
      // Little-endian whatever the platform: byte k of the element weighs 256^k.
      std::uint64_t bits = 0;
      for (std::size_t k = 0; k < sizeof(T); ++k) {
        const std::size_t at = i * sizeof(T) + k;
        if (at < text.size()) bits |= static_cast<std::uint64_t>(text[at]) << (8 * k);
      }
      result[i] = static_cast<T>(bits);
    } else {
      ruvo::framework::Log::Error("Unsupport Type {0} in StrBytesToArray(), You can custom this.",
                                  TextConvert::TypeKindName<T>());
    }
  }
  return result;
}

}  // namespace Ruvo
