#pragma once
// A growable byte buffer with a read/write position: what the channel hands its helper to
// serialise a packet into, or to decode a header or a packet from. Reads never pass the
// length; writes extend it. A stream made with View reads bytes it does not own (the
// channel's receive buffer, without a copy); writing to it first copies them.
#include <cstddef>
#include <cstdint>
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
  static MemoryStream View(const std::uint8_t* data, std::size_t size) noexcept;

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
  void SetLength(std::size_t length);
  /// Makes room for at least `capacity` bytes in all, so that writes up to it allocate
  /// nothing; repeated calls grow the room geometrically.
  void Reserve(std::size_t capacity);

  /// Copies up to `count` bytes from the position into `out` and advances; returns how many.
  std::size_t Read(std::uint8_t* out, std::size_t count) noexcept;
  /// Writes `count` bytes at the position (overwriting, then extending) and advances.
  void Write(const std::uint8_t* in, std::size_t count);

  /// The bytes held.
  const std::uint8_t* Data() const noexcept { return view_; }
  /// The bytes held, writable (a view is copied first).
  std::uint8_t* MutableData();
  /// Gives the bytes away as a vector and empties the stream.
  std::vector<std::uint8_t> Take();

 private:
  void Own();

  std::vector<std::uint8_t> data_;  // the bytes, unless this is a view
  const std::uint8_t* view_ = nullptr;
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  bool borrowed_ = false;
};

}  // namespace ruvo::framework
