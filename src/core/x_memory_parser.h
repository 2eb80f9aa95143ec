#pragma once
// A typed, read-only view over a byte buffer: item i is the record T whose image starts at
// byte i * sizeof(T). Every index is checked against the buffer as it is at the time of the
// read, so a record is either read whole from inside the buffer or refused with
// ArgumentOutOfRangeError; nothing is ever read past its end. MaxCount is kept as given and
// does not limit the indexes (the buffer does).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "core/bytes.h"

namespace Ruvo {

class XMemoryParserBase {
 protected:
  // ArgumentOutOfRangeError naming the index, the record size and the buffer length.
  [[noreturn]] static void ThrowIndexOutOfRange(int index, std::size_t recordSize,
                                                std::size_t byteLength);
  // ArgumentOutOfRangeError for a negative MaxCount.
  static int CheckMaxCount(int maxCount);
  // NullReferenceError for a missing array.
  static void CheckArray(const Bytes* bytes);
  // NullReferenceError for a null address of a non-empty region.
  static void CheckAddress(const void* address, std::size_t byteLength);
};

template <typename T>
class XMemoryParser : private XMemoryParserBase {
  static_assert(std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>,
                "XMemoryParser reads plain fixed-size records");

 public:
  /// Views `bytes`, which the parser keeps for its whole life.
  XMemoryParser(Bytes bytes, int maxCount)
      : XMemoryParser(std::make_shared<const Bytes>(std::move(bytes)), maxCount) {}

  /// Views a shared array, kept alive for the parser's whole life; reads follow its current
  /// length. NullReferenceError when `bytes` is missing.
  XMemoryParser(std::shared_ptr<const Bytes> bytes, int maxCount)
      : bytes_(std::move(bytes)), max_count_(CheckMaxCount(maxCount)) {
    CheckArray(bytes_.get());
  }

  /// Views `byteLength` bytes at `address`, which the caller keeps alive and in place.
  /// NullReferenceError for a null address of a non-empty region.
  XMemoryParser(const void* address, std::size_t byteLength, int maxCount)
      : address_(static_cast<const std::uint8_t*>(address)),
        address_length_(byteLength),
        max_count_(CheckMaxCount(maxCount)) {
    CheckAddress(address, byteLength);
  }

  /// The count given at construction.
  int MaxCount() const { return max_count_; }

  /// Length of the viewed buffer in bytes.
  std::size_t ByteLength() const { return Memory().size(); }

  /// Number of whole records inside the buffer.
  std::size_t Count() const { return ByteLength() / sizeof(T); }

  /// Record `index`; ArgumentOutOfRangeError unless it lies wholly inside the buffer.
  T Get(int index) const {
    const std::span<const std::uint8_t> memory = Memory();
    if (index < 0 || static_cast<std::size_t>(index) >= memory.size() / sizeof(T)) {
      ThrowIndexOutOfRange(index, sizeof(T), memory.size());
    }
    T record{};
    std::memcpy(&record, memory.data() + static_cast<std::size_t>(index) * sizeof(T), sizeof(T));
    return record;
  }

  /// Same as Get.
  T operator[](int index) const { return Get(index); }

 private:
  std::span<const std::uint8_t> Memory() const {
    if (bytes_) return {bytes_->data(), bytes_->size()};
    return {address_, address_length_};
  }

  std::shared_ptr<const Bytes> bytes_;
  const std::uint8_t* address_ = nullptr;
  std::size_t address_length_ = 0;
  int max_count_ = 0;
};

}  // namespace Ruvo
