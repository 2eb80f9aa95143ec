/*
 * Answers questions about the platform, paths, language, network and device, mixing overrides with
 * values detected on demand. Language, device facts and the streaming folder are kept after first
 * use, whereas the network is probed at each call without an override and the persistent path is
 * worked out anew each time. Free functions turn the enums into text, and static helpers build the
 * default persistent path from an environment lookup passed in by the caller.
 */
#include "engine/application.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/errors.h"

namespace ruvo::engine {
namespace {

// Folder holding the running executable; empty when unknown.
std::string ExecutableFolder() {
  // The error_code overload reports a failed link read as an empty result instead of an exception;
  // StreamingAssetsPath then falls back to a relative folder.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

}  // namespace

std::string_view RuntimePlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::OSXEditor:
      return "OSXEditor";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor:
      return "WindowsEditor";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::LinuxEditor:
      return "LinuxEditor";
    case RuntimePlatform::WebGLPlayer:
      return "WebGLPlayer";
  }
  // Reached only by a value that matches no enumerator, such as an integer cast to the enum.
  return "Unknown";
}

std::string_view NetworkReachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable:
      return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork:
      return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork:
      return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

std::string_view ApplicationInstallModeName(ApplicationInstallMode m) {
  switch (m) {
    case ApplicationInstallMode::Unknown:
      return "Unknown";
    case ApplicationInstallMode::Store:
      return "Store";
    case ApplicationInstallMode::DeveloperBuild:
      return "DeveloperBuild";
    case ApplicationInstallMode::Adhoc:
      return "Adhoc";
    case ApplicationInstallMode::Enterprise:
      return "Enterprise";
    case ApplicationInstallMode::Editor:
      return "Editor";
  }
  return "Unknown";
}

std::string_view ApplicationSandboxTypeName(ApplicationSandboxType t) {
  switch (t) {
    case ApplicationSandboxType::Unknown:
      return "Unknown";
    case ApplicationSandboxType::NotSandboxed:
      return "NotSandboxed";
    case ApplicationSandboxType::Sandboxed:
      return "Sandboxed";
    case ApplicationSandboxType::SandboxBroken:
      return "SandboxBroken";
  }
  return "Unknown";
}

// Looks only at the local interfaces and contacts no host, so a positive answer does not prove
// that the internet can be reached. Detection never reports a carrier network; that value can come
// only from an override.
NetworkReachability DetectNetworkReachability() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a != nullptr && !up; a = a->ifa_next) {
    // getifaddrs may list an interface without an address, so this test must come before the
    // family is read.
    if (a->ifa_addr == nullptr) continue;
    int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = a->ifa_flags;
    // One interface has to meet all three conditions. The loop ends at the first that does, so a
    // later one cannot reset the result.
    up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

Application::Application() : engine_version_(RUVO_ENGINE_VERSION) {}

bool Application::IsMobilePlatform() const {
  return platform_ == RuntimePlatform::Android || platform_ == RuntimePlatform::IPhonePlayer;
}

bool Application::IsEditor() const {
  return platform_ == RuntimePlatform::OSXEditor || platform_ == RuntimePlatform::WindowsEditor ||
         platform_ == RuntimePlatform::LinuxEditor;
}

// Works byte by byte, so each byte of a multi-byte UTF-8 letter becomes its own underscore. "A/B:
// 2" becomes "A_B_ 2". Different names can therefore give the same folder.
std::string Application::SafeFolderName(std::string_view name) {
  std::string out;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == ' ' || c == '.' || c == '_' || c == '-';
    out.push_back(ok ? c : '_');
  }
  // The prefix turns an empty name into "_" and ".." into "_..", so the result cannot refer to the
  // current or parent folder.
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

std::string Application::DefaultPersistentDataPath(
    std::string_view productName, const std::function<const char*(const char*)>& getenv) {
  namespace fs = std::filesystem;
  // An empty function counts as an environment with no variables set.
  const char* xdg = getenv ? getenv("XDG_DATA_HOME") : nullptr;
  fs::path base;
  // A relative XDG_DATA_HOME is invalid and ignored.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = getenv ? getenv("HOME") : nullptr;
    // Without an absolute HOME, the user's entry in the password database supplies the folder; if
    // that gives no absolute path either, the current directory is used.
    if (home == nullptr || home[0] != '/') {
      const passwd* pw = getpwuid(getuid());
      home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    base = (home != nullptr && home[0] == '/') ? fs::path(home) : fs::current_path();
    base /= ".local/share";
  }
  // With XDG_DATA_HOME set to "/data" and the product "A/B", the result is "/data/ruvo/A_B".
  return (base / "ruvo" / SafeFolderName(productName)).string();
}

const std::string& Application::PersistentDataPath() {
  // Recomputed at each call, so a new product name, override or environment value takes effect at
  // the next call. The returned reference is to a member that such a call rewrites.
  std::string wanted =
      persistent_data_path_.empty()
          ? DefaultPersistentDataPath(product_name_, [](const char* n) { return std::getenv(n); })
          : persistent_data_path_;
  // Creation is tried only when the path changes. A folder deleted later is not restored here, but
  // EnsurePersistentDataFolder tries again each time.
  if (wanted != resolved_persistent_path_) {
    resolved_persistent_path_ = std::move(wanted);
    std::error_code ec;
    std::filesystem::create_directories(resolved_persistent_path_, ec);  // best effort
  }
  return resolved_persistent_path_;
}

void Application::SetPersistentDataPath(std::string path) {
  persistent_data_path_ = std::move(path);
}

void Application::EnsurePersistentDataFolder() {
  const std::string& path = PersistentDataPath();
  std::error_code ec;
  // Repeated because PersistentDataPath discards its own creation error. A folder that already
  // exists is not an error.
  std::filesystem::create_directories(path, ec);
  if (ec || !std::filesystem::is_directory(path)) {
    throw IOError("cannot create the persistent data folder " + path + ": " + ec.message());
  }
}

const std::string& Application::StreamingAssetsPath() {
  // An empty path means not yet resolved, so setting an empty path brings the default back at the
  // next call.
  if (streaming_assets_path_.empty()) {
    std::string folder = ExecutableFolder();
    streaming_assets_path_ = folder.empty() ? "StreamingAssets" : folder + "/StreamingAssets";
  }
  return streaming_assets_path_;
}

SystemLanguage Application::GetSystemLanguage() {
  if (!system_language_) system_language_ = DetectSystemLanguage();
  return *system_language_;
}

NetworkReachability Application::InternetReachability() const {
  return reachability_ ? *reachability_ : DetectNetworkReachability();
}

SystemInfo& Application::GetSystemInfo() {
  // Detection uses the identifier held at the first call; changing it afterwards does not update
  // the stored facts.
  if (!system_info_) system_info_ = SystemInfo::Detect(identifier_);
  return *system_info_;
}

void Application::OpenURL(std::string url) {
  // Stored before the opener runs, so the address stays recorded even if the opener throws.
  last_url_ = std::move(url);
  if (opener_) opener_(last_url_);
}

}  // namespace ruvo::engine
