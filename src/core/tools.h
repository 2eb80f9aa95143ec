#pragma once
// The scripts' utility library: static helpers for text, numbers, time, hashing, bits,
// conversions, randomness and system facts, and helpers that search the scene tree, place
// objects and UI rectangles from plain numbers, lay out points and test the pointer and rays.
// Everything runs on the main thread except the name lookup of GetIpAddress, which runs on the
// name lookup service's threads and reports back through the main-thread queue. Text is UTF-8;
// where a helper works on the platform's UTF-16 text (hashing, byte arrays) it encodes UTF-16
// little-endian first.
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
#include "engine/game_object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "framework/log/log.h"

namespace ruvo::engine {
class Camera;
class Engine;
class PathTween;
class Ray;
class RaycastHit;
}  // namespace ruvo::engine

namespace ruvo::framework {
class MainThreadQueue;
class WorkerPool;
}  // namespace ruvo::framework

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

  // ---- Scene tree ----
  // Main thread only. A null object or transform raises NullReferenceError unless told
  // otherwise; objects marked for destruction still count until they are removed.

  /// Sets the layer (0 to 31) of `object` and of all its descendants.
  static void SetGameObjectLayerRecursively(ruvo::engine::GameObject* object, int layer);
  /// The same, visiting the object first and then each child's subtree in order.
  static void SetLayer(ruvo::engine::GameObject* object, int layer);
  /// The first descendant named `name`, depth first (each child before its own descendants
  /// and before its later siblings); `parent` itself is not tested. Null when none.
  static ruvo::engine::GameObject* DFSFindObject(ruvo::engine::Transform* parent,
                                                 std::string_view name);
  /// DFSFindObject; when nothing is found logs "Find GemeObject Error: " and the name.
  static ruvo::engine::GameObject* GetGameObject(std::string_view name,
                                                 ruvo::engine::Transform* parent, bool isLog);
  /// The T of the descendant at the slash-separated path `uri`; null for a missing parent, and
  /// null (logging "Get Child Error: " and the path when `isLog`) for a missing path.
  template <class T>
  static T* GetChildComponent(std::string_view uri, ruvo::engine::Transform* parent, bool isLog);
  /// As above; a missing parent raises NullReferenceError.
  template <class T>
  static T* GetChildComponent(ruvo::engine::Transform* parent, std::string_view uri, bool isLog);
  /// Removes every child: each is detached at once and destroyed at the end of the frame.
  static void DestroyGameObjectChildren(ruvo::engine::GameObject* object);
  /// "/" and the object's name, then "/" and each ancestor's name up to the root.
  static std::string GetRootPathName(ruvo::engine::Transform* transform);
  /// Marks the object and all its descendants static, breadth first.
  static void SetStaticRecursively(ruvo::engine::GameObject* object);
  /// Copies local position, rotation and scale from `source` to `target`.
  static void CopyTransformToTarget(ruvo::engine::Transform* source,
                                    ruvo::engine::Transform* target);

  // ---- Placement (world: world values; otherwise local ones) ----

  /// Moves `child` to the scene root (keeping its world placement when `worldPositionStays`),
  /// then ResetTransform.
  static void SetParent(ruvo::engine::Transform* child, bool worldPositionStays, bool selfPos,
                        bool selfRotation, bool selfScale);
  /// Makes `child` a child of `parent` (the scene root when null), keeping its world
  /// placement, then ResetTransform.
  static void SetParent(ruvo::engine::Transform* child, ruvo::engine::Transform* parent,
                        bool selfPos, bool selfRotation, bool selfScale);
  /// Resets each part whose flag is false: local position (0, 0, 0), local Euler angles
  /// (0, 0, 0), local scale (1, 1, 1).
  static void ResetTransform(ruvo::engine::Transform* transform, bool selfPos, bool selfRotation,
                             bool selfScale);
  /// Sets the world or local position.
  static void SetPosition(ruvo::engine::Transform* transform, float x, float y, float z,
                          bool world);
  /// Adds to the world or local position.
  static void AddPosition(ruvo::engine::Transform* transform, float x, float y, float z,
                          bool world);
  /// Sets the world or local Euler angles (degrees).
  static void SetEuler(ruvo::engine::Transform* transform, float x, float y, float z, bool world);
  /// Adds to the world or local Euler angles (degrees).
  static void AddEuler(ruvo::engine::Transform* transform, float x, float y, float z, bool world);
  /// Sets the world or local rotation (normalised; a zero quaternion is the identity).
  static void SetQuaternion(ruvo::engine::Transform* transform, float x, float y, float z, float w,
                            bool world);
  /// Sets the local scale.
  static void SetScale(ruvo::engine::Transform* transform, float x, float y, float z);
  /// Adds to the local scale.
  static void AddScale(ruvo::engine::Transform* transform, float x, float y, float z);
  // The UI rectangle setters raise InvalidCastError for a transform that is no rectangle.
  /// Sets a UI rectangle's anchored position.
  static void SetAnchorPosition(ruvo::engine::Transform* rect, float x, float y);
  /// Adds to a UI rectangle's anchored position.
  static void AddAnchorPosition(ruvo::engine::Transform* rect, float x, float y);
  /// Sets a UI rectangle's anchored position and local z.
  static void SetAnchorPosition3D(ruvo::engine::Transform* rect, float x, float y, float z);
  /// Sets a UI rectangle's minimum anchor.
  static void SetAnchorMin(ruvo::engine::Transform* rect, float x, float y);
  /// Sets a UI rectangle's maximum anchor.
  static void SetAnchorMax(ruvo::engine::Transform* rect, float x, float y);
  /// Sets a UI rectangle's pivot.
  static void SetPivot(ruvo::engine::Transform* rect, float x, float y);
  /// Sets a UI rectangle's size delta.
  static void SetSizeDelta(ruvo::engine::Transform* rect, float x, float y);
  /// Adds to a UI rectangle's size delta.
  static void AddSizeDelta(ruvo::engine::Transform* rect, float x, float y);

  // ---- Particles and colliders ----

  /// Multiplies the local scale of every particle system in the tree (inactive ones too) by
  /// `scale`; without any, sets the object's own local scale to (scale, scale, scale).
  static void ScaleParticleSystem(ruvo::engine::GameObject* object, float scale);
  /// Sets the render queue of the shared material of each particle renderer, children's
  /// subtrees first and `parent` last; the change reaches everything sharing the material.
  static void SetParticleSystemRenderQueue(ruvo::engine::Transform* parent, int renderQueue);
  /// Sets the sorting order of each particle renderer in the same walk; true when at least one
  /// was set.
  static bool SetParticleSystemRenderSortOrder(ruvo::engine::Transform* parent, int order);
  /// For each active box or sphere collider in the tree: centre z = z - (centre z + the world
  /// z of its object).
  static void AdjustCollidersCenterZ(ruvo::engine::GameObject* object, float z);

  // ---- Geometry ----

  /// The angle reduced into [0, 360).
  static float GetNormalizedAngle(float angle);
  /// The z Euler angle, in [0, 360), of the turn from normalised `from` to normalised `to`;
  /// 0 when either is zero.
  static float Angle(ruvo::engine::Vector2 from, ruvo::engine::Vector2 to);
  /// Signed angle in degrees about the up axis from (x1, 0, z1) to (x2, 0, z2).
  static float AngleSignedInPlane(float x1, float z1, float x2, float z2);
  /// (cos a * longTargetDistance, sin a * shortDistance), `angle` a in degrees.
  static ruvo::engine::Vector2 GetRelativePositionOfEllipse(float longTargetDistance,
                                                            float shortDistance, float angle);
  /// Intersection of the infinite lines (ps1, pe1) and (ps2, pe2); parallel lines give (0, 0)
  /// and false.
  static bool LineIntersectionPoint(ruvo::engine::Vector2& point, ruvo::engine::Vector2 ps1,
                                    ruvo::engine::Vector2 pe1, ruvo::engine::Vector2 ps2,
                                    ruvo::engine::Vector2 pe2);
  /// Most points GetSmartNpcPoints and GetParallelPoints lay out; more raise
  /// ArgumentOutOfRangeError.
  static constexpr int kMaxLayoutPoints = 1 << 20;
  /// A fan of `nNum` points on a circle of `nRadius` around `pAnchorPos` (empty for
  /// `nNum` <= 0).
  static std::vector<ruvo::engine::Vector3> GetSmartNpcPoints(ruvo::engine::Vector3 startDirection,
                                                              int nNum,
                                                              ruvo::engine::Vector3 pAnchorPos,
                                                              float fAngle, float nRadius);
  /// A row of `nNum` points `meterInterval` apart through `startPos` (empty for `nNum` <= 0).
  static std::vector<ruvo::engine::Vector3> GetParallelPoints(ruvo::engine::Vector3 startPos,
                                                              ruvo::engine::Vector3 startDirection,
                                                              int nNum, float meterInterval);

  // ---- Pointer, UI, physics and movement ----

  /// Receives the hit of a ray cast.
  using RaycastCallback = std::function<void(const ruvo::engine::RaycastHit& hit)>;

  /// True when the current UI event system of the newest engine finds a UI raycast target
  /// under the pointer; false without an engine or event system.
  static bool IsPointerOverUIObject();
  /// As above for `engine`.
  static bool IsPointerOverUIObject(const ruvo::engine::Engine& engine);
  /// Casts `ray` without length limit against the default layers of the newest engine's
  /// scene; on a hit calls `callback` (if set) and returns true. InvalidOperationError
  /// without an engine; ArgumentError for a ray that cannot hit anything.
  static bool PhysicsRaycast(const ruvo::engine::Ray& ray, const RaycastCallback& callback);
  /// As PhysicsRaycast, against the layers of `layermask`.
  static bool PhysicsRaycastMask(const ruvo::engine::Ray& ray, int layermask,
                                 const RaycastCallback& callback);
  /// Projects the world point through `worldCamera` to the screen, then into the local space
  /// of the UI rectangle `parent` seen through `uiCamera` (null: an overlay). False with
  /// (0, 0) when that cannot be done.
  static bool WorldToUILocalPoint(float x, float y, float z,
                                  const ruvo::engine::Camera* worldCamera,
                                  const ruvo::engine::Camera* uiCamera,
                                  const ruvo::engine::Transform* parent, float& ox, float& oy);
  /// Moves a UI rectangle's anchored position toward (x, y) by at most `speed` times the
  /// scaled frame time; true when the remaining distance is below `precision`.
  static bool ScreenScreenTowards(ruvo::engine::Transform* rect, float speed, float x, float y,
                                  float z, float precision);
  /// Moves the world position toward (x, y, z) by at most `step`; true when the remaining
  /// distance is below `precision`.
  static bool MoveTowards(ruvo::engine::Transform* transform, float step, float x, float y, float z,
                          float precision);
  /// Turns the forward direction toward (x, y, z) by at most `step` radians; true when the
  /// new forward vector lies closer than `precision` to (x, y, z).
  static bool ForwardTowards(ruvo::engine::Transform* transform, float step, float x, float y,
                             float z, float precision);
  /// (x, y, z) moved toward (dx, dy, dz) by at most `step` into (fx, fy, fz); true when it
  /// lies closer than `precision` to (dx, dy, dz).
  static bool V3_MoveTowards(float x, float y, float z, float step, float dx, float dy, float dz,
                             float& fx, float& fy, float& fz, float precision);
  /// Rotates about the vertical axis through (cx, cy, cz) by `speed` degrees.
  static void RotateUpAround(ruvo::engine::Transform* transform, float cx, float cy, float cz,
                             float speed);
  /// Rotates about the x axis through (cx, cy, cz) by `speed` degrees.
  static void RotateRightAround(ruvo::engine::Transform* transform, float cx, float cy, float cz,
                                float speed);
  /// Rotates about the axis (ax, ay, az) through (cx, cy, cz) by `speed` degrees.
  static void RotateAround(ruvo::engine::Transform* transform, float cx, float cy, float cz,
                           float speed, float ax, float ay, float az);
  /// Makes a path tween turn its target along the path, looking `lookAhead` of it ahead.
  static void SetTwennerExtLookAt(ruvo::engine::PathTween* tween, float lookAhead);

 private:
  /// `object`, or NullReferenceError naming the operation.
  template <class T>
  static T& Require(T* object, const char* operation);
  /// The child at `uri` below `parent`, logging "Get Child Error: " when asked.
  static ruvo::engine::Transform* FindChild(ruvo::engine::Transform& parent, std::string_view uri,
                                            bool isLog);
  static std::size_t RandomIndex(std::size_t count);
  [[noreturn]] static void ThrowOutOfRange(const std::string& message);
};

// ---- Template definitions ----

template <class T>
T& Tools::Require(T* object, const char* operation) {
  if (object == nullptr) {
    throw ruvo::NullReferenceError(std::string(operation) + ": the object is missing");
  }
  return *object;
}

template <class T>
T* Tools::GetChildComponent(std::string_view uri, ruvo::engine::Transform* parent, bool isLog) {
  if (parent == nullptr) return nullptr;
  ruvo::engine::Transform* child = FindChild(*parent, uri, isLog);
  return child != nullptr ? child->GetGameObject().template GetComponent<T>() : nullptr;
}

template <class T>
T* Tools::GetChildComponent(ruvo::engine::Transform* parent, std::string_view uri, bool isLog) {
  return GetChildComponent<T>(uri, &Require(parent, "GetChildComponent"), isLog);
}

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
