/*
 * Checks what the application reports about its surroundings: system language, platform, network,
 * screen, data folder and device facts. Language and folder detection take a getter in place of
 * the real environment, so FakeEnv can feed them chosen variables, and the tests change those step
 * by step to show which one wins. Application values are tried first as defaults and then as
 * overrides, while SystemInfo is read from the real host, so mostly its shape is checked. SHA-256
 * is held against known digests.
 */
#include "engine/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "common/errors.h"
#include "support/temp_folder.h"

namespace ruvo::engine {
namespace {

// A fake environment for detection functions.
struct FakeEnv {
  std::map<std::string, std::string> vars;
  // The getter keeps a pointer to this object, so the FakeEnv must outlive it. It looks names up
  // when called and returns nullptr for a missing one but "" for an empty one, a difference the
  // detection test relies on.
  std::function<const char*(const char*)> Getter() const {
    return [this](const char* name) -> const char* {
      auto it = vars.find(name);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
  }
};

TEST(SystemLanguage, FromLocaleValues) {
  struct Case {
    const char* locale;
    SystemLanguage expected;
  } cases[] = {
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_SG", SystemLanguage::ChineseSimplified},
      {"zh", SystemLanguage::ChineseSimplified},
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh-Hant", SystemLanguage::ChineseTraditional},
      {"en_US.UTF-8", SystemLanguage::English},
      {"ko_KR.EUC-KR", SystemLanguage::Korean},
      {"ja_JP", SystemLanguage::Japanese},
      {"fr_FR@euro", SystemLanguage::French},
      {"pt_BR", SystemLanguage::Portuguese},
      {"nb_NO", SystemLanguage::Norwegian},
      {"C", SystemLanguage::English},
      {"POSIX", SystemLanguage::English},
      {"C.UTF-8", SystemLanguage::English},
      {"", SystemLanguage::English},
      {"xx_YY", SystemLanguage::Unknown},
      {"tlh", SystemLanguage::Unknown},
  };
  // For Chinese the region or script picks the variant, and plain "zh" counts as simplified.
  // Encodings and modifiers such as ".UTF-8" or "@euro" do not affect the result.
  for (const Case& c : cases) {
    EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.expected) << c.locale;
  }
}

TEST(SystemLanguage, DetectionHonoursVariablePrecedence) {
  FakeEnv env;
  EXPECT_EQ(DetectSystemLanguage(env.Getter()), SystemLanguage::English);  // nothing set
  // From here each step sets a stronger variable and leaves the weaker ones in place: LC_MESSAGES
  // beats LANG, and LC_ALL beats both.
  env.vars["LANG"] = "de_DE.UTF-8";
  EXPECT_EQ(DetectSystemLanguage(env.Getter()), SystemLanguage::German);
  env.vars["LC_MESSAGES"] = "ko_KR.UTF-8";
  EXPECT_EQ(DetectSystemLanguage(env.Getter()), SystemLanguage::Korean);
  env.vars["LC_ALL"] = "";  // empty counts as unset
  EXPECT_EQ(DetectSystemLanguage(env.Getter()), SystemLanguage::Korean);
  env.vars["LC_ALL"] = "zh_TW";
  EXPECT_EQ(DetectSystemLanguage(env.Getter()), SystemLanguage::ChineseTraditional);
}

TEST(SystemLanguage, NamesRoundTrip) {
  // The loop relies on the enumerators running from 0 without gaps and on Unknown being the last;
  // a language added after Unknown would go untested.
  for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
    auto lang = static_cast<SystemLanguage>(i);
    EXPECT_EQ(ParseSystemLanguage(SystemLanguageName(lang)), lang);
  }
  EXPECT_EQ(SystemLanguageName(SystemLanguage::ChineseSimplified), "ChineseSimplified");
  EXPECT_FALSE(ParseSystemLanguage("english").has_value());
}

TEST(Application, DefaultsAndOverrides) {
  Application app;
  EXPECT_EQ(app.Platform(), RuntimePlatform::Linux);
  // The platform's name is not its enumerator's spelling, unlike the names tested at the end.
  EXPECT_EQ(RuntimePlatformName(app.Platform()), "LinuxPlayer");
  EXPECT_FALSE(app.IsMobilePlatform());
  app.SetPlatform(RuntimePlatform::Android);
  EXPECT_TRUE(app.IsMobilePlatform());
  EXPECT_EQ(app.Version(), "0.1.0");
  EXPECT_EQ(app.ProductName(), "Ruvo");
  EXPECT_FALSE(app.EngineVersion().empty());
  app.SetSystemLanguage(SystemLanguage::Korean);
  EXPECT_EQ(app.GetSystemLanguage(), SystemLanguage::Korean);
  app.SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(app.InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
  // An empty optional drops the override, so the next read must agree with fresh detection.
  app.SetInternetReachability(std::nullopt);
  NetworkReachability detected = app.InternetReachability();
  EXPECT_EQ(detected, DetectNetworkReachability());
  EXPECT_EQ(app.GetScreen().width, 1920);
  EXPECT_EQ(app.GetScreen().height, 1080);
  // GetScreen hands out a reference, so the write reaches the application's own screen, as the
  // second read shows.
  app.GetScreen().width = 720;
  EXPECT_EQ(app.GetScreen().width, 720);
}

TEST(Application, OpenUrlOnlyRecords) {
  Application app;
  std::string seen;
  // No opener is set yet, so the address is just stored, with its shell characters unchanged.
  app.OpenURL("https://example.invalid/a?b=1;rm -rf");
  EXPECT_EQ(app.LastOpenedUrl(), "https://example.invalid/a?b=1;rm -rf");
  app.SetUrlOpener([&](const std::string& u) { seen = u; });
  app.OpenURL("market://details?id=x");
  EXPECT_EQ(seen, "market://details?id=x");
}

TEST(Application, PersistentFolderDefaultsAndSafeNames) {
  FakeEnv env;
  env.vars["HOME"] = "/fake-home";
  EXPECT_EQ(Application::DefaultPersistentDataPath("Ruvo", env.Getter()),
            "/fake-home/.local/share/ruvo/Ruvo");
  // A relative XDG_DATA_HOME counts as unset, so the path still comes from HOME.
  env.vars["XDG_DATA_HOME"] = "relative/ignored";
  EXPECT_EQ(Application::DefaultPersistentDataPath("Ruvo", env.Getter()),
            "/fake-home/.local/share/ruvo/Ruvo");
  env.vars["XDG_DATA_HOME"] = "/data";
  EXPECT_EQ(Application::DefaultPersistentDataPath("Ruvo", env.Getter()), "/data/ruvo/Ruvo");
  // A product name cannot leave the folder.
  EXPECT_EQ(Application::DefaultPersistentDataPath("../../etc", env.Getter()),
            "/data/ruvo/.._.._etc");
  // ".." has no slash to replace yet would name the parent folder, so it gets a leading
  // underscore. An empty name would mean the base folder itself and becomes "_".
  EXPECT_EQ(Application::SafeFolderName(".."), "_..");
  EXPECT_EQ(Application::SafeFolderName(""), "_");
  EXPECT_EQ(Application::SafeFolderName("My Game-2.0"), "My Game-2.0");
}

TEST(Application, PersistentFolderIsCreatedOnDemand) {
  namespace fs = std::filesystem;
  ruvo::testing::TempFolder temp("engine");
  const fs::path dir = temp / "nested";
  Application app;
  app.SetPersistentDataPath(dir.string());
  // This check must come before PersistentDataPath is called, because that call creates the
  // folder; setting the path does not.
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_EQ(app.PersistentDataPath(), dir.string());
  EXPECT_TRUE(fs::is_directory(dir));

  // A folder that cannot be created is an IOError when insisted upon.
  const fs::path file = temp / "file";
  // A regular file cannot contain a folder, so creating "sub" below it fails whatever rights the
  // test runs with.
  ASSERT_TRUE(ruvo::testing::WriteTextFile(file, ""));
  app.SetPersistentDataPath((file / "sub").string());
  EXPECT_THROW(app.EnsurePersistentDataFolder(), IOError);
}

TEST(SystemInfo, DetectedFactsAreFilledAndTheIdIsDerived) {
  SystemInfo a = SystemInfo::Detect("com.ruvo.game");
  SystemInfo b = SystemInfo::Detect("com.other.app");
  EXPECT_GE(a.processor_count, 1);
  EXPECT_FALSE(a.device_model.empty());
  EXPECT_FALSE(a.operating_system.empty());
  EXPECT_FALSE(a.device_name.empty());
  EXPECT_EQ(a.graphics_device_name, "Null Device");
  // A host may yield no identifier, reported as "n/a"; the length and salt checks would then mean
  // nothing and are skipped.
  if (a.device_unique_identifier != "n/a") {
    EXPECT_EQ(a.device_unique_identifier.size(), 40u);
    EXPECT_NE(a.device_unique_identifier, b.device_unique_identifier);  // salted per app
    // The same application id must give the same identifier on each detection, or it could not
    // recognise a device.
    EXPECT_EQ(a.device_unique_identifier,
              SystemInfo::Detect("com.ruvo.game").device_unique_identifier);
  }
}

TEST(SystemInfo, Sha256KnownVectors) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // This message has 56 bytes: with the padding byte and the 8-byte length it needs 65, so it
  // spills into a second 64-byte block, which the two shorter inputs never reach.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(EnumNames, AreTheEnumeratorNames) {
  // One value of each enum is sampled here, not the whole range as for SystemLanguage.
  EXPECT_EQ(NetworkReachabilityName(NetworkReachability::ReachableViaLocalAreaNetwork),
            "ReachableViaLocalAreaNetwork");
  EXPECT_EQ(ApplicationInstallModeName(ApplicationInstallMode::DeveloperBuild), "DeveloperBuild");
  EXPECT_EQ(ApplicationSandboxTypeName(ApplicationSandboxType::NotSandboxed), "NotSandboxed");
  EXPECT_EQ(ScreenOrientationName(ScreenOrientation::LandscapeLeft), "LandscapeLeft");
}

}  // namespace
}  // namespace ruvo::engine
