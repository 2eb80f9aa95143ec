// UI asset loading: the atlas and sprite names LoadSpriteFromAtlas takes, the success and
// failure events of the three loads with their messages, statuses and senders, the fades as
// timed steps, and the late atlas loader.
#include "ui/ui_extension.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "framework/resource/sprite_asset.h"
#include "ui/sprite_atlas_loader.h"
#include "ui/ui_forms_host.h"

namespace ruvo::testing {
namespace {

using framework::LogLevel;
using Ruvo::UIExtension;

// The PNG signature and an IHDR chunk header: enough for a sprite's size.
std::string Png(int width, int height) {
  // The length is given because the literal holds zero bytes, at which a plain C string would end:
  // 8 signature bytes, 4 of chunk length and 4 of chunk type make 16.
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores its sizes with the high byte first, so a width of 8 is written as 0, 0, 0, 8.
  for (int v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      b.push_back(static_cast<char>((v >> shift) & 0xFF));
  }
  // Five zero bytes fill the rest of the IHDR data after the two sizes; no checksum or pixels
  // follow.
  return b + std::string(5, '\0');
}

// Every load event reaches `events` as one line of its properties, and the sender's tag.
constexpr const char* kRecordEvents = R"lua(
events = {}
local function add(s) events[#events + 1] = s end
local function tag(sender) return type(sender) == "table" and sender.tag or tostring(sender) end
local C = Ruvo.LuaCallStatic
C.AddEvent(Ruvo.LoadAssetSuccessEventArgs.EventId, function(sender, e)
  add(table.concat({"asset ok", e.AssetName, e.Asset, tag(e.UserData), tag(sender)}, "|"))
end)
C.AddEvent(Ruvo.LoadAssetFailureEventArgs.EventId, function(sender, e)
  add(table.concat({"asset failed", e.AssetName, e.Status, e.Message, tag(e.UserData),
                    tag(sender)}, "|"))
end)
C.AddEvent(Ruvo.LoadSpriteSuccessEventArgs.EventId, function(sender, e)
  add(table.concat({"sprite ok", e.SpriteName, e.AtlasName, e.Sprite.name, e.Sprite.width,
                    e.Sprite.height, e.SpriteAtlas and e.SpriteAtlas.name or "no atlas",
                    tag(e.UserData), tag(sender)}, "|"))
end)
C.AddEvent(Ruvo.LoadSpriteFailureEventArgs.EventId, function(sender, e)
  add(table.concat({"sprite failed", e.SpriteName, e.AtlasName, e.Status, e.Message,
                    tag(e.UserData), tag(sender)}, "|"))
end)
img = {tag = "img"}
)lua";

// Runs the loads in a started host whose scripts record every event, so the tests compare plain
// strings. A nil user data or sender is written as "nil", and a table as its tag.
class UIExtensionTest : public UIFormsHost {
 protected:
  void SetUp() override {
    // An atlas entry may be an object with a size or just a name, and both kinds stand in one list
    // here.
    WritePackaged("Assets/BundleResources/UI/Icons/Common.spriteatlas",
                  R"({"sprites": [{"name": "coin", "width": 32, "height": 16}, "gem"]})");
    // This one exists and is valid JSON, but its sprite list is a number, so it fails differently
    // from a missing atlas.
    WritePackaged("Assets/BundleResources/UI/Icons/Broken.spriteatlas", R"({"sprites": 3})");
    WritePackaged("Assets/BundleResources/UI/Icons/star.png", Png(8, 4));
    WritePackaged("Assets/BundleResources/UI/Icons/fake.png", "not an image");
    WritePackaged("Assets/BundleResources/UI/Icons/notes.txt", "some text");
    WritePackaged("Assets/BundleResources/UI/UIImage/Late.spriteatlas",
                  R"({"sprites": ["a", "b", "c"]})");
    // The assets are written before the host starts and initialises its packaged resources. The
    // recording script comes after, since it needs the running host to subscribe.
    Start();
    Run(kRecordEvents);
  }
  // Events count from 1, as in Lua. An index past the end gives "none", so a missing event shows
  // as a readable mismatch.
  std::string Event(int i) {
    return Run("return events[" + std::to_string(i) + "] or 'none'")[0].As<std::string>();
  }
  int EventCount() { return Run("return #events")[0].As<int>(); }
};

TEST(UIExtensionNames, LoadSpriteFromAtlasSplitsAtTheLastSlashAndDot) {
  struct Case {
    const char* asset;
    const char* atlas;
    const char* sprite;
  };
  // The last slash ends the atlas name, and only a dot after it starts an extension: "set.2" keeps
  // its dot, and "coin.big.png" loses just ".png". A trailing slash leaves an empty sprite name.
  const Case cases[] = {
      {"Icons/Common/coin.png", "Icons/Common.spriteatlas", "coin"},
      {"Icons/coin", "Icons.spriteatlas", "coin"},
      {"Icons/set.2/coin", "Icons/set.2.spriteatlas", "coin"},
      {"Icons/coin.big.png", "Icons.spriteatlas", "coin.big"},
      {"/coin", ".spriteatlas", "coin"},
      {"Icons/", "Icons.spriteatlas", ""},
  };
  for (const Case& c : cases) {
    const auto names = UIExtension::SplitAtlasSpriteName(c.asset);
    EXPECT_EQ(names.atlasName, c.atlas) << c.asset;
    EXPECT_EQ(names.spriteName, c.sprite) << c.asset;
  }
  // Without a slash there is no atlas part to take, so the name is refused with an exception.
  EXPECT_THROW(UIExtension::SplitAtlasSpriteName("coin.png"), ArgumentError);
}

TEST_F(UIExtensionTest, SpritesComeOutOfTheirAtlasOrFailWithTheAtlasNamed) {
  Run(R"(local U = Ruvo.UIExtension
         U.LoadSpriteFromAtlas("Icons/Common/coin.png", img)
         U.LoadSpriteFromAtlas("Icons/Common/ruby.png", img)
         U.LoadSpriteFromAtlas("Icons/Missing/coin.png", img, 10000)
         U.LoadSpriteFromAtlas("Icons/Broken/coin")
         ok, err = pcall(U.LoadSpriteFromAtlas, "coin.png", img))");
  // The exception for a bad name reaches the script as an ordinary Lua error, which pcall catches
  // with its message.
  EXPECT_FALSE(Global<bool>("ok"));
  EXPECT_NE(Global<std::string>("err").find("has no '/'"), std::string::npos);
  // The results arrive as events while frames run, so they are counted only after stepping.
  Frames(2);
  ASSERT_EQ(EventCount(), 4) << "the name without '/' loaded nothing";
  // After the two requested names come the sprite's own name, width and height, then the loaded
  // atlas, the user data and the sender. The image passed in is the sender, not the user data.
  EXPECT_EQ(Event(1), "sprite ok|coin|Icons/Common.spriteatlas|coin|32|16|Common|nil|img");
  EXPECT_EQ(Event(2),
            "sprite failed|ruby|Icons/Common.spriteatlas|1|load sprite altas:Icons/Common/ruby.png,"
            " failed. sprite:ruby is not in altas:Icons/Common.spriteatlas|nil|img");
  // Finding the prefix at position 0 is a starts-with test; the rest of the message is left open.
  EXPECT_EQ(Event(3).rfind("sprite failed|coin|Icons/Missing.spriteatlas|1|", 0), 0u) << Event(3);
  EXPECT_EQ(Event(4).rfind("sprite failed|coin|Icons/Broken.spriteatlas|5|Asset ", 0), 0u)
      << "a file that is no atlas fails as an asset error: " << Event(4);
  EXPECT_NE(Event(4).find("|nil|nil"), std::string::npos) << "no image, no sender";
}

TEST_F(UIExtensionTest, LoadSpriteGivesTheSpriteOrTheMessageNamingIt) {
  Run(R"(local U = Ruvo.UIExtension
         U.LoadSprite("Icons/star.png", img)
         U.LoadSprite("Icons/notes.txt", img)
         U.LoadSprite("Icons/fake.png"))");
  Frames(2);
  ASSERT_EQ(EventCount(), 3);
  // The empty field after the path is the atlas name, which a directly loaded sprite does not
  // have.
  EXPECT_EQ(Event(1), "sprite ok|Icons/star.png||star|8|4|no atlas|nil|img");
  // A text file loads but yields no sprite, which gives status 1; the broken PNG below fails while
  // being read and gives status 5.
  EXPECT_EQ(Event(2),
            "sprite failed|Icons/notes.txt||1|load sprite:Icons/notes.txt, failed|nil|img");
  EXPECT_EQ(Event(3).rfind("sprite failed|Icons/fake.png||5|", 0), 0u) << Event(3);
  EXPECT_NE(Event(3).find("is not a PNG image"), std::string::npos);
}

TEST_F(UIExtensionTest, LoadAssetReportsWithTheUserDataAndNoSender) {
  Run(R"(local U = Ruvo.UIExtension
         U.LoadAsset("Assets/BundleResources/UI/Icons/notes.txt", {tag = "mine"})
         U.LoadAsset("Assets/BundleResources/UI/Icons/none.txt", {tag = "lost"}, 7))");
  Frames(2);
  ASSERT_EQ(EventCount(), 2);
  EXPECT_EQ(Event(1), "asset ok|Assets/BundleResources/UI/Icons/notes.txt|some text|mine|nil");
  EXPECT_EQ(Event(2).rfind("asset failed|Assets/BundleResources/UI/Icons/none.txt|1|", 0), 0u);
  EXPECT_NE(Event(2).find("|lost|nil"), std::string::npos) << Event(2);

  // A load that succeeds without an asset is a failure of its own.
  UIExtension::AssetCallbacks().success("X.bytes", nullptr, 0.5f,
                                        std::any(Global<bind::LuaValue>("img")));
  Frames(1);
  ASSERT_EQ(EventCount(), 3);
  EXPECT_EQ(Event(3), "asset failed|X.bytes|1|load asset:X.bytes, failed|img|nil");
}

TEST_F(UIExtensionTest, FadesAreTimedStepsOfGameTime) {
  auto& go = engine_->GetScene().CreateGameObject("Panel");
  auto* group = go.AddComponent<engine::CanvasGroup>();
  int overs = 0;
  group->StartTimedStep(UIExtension::FadeToAlpha(*group, 0.25f, 0.0f, [&] { ++overs; }));
  EXPECT_EQ(group->Alpha(), 0.25f) << "a duration of 0 sets the target at once";
  EXPECT_EQ(overs, 1) << "and calls at once";

  group->StartTimedStep(UIExtension::FadeToAlpha(*group, 0.75f, 0.5f, [&] { ++overs; }));
  Frames(14);
  // The frames are 1/60 s, so 0.5 s takes 30 steps. The one made at the start and 14 frames give
  // 15, half of the way from 0.25 to 0.75, which is 0.5.
  EXPECT_NEAR(group->Alpha(), 0.25f + 0.5f * 15.0f / 30.0f, 1e-4f)
      << "the first advance at once, then one a frame";
  // These bring the total to 30 frames, enough to land exactly on the target and call back once.
  Frames(16);
  EXPECT_EQ(group->Alpha(), 0.75f);
  EXPECT_EQ(overs, 2);
  // More frames after the end must not call back again.
  Frames(10);
  EXPECT_EQ(overs, 2);

  auto* slider = go.AddComponent<engine::Slider>();
  slider->SetValue(1.0f);
  slider->StartTimedStep(UIExtension::SmoothValue(*slider, 0.0f, 0.25f));
  // 0.25 s is 15 frames, so 20 leave room to finish.
  Frames(20);
  EXPECT_EQ(slider->Value(), 0.0f);
}

TEST_F(UIExtensionTest, TheLateAtlasLoaderAnswersRequestsFromTheFrame) {
  SpriteAtlasLoader* loader = SpriteAtlasLoader::Get();
  ASSERT_NE(loader, nullptr) << "the host scene has one";
  std::shared_ptr<framework::SpriteAtlas> got;
  int answers = 0;
  // True means only that the request was accepted: "Gone" is accepted too and fails later, while
  // an empty tag is refused at once and never becomes pending.
  EXPECT_TRUE(SpriteAtlasLoader::RequestAtlas("Late", [&](auto atlas) {
    got = atlas;
    ++answers;
  }));
  EXPECT_TRUE(SpriteAtlasLoader::RequestAtlas("Gone", [&](auto) { ++answers; }));
  EXPECT_FALSE(SpriteAtlasLoader::RequestAtlas("", [&](auto) { ++answers; }));
  EXPECT_EQ(loader->PendingRequestCount(), 2u);
  Frames(3);
  // Only "Late" answers; the failure of "Gone" shows in the log and as an event instead.
  EXPECT_EQ(answers, 1) << "a failed load does not answer";
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->SpriteCount(), 3);
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "Assets/BundleResources/UI/UIImage/Gone.spriteatlas"));
  ASSERT_EQ(EventCount(), 1);
  // For a late atlas the tag fills both the sprite and the atlas name.
  EXPECT_EQ(Event(1).rfind("sprite failed|Gone|Gone|1|", 0), 0u) << Event(1);
  EXPECT_NE(Event(1).find("|nil|Gone"), std::string::npos) << "the tag is the sender";
}

}  // namespace
}  // namespace ruvo::testing
