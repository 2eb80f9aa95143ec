#pragma once
// A growable byte buffer with a read/write position: what the channel hands its helper to
// serialise a packet into, or to decode a header or a packet from. Reads never pass the
// length; writes extend it. A stream made with View reads bytes it does not own (the
// channel's receive buffer, without a copy); writing to it first copies them.
//
// Every packet sent or received goes through a stream, so the common calls are inline: a
// write that fits the room the stream already has is a bounds check and a memcpy.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ruvo::framework {

class MemoryStream {
 public:
  MemoryStream() = default;
  /// A stream holding `bytes`, positioned at 0.
  explicit MemoryStream(std::vector<std::uint8_t> bytes)
      : data_(std::move(bytes)), view_(data_.data()), length_(data_.size()) {}
  /// A stream holding a copy of `size` bytes at `data`, positioned at 0.
  MemoryStream(const std::uint8_t* data, std::size_t size)
      : MemoryStream(std::vector<std::uint8_t>(data, data + size)) {}
  /// A stream reading the `size` bytes at `data`, which must outlive it.
  static MemoryStream View(const std::uint8_t* data, std::size_t size) noexcept {
    MemoryStream s;
    s.view_ = data;
    s.length_ = size;
    s.borrowed_ = true;
    return s;
  }

  MemoryStream(MemoryStream&& o) noexcept;
  MemoryStream& operator=(MemoryStream&& o) noexcept;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  /// Number of bytes held.
  std::size_t Length() const noexcept { return length_; }
  /// The read/write position, 0 to Length().
  std::size_t Position() const noexcept { return position_; }
  /// Moves the position; past the length it is clamped to the length.
  void SetPosition(std::size_t position) noexcept {
    position_ = position < length_ ? position : length_;
  }
  /// Bytes from the position to the end.
  std::size_t Remaining() const noexcept { return length_ - position_; }
  /// Cuts or zero-extends the stream to `length`; the position stays within it.
  void SetLength(std::size_t length) {
    if (!borrowed_ && length <= length_) [[likely]] {
      length_ = length;  // the bytes past it stay as spare room
      if (position_ > length) position_ = length;
      return;
    }
    Extend(length);
  }
  /// Makes room for at least `capacity` bytes in all, so that writes up to it allocate
  /// nothing; repeated calls grow the room geometrically.
  void Reserve(std::size_t capacity) {
    if (!borrowed_ && capacity <= data_.capacity()) [[likely]] return;
    Grow(capacity);
  }

  /// Copies up to `count` bytes from the position into `out` and advances; returns how many.
  std::size_t Read(std::uint8_t* out, std::size_t count) noexcept {
    const std::size_t n = count < Remaining() ? count : Remaining();
    if (n > 0) std::memcpy(out, view_ + position_, n);
    position_ += n;
    return n;
  }
  /// Writes `count` bytes at the position (overwriting, then extending) and advances.
  void Write(const std::uint8_t* in, std::size_t count) {
    if (count == 0) return;
    if (std::uint8_t* at = TryClaim(count)) [[likely]] {
      std::memcpy(at, in, count);
      return;
    }
    Append(in, count);
  }

  /// Where `count` bytes at the position start when the stream has room for them without
  /// growing: the position (and the length, if passed) move past them, and the caller writes
  /// them all. Null, changing nothing, when there is no such room (use Write).
  std::uint8_t* TryClaim(std::size_t count) noexcept {
    // Owned bytes past the length are spare room left by an earlier cut: written in place.
    if (borrowed_ || count > data_.size() - position_) return nullptr;
    std::uint8_t* at = data_.data() + position_;
    position_ += count;
    if (position_ > length_) length_ = position_;
    return at;
  }

  /// The bytes held.
  const std::uint8_t* Data() const noexcept { return view_; }
  /// The bytes held, writable (a view is copied first).
  std::uint8_t* MutableData();
  /// Gives the bytes away as a vector and empties the stream.
  std::vector<std::uint8_t> Take();

 private:
  void Own();
  void Extend(std::size_t length);
  void Grow(std::size_t capacity);
  void Append(const std::uint8_t* in, std::size_t count);

  // The bytes, unless this is a view. Its size may pass length_: the bytes past the length
  // are spare room, so that a stream cut and refilled (one per packet) writes in place.
  std::vector<std::uint8_t> data_;
  const std::uint8_t* view_ = nullptr;
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  bool borrowed_ = false;
};

}  // namespace ruvo::framework
