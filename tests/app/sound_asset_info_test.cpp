// Sound lengths read from WAVE headers, and what the host's resolver tells the sound service.
#include "app/sound_asset_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ruvo::app {
namespace {

std::string U32(std::uint32_t v) {
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
          static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
}

// fmt chunk of a PCM file with `byteRate` bytes a second (the other fields do not matter here).
std::string Fmt(std::uint32_t byteRate) {
  return "fmt " + U32(16) + std::string("\x01\x00\x01\x00", 4) + U32(byteRate) + U32(byteRate) +
         std::string("\x01\x00\x08\x00", 4);
}

std::string Wave(const std::string& chunks) { return "RIFF" + U32(4 + chunks.size()) + "WAVE" + chunks; }

TEST(WaveLengthSecondsTest, ReadsTheDataChunkAgainstTheByteRate) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<float> seconds;
  };
  const std::string data8000 = "data" + U32(8000) + std::string(8000, '\x80');
  const Case cases[] = {
      {"one second", Wave(Fmt(8000) + data8000), 1.0f},
      {"a padded odd chunk before the data",
       Wave(Fmt(4000) + "LIST" + U32(3) + "abc" + std::string(1, '\0') + data8000), 2.0f},
      {"data cut short plays what is there",
       Wave(Fmt(8000) + "data" + U32(80000) + std::string(4000, '\x80')), 0.5f},
      {"no RIFF header", "RIFX" + U32(4) + "WAVE", std::nullopt},
      {"too short for a header", "RIFF", std::nullopt},
      {"data before fmt", Wave(data8000 + Fmt(8000)), std::nullopt},
      {"zero byte rate", Wave(Fmt(0) + data8000), std::nullopt},
      {"fmt chunk too small", Wave("fmt " + U32(4) + "abcd" + data8000), std::nullopt},
      {"a chunk size past the end", Wave(Fmt(8000) + "LIST" + U32(0xFFFFFFF0u) + "x"),
       std::nullopt},
      {"no data chunk", Wave(Fmt(8000)), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<float> got = WaveLengthSeconds(c.bytes);
    ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.what;
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.seconds) << c.what;
    }
  }
}

}  // namespace
}  // namespace ruvo::app
