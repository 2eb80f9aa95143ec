// Number, bit and random helpers of Tools.
#include <bit>
#include <climits>
#include <random>

#include "core/host_random.h"
#include "core/tools.h"

namespace Ruvo {

int Tools::GetNearestPower2(int n) {
  // Computed exactly: single precision rounds ln n, which gives a power below n just above
  // 2^k for large k (2^30 + 1 would give 2^30).
  if (n <= 0) return 0;
  if (n > (1 << 30)) return INT_MAX;
  return static_cast<int>(std::bit_ceil(static_cast<unsigned>(n)));
}

bool Tools::CheckPow2(int n) { return n > 0 && (n & (n - 1)) == 0; }

int Tools::GetGCD(int a, int b) {
  int larger = a > b ? a : b;
  int smaller = a > b ? b : a;
  while (smaller > 0) {
    const int rest = larger % smaller;
    larger = smaller;
    smaller = rest;
  }
  return larger;
}

int Tools::IntLerp(int from, int to) {
  if (from < to) return from + 1;
  if (from > to) return from - 1;
  return from;
}

bool Tools::Probability(float chancePercent) {
  // 2^24 + 1 equally likely points of [0, 100], both ends included.
  constexpr std::uint32_t kSteps = 1u << 24;
  const std::uint32_t k = std::uniform_int_distribution<std::uint32_t>(0, kSteps)(HostRandom());
  const auto r = static_cast<float>(static_cast<double>(k) * 100.0 / kSteps);
  return r <= chancePercent;
}

bool Tools::Probability(std::uint8_t chancePercent) {
  return std::uniform_int_distribution<int>(1, 100)(HostRandom()) <= chancePercent;
}

std::size_t Tools::RandomIndex(std::size_t count) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(HostRandom());
}

std::uint32_t Tools::MakeDword(std::uint16_t high, std::uint16_t low) {
  return (static_cast<std::uint32_t>(high) << 16) | low;
}

std::uint16_t Tools::LoWord(std::uint32_t value) { return static_cast<std::uint16_t>(value); }

std::uint16_t Tools::HiWord(std::uint32_t value) { return static_cast<std::uint16_t>(value >> 16); }

std::uint64_t Tools::MakeLong(std::uint32_t high, std::uint32_t low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::uint32_t Tools::HiInt(std::uint64_t value) { return static_cast<std::uint32_t>(value >> 32); }

std::uint32_t Tools::LowInt(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

std::int32_t Tools::BitNot(std::int32_t a) { return ~a; }

std::int32_t Tools::BitAnd(std::int32_t a, std::int32_t b) { return a & b; }

std::int32_t Tools::BitOr(std::int32_t a, std::int32_t b) { return a | b; }

std::int32_t Tools::BitXor(std::int32_t a, std::int32_t b) { return a ^ b; }

std::int32_t Tools::BitLShift(std::int32_t a, std::int32_t b) {
  // The count is taken mod 32 (a negative count too); shifting the unsigned image keeps the
  // bits that leave the top well defined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (b & 31));
}

std::int32_t Tools::BitRShift(std::int32_t a, std::int32_t b) { return a >> (b & 31); }

void Tools::ThrowOutOfRange(const std::string& message) {
  throw ruvo::ArgumentOutOfRangeError(message);
}

}  // namespace Ruvo
