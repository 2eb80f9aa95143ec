#pragma once
// Facts about the running application and its platform. Every value has a default read from
// this machine (or a headless default) and can be overridden, so tests and the runner decide
// what the game sees. Nothing here is secret; nothing is logged.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/system_info.h"
#include "engine/system_language.h"

namespace ruvo::engine {

enum class RuntimePlatform {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
  Linux = LinuxPlayer,  // this build's platform
  LinuxEditor = 16,
  WebGLPlayer = 17,
};

/// The enumerator's name ("LinuxPlayer" for Linux).
std::string_view RuntimePlatformName(RuntimePlatform platform);

enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

/// The enumerator's name ("ReachableViaLocalAreaNetwork").
std::string_view NetworkReachabilityName(NetworkReachability reachability);
/// Local network when a non-loopback interface is up with an address, else not reachable.
NetworkReachability DetectNetworkReachability();

enum class ApplicationInstallMode { Unknown, Store, DeveloperBuild, Adhoc, Enterprise, Editor };
/// The enumerator's name ("DeveloperBuild").
std::string_view ApplicationInstallModeName(ApplicationInstallMode mode);

enum class ApplicationSandboxType { Unknown, NotSandboxed, Sandboxed, SandboxBroken };
/// The enumerator's name ("NotSandboxed").
std::string_view ApplicationSandboxTypeName(ApplicationSandboxType type);

class Application {
 public:
  Application();

  /// The platform the game believes it runs on (Linux unless overridden).
  RuntimePlatform Platform() const { return platform_; }
  void SetPlatform(RuntimePlatform p) { platform_ = p; }
  /// True for Android and iPhone.
  bool IsMobilePlatform() const;
  /// True for the editor platforms.
  bool IsEditor() const;

  /// The application's version text, "0.1.0" by default.
  const std::string& Version() const { return version_; }
  void SetVersion(std::string v) { version_ = std::move(v); }
  /// The product name, "Ruvo" by default.
  const std::string& ProductName() const { return product_name_; }
  void SetProductName(std::string name) { product_name_ = std::move(name); }
  /// The application identifier (package name), "com.ruvo.game" by default.
  const std::string& Identifier() const { return identifier_; }
  void SetIdentifier(std::string id) { identifier_ = std::move(id); }
  /// The engine's version text.
  const std::string& EngineVersion() const { return engine_version_; }
  void SetEngineVersion(std::string v) { engine_version_ = std::move(v); }
  ApplicationInstallMode InstallMode() const { return install_mode_; }
  void SetInstallMode(ApplicationInstallMode m) { install_mode_ = m; }
  ApplicationSandboxType SandboxType() const { return sandbox_type_; }
  void SetSandboxType(ApplicationSandboxType t) { sandbox_type_ = t; }

  /// The writable per-user folder; created (best effort) when first asked for. Default:
  /// $XDG_DATA_HOME/ruvo/<product> or ~/.local/share/ruvo/<product>, the product name reduced
  /// to a safe single folder name.
  const std::string& PersistentDataPath();
  /// Overrides the persistent folder (empty: back to the default).
  void SetPersistentDataPath(std::string path);
  /// Creates the persistent folder if missing; IOError when it cannot be created.
  void EnsurePersistentDataFolder();
  /// The read-only packaged folder; default "StreamingAssets" beside the executable.
  const std::string& StreamingAssetsPath();
  void SetStreamingAssetsPath(std::string path) { streaming_assets_path_ = std::move(path); }

  /// The device language (detected once from the locale variables unless overridden).
  SystemLanguage GetSystemLanguage();
  void SetSystemLanguage(SystemLanguage language) { system_language_ = language; }
  /// How the network is reached (detected at each call unless overridden).
  NetworkReachability InternetReachability() const;
  /// Fixes the reachability; none: back to detection.
  void SetInternetReachability(std::optional<NetworkReachability> r) { reachability_ = r; }

  /// Device facts, detected on first use; the reference may be written to override them.
  SystemInfo& GetSystemInfo();
  /// Screen facts (headless defaults); may be written to override them.
  ScreenInfo& GetScreen() { return screen_; }

  /// Asks the system to open `url` in its browser or store. Headless: the address is recorded
  /// (and given to the opener when one is set); nothing is executed.
  void OpenURL(std::string url);
  /// Installs the receiver of OpenURL (empty: record only).
  void SetUrlOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
  /// The last address passed to OpenURL (empty if none).
  const std::string& LastOpenedUrl() const { return last_url_; }

  /// True while the application has the input focus.
  bool IsFocused() const { return focused_; }
  /// True while the application is paused (in the background).
  bool IsPaused() const { return paused_; }
  /// True once the quit notification went out.
  bool IsQuitting() const { return quitting_; }

  /// The default persistent folder for a product, from the given environment.
  static std::string DefaultPersistentDataPath(
      std::string_view productName, const std::function<const char*(const char*)>& getenv);
  /// `name` reduced to a safe single folder name (letters, digits, " ._-"; never "." or "..").
  static std::string SafeFolderName(std::string_view name);

 private:
  friend class Engine;

  RuntimePlatform platform_ = RuntimePlatform::Linux;
  std::string version_ = "0.1.0";
  std::string product_name_ = "Ruvo";
  std::string identifier_ = "com.ruvo.game";
  std::string engine_version_;
  ApplicationInstallMode install_mode_ = ApplicationInstallMode::Unknown;
  ApplicationSandboxType sandbox_type_ = ApplicationSandboxType::NotSandboxed;
  std::string persistent_data_path_;  // empty: default
  std::string resolved_persistent_path_;
  std::string streaming_assets_path_;  // empty: default
  std::optional<SystemLanguage> system_language_;
  std::optional<NetworkReachability> reachability_;
  std::optional<SystemInfo> system_info_;
  ScreenInfo screen_;
  std::function<void(const std::string&)> opener_;
  std::string last_url_;
  bool focused_ = true;
  bool paused_ = false;
  bool quitting_ = false;
};

}  // namespace ruvo::engine
