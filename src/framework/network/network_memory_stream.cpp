#include "framework/network/network_memory_stream.h"

#include <algorithm>
#include <utility>

namespace ruvo::framework {

MemoryStream::MemoryStream(MemoryStream&& o) noexcept
    : data_(std::move(o.data_)),
      view_(o.borrowed_ ? o.view_ : data_.data()),
      length_(std::exchange(o.length_, 0)),
      position_(std::exchange(o.position_, 0)),
      borrowed_(std::exchange(o.borrowed_, false)) {
  o.data_.clear();
  o.view_ = nullptr;
}

MemoryStream& MemoryStream::operator=(MemoryStream&& o) noexcept {
  if (this != &o) {
    data_ = std::move(o.data_);
    borrowed_ = std::exchange(o.borrowed_, false);
    view_ = borrowed_ ? o.view_ : data_.data();
    length_ = std::exchange(o.length_, 0);
    position_ = std::exchange(o.position_, 0);
    o.data_.clear();
    o.view_ = nullptr;
  }
  return *this;
}

void MemoryStream::Own() {
  if (!borrowed_) return;
  data_.assign(view_, view_ + length_);
  borrowed_ = false;
  view_ = data_.data();
}

void MemoryStream::Extend(std::size_t length) {
  Own();
  if (length <= length_) {
    length_ = length;
  } else {
    // Spare room holds old bytes: the new ones read as zero, as if just appended.
    const std::size_t spare = std::min(length, data_.size());
    if (spare > length_) std::fill(data_.begin() + static_cast<std::ptrdiff_t>(length_),
                                   data_.begin() + static_cast<std::ptrdiff_t>(spare), 0);
    if (length > data_.size()) data_.resize(length);
    view_ = data_.data();
    length_ = length;
  }
  if (position_ > length_) position_ = length_;
}

void MemoryStream::Grow(std::size_t capacity) {
  Own();
  // Grown geometrically: a stream that packets are appended to reserves a little more each
  // time, and exact growth would copy the whole stream every time.
  if (capacity > data_.capacity()) data_.reserve(std::max(capacity, data_.capacity() * 2));
  view_ = data_.data();
}

void MemoryStream::Append(const std::uint8_t* in, std::size_t count) {
  Own();
  // Overwrite what lies past the position, append the rest: appending copies straight in,
  // where growing with resize would first zero the new bytes.
  const std::size_t overlap = std::min(count, data_.size() - position_);
  if (overlap > 0) std::memcpy(data_.data() + position_, in, overlap);
  if (overlap < count) data_.insert(data_.end(), in + overlap, in + count);
  view_ = data_.data();
  position_ += count;
  length_ = std::max(length_, position_);
}

std::uint8_t* MemoryStream::MutableData() {
  Own();
  return data_.data();
}

std::vector<std::uint8_t> MemoryStream::Take() {
  Own();
  data_.resize(length_);  // spare room is not the stream's bytes
  std::vector<std::uint8_t> out = std::move(data_);
  data_.clear();
  view_ = nullptr;
  length_ = position_ = 0;
  return out;
}

}  // namespace ruvo::framework
