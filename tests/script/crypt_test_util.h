/*
 * Converts between text, hex and Bytes for the cipher tests, and keeps changes to Crypt's static
 * values from leaking out of a test.
 */
#pragma once
// Small helpers shared by the cipher tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/bytes.h"
#include "script/crypt.h"

namespace Ruvo::test {

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes FromHex(std::string_view hex) {
  Bytes out;
  // Takes two digits per byte, so "0b9b" gives 0x0B and 0x9B. A single digit left at the end is
  // ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

inline std::string ToHex(const Bytes& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0F]);
  }
  return out;
}

// Puts the three shared values back after a test assigns them.
class CryptStateTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Crypt::SetABPassWord(ab_);
    Crypt::SetNetMsgPassWord(net_);
    Crypt::LuaHeadName = tag_;
  }

 private:
  // These initialisers run when the fixture is constructed, before the test body, so they capture
  // the values TearDown must restore.
  std::string ab_ = Crypt::ABPassWord();
  std::string net_ = Crypt::NetMsgPassWord();
  std::string tag_ = Crypt::LuaHeadName;
};

}  // namespace Ruvo::test
