#pragma once
// The version check of the updatable path. Entering posts the device's description to the
// version service (the build information's CheckVersionUrl followed by the product name) and
// waits for the web request's answer; a forced update stops the start-up there with a dialog;
// otherwise the resource manager's update prefix address is set and its version list brought
// up to date, and the next frame moves on to ProcedureUpdateResource. Every failure (no
// answer, an answer that is no version reply, a version list that fails its checks) offers the
// request-failed dialog, whose retry goes back through ProcedureSplash for a new attempt.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/event/event_handler.h"
#include "framework/resource/update/resource_updater.h"
#include "startup/host_procedure_base.h"
#include "startup/version_data.h"

namespace ruvo::framework {
class WebForm;
}

namespace Ruvo {

class ProcedureCheckVersion : public ProcedureBase {
 public:
  ProcedureCheckVersion();

  /// "a_b_c_d" of a three-part application version a.b.c and `internalResourceVersion`;
  /// empty for any other version text.
  static std::string GetResourceVersionName(const std::string& gameVersion,
                                            std::int32_t internalResourceVersion);
  /// The update prefix address: the parts joined with "/" (none added after a part ending with
  /// one, empty parts left out), then every "\" turned into "/".
  static std::string GetUpdatePrefixUri(const std::string& gameUpdateUrl,
                                        const std::string& productName,
                                        const std::string& resourceVersionName,
                                        const std::string& platformPath);
  /// "IOS" on macOS and iOS, "Android" on Android, "Windows" on every other platform.
  static std::string GetPlatformPath();
  /// The form the version service is posted, each value escaped before the form encoding.
  static ruvo::framework::WebForm MakeVersionForm();

  /// The parsed reply of the current attempt; null before one.
  const VersionData* RemoteVersionData() const {
    return mRemoteVersionData ? &*mRemoteVersionData : nullptr;
  }

 protected:
  void OnInit(ruvo::framework::Fsm& owner) override;
  void OnEnter(ruvo::framework::Fsm& owner) override;
  void OnUpdate(ruvo::framework::Fsm& owner, float elapseSeconds,
                float realElapseSeconds) override;
  void OnLeave(ruvo::framework::Fsm& owner, bool isShutdown) override;

 private:
  void OnWebRequestSuccess(const ruvo::framework::EventSender& sender,
                           const ruvo::framework::GameEventArgs& e);
  void OnWebRequestFailure(const ruvo::framework::EventSender& sender,
                           const ruvo::framework::GameEventArgs& e);
  void OnUpdateVersionListSuccess(const std::string& downloadPath, const std::string& downloadUri);
  void OnUpdateVersionListFailure(const std::string& downloadUri, const std::string& errorMessage);
  void CheckVersionList();
  void FailRequest(const std::string& errorMessage);
  void OpenFailureDialog(const std::string& errorMessage);
  void OpenForceUpdateDialog();

  bool mLatestVersionComplete = false;
  bool mWebRequestFailure = false;
  std::optional<VersionData> mRemoteVersionData;
  ruvo::framework::UpdateVersionListCallbacks mUpdateVersionListCallbacks;
  ruvo::framework::EventHandler successHandler_;
  ruvo::framework::EventHandler failureHandler_;
  bool subscribed_ = false;
  std::uint64_t attempt_ = 0;  // answers of an earlier attempt are dropped
};

}  // namespace Ruvo
