// Sound lengths read from WAVE headers, and what the host's resolver tells the sound service.
#include "app/sound_asset_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/resource/resource_component.h"
#include "support/temp_folder.h"

namespace ruvo::app {
namespace {

// Lowest byte first, as RIFF stores its numbers: 8000 is 0x1F40 and becomes 40 1F 00 00.
std::string U32(std::uint32_t v) {
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
          static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
}

// fmt chunk of a PCM file with `byteRate` bytes a second (the other fields do not matter here).
std::string Fmt(std::uint32_t byteRate) {
  // The chunk holds 4 + 4 + 4 + 4 = 16 bytes, matching the size it states. The literals need their
  // explicit length, since they contain null bytes at which a plain conversion would stop.
  return "fmt " + U32(16) + std::string("\x01\x00\x01\x00", 4) + U32(byteRate) + U32(byteRate) +
         std::string("\x01\x00\x08\x00", 4);
}

// The RIFF size counts the four letters of "WAVE" as well as the chunks.
std::string Wave(const std::string& chunks) { return "RIFF" + U32(4 + chunks.size()) + "WAVE" + chunks; }

TEST(WaveLengthSecondsTest, ReadsTheDataChunkAgainstTheByteRate) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<float> seconds;
  };
  // The length is data bytes over byte rate, so these 8000 bytes last 1 second at 8000 a second
  // and 2 seconds at 4000.
  const std::string data8000 = "data" + U32(8000) + std::string(8000, '\x80');
  // The LIST chunk of size 3 is followed by a padding byte that its size leaves out; a reader that
  // ignored it would look for the next chunk one byte early. In the cut file the header claims
  // 80000 bytes but 4000 are there, giving 4000 / 8000 = 0.5 seconds. A faulty header gives no
  // length instead of an exception.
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
    // Checked first, so that when a length was read, an expected one is there to compare it with.
    ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.what;
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.seconds) << c.what;
    }
  }
}

TEST(WaveLengthSecondsTest, AFileIsReadAsItsBytesAre) {
  testing::TempFolder dir("wave");
  const std::string cut = Wave(Fmt(8000) + "data" + U32(80000) + std::string(4000, '\x80'));
  // The temporary stream is closed at the end of its statement, so the whole file is on disk
  // before it is read below.
  std::ofstream(dir / "cut.wav", std::ios::binary) << cut;
  std::ofstream(dir / "bad.wav", std::ios::binary) << "RIFF";
  // A file cut short must give the same 0.5 seconds as its bytes in memory, while a bad or missing
  // file gives no length.
  EXPECT_EQ(WaveFileLengthSeconds(dir / "cut.wav"), WaveLengthSeconds(cut));
  EXPECT_EQ(WaveFileLengthSeconds(dir / "bad.wav"), std::nullopt);
  EXPECT_EQ(WaveFileLengthSeconds(dir / "missing.wav"), std::nullopt);
}

class SoundAssetResolverTest : public ::testing::Test {
 protected:
  SoundAssetResolverTest() {
    // Both folders are set before the resource component is added to the scene.
    engine_->GetApplication().SetStreamingAssetsPath(packaged_.Path().string());
    engine_->GetApplication().SetPersistentDataPath(persistent_.Path().string());
    resource_ = engine_->GetScene()
                    .CreateGameObject("Framework")
                    .AddComponent<framework::ResourceComponent>();
    resource_->SetEditorResourceMode(true);
  }
  // The data is 8000 bytes in each file, so a sound lasts 8000 / byteRate seconds. Writing a name
  // again replaces the file.
  void WriteSound(const std::string& name, std::uint32_t byteRate) {
    std::ofstream(packaged_ / name, std::ios::binary)
        << Wave(Fmt(byteRate) + "data" + U32(8000) + std::string(8000, '\x80'));
  }

  testing::TempFolder packaged_{"sound-packaged"};
  testing::TempFolder persistent_{"sound-persistent"};
  // Declared after the folders, so the engine is destroyed before they are.
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
  framework::ResourceComponent* resource_ = nullptr;
};

TEST_F(SoundAssetResolverTest, ReadsALengthOncePerAssetAndTellsMissingOnesApart) {
  auto resolve = MakeSoundAssetResolver(*resource_);
  WriteSound("hit.wav", 8000);
  // The extension in capitals must be recognised as a WAVE file too.
  WriteSound("miss.WAV", 4000);
  std::ofstream(packaged_ / "theme.ogg") << "not read";
  EXPECT_EQ(resolve("hit.wav").lengthSeconds, 1.0f);
  EXPECT_EQ(resolve("miss.WAV").lengthSeconds, 2.0f);
  // The content is no real audio: the file is only found, so it exists but has no length.
  const framework::SoundAssetInfo ogg = resolve("theme.ogg");
  EXPECT_TRUE(ogg.exists);
  EXPECT_EQ(ogg.lengthSeconds, std::nullopt);  // plays until stopped
  EXPECT_FALSE(resolve("none.wav").exists);
  // The header was read on the first play: a later change of the file is not read again.
  WriteSound("hit.wav", 2000);
  // Read anew, the changed file would give 8000 / 2000 = 4 seconds.
  EXPECT_EQ(resolve("hit.wav").lengthSeconds, 1.0f);
}

TEST_F(SoundAssetResolverTest, ResolvingAfterTheResourceManagerIsGoneIsAClearError) {
  auto resolve = MakeSoundAssetResolver(*resource_);
  WriteSound("hit.wav", 8000);
  // Resolved once before the engine goes, so the error below must come even for an asset whose
  // length is already known.
  EXPECT_TRUE(resolve("hit.wav").exists);
  // Destroys the scene and the component with it; `resource_` dangles from here on and must not be
  // used.
  engine_.reset();
  try {
    resolve("hit.wav");
    ADD_FAILURE() << "resolved through a destroyed resource manager";
  } catch (const InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "the resource manager is destroyed");
  }
}

}  // namespace
}  // namespace ruvo::app
