#pragma once
// The resource update of the updatable path. Entering opens the loading form and asks the
// resource manager which resources differ from the latest version list; with nothing to
// download the next frame moves on to ProcedurePreload. Otherwise, after the player's consent
// when the network is a carrier data network, it downloads them with the progress on the
// loading form. A failure offers a dialog whose retry goes back through ProcedureSplash (and so
// through a new version check); quitting shuts the application down.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/event/event_handler.h"
#include "startup/host_procedure_base.h"
#include "ui/loading_form.h"
#include "ui/object_ref.h"

namespace Ruvo {

class ProcedureUpdateResource : public ProcedureBase {
 public:
  ProcedureUpdateResource();

  /// The length text of a byte count: "1023 Bytes", "1.50 KB", "1.00 MB", "2.00 GB".
  static std::string GetByteLengthString(std::int64_t byteLength);

  /// Resources to update, as the check found (for the console and tests).
  std::int32_t UpdateCount() const { return mUpdateCount; }
  /// Resources downloaded so far.
  std::int32_t UpdateSuccessCount() const { return mUpdateSuccessCount; }
  /// Bytes to download.
  std::int64_t UpdateTotalZipLength() const { return mUpdateTotalZipLength; }
  /// True from the start of the download until the procedure is left.
  bool Downloading() const { return downloading_; }

 protected:
  void OnInit(ruvo::framework::Fsm& owner) override;
  void OnEnter(ruvo::framework::Fsm& owner) override;
  void OnUpdate(ruvo::framework::Fsm& owner, float elapseSeconds,
                float realElapseSeconds) override;
  void OnLeave(ruvo::framework::Fsm& owner, bool isShutdown) override;

 private:
  class UpdateLengthData {
   public:
    explicit UpdateLengthData(std::string name) : m_Name(std::move(name)) {}
    const std::string& Name() const { return m_Name; }
    std::int32_t Length = 0;

   private:
    std::string m_Name;
  };

  void OnCheckResourcesComplete(int movedCount, int removedCount, int updateCount,
                                std::int64_t updateTotalLength, std::int64_t updateTotalZipLength);
  void StartUpdateResources();
  void OnUpdateResourcesComplete(const std::string& groupName, bool result);
  void OnResourceUpdateStart(const ruvo::framework::EventSender& sender,
                             const ruvo::framework::GameEventArgs& e);
  void OnResourceUpdateChanged(const ruvo::framework::EventSender& sender,
                               const ruvo::framework::GameEventArgs& e);
  void OnResourceUpdateSuccess(const ruvo::framework::EventSender& sender,
                               const ruvo::framework::GameEventArgs& e);
  void OnResourceUpdateFailure(const ruvo::framework::EventSender& sender,
                               const ruvo::framework::GameEventArgs& e);
  UpdateLengthData* Find(const std::string& name);
  void RefreshProgress();
  void OpenFailureDialog(const std::string& message);

  bool mNeedRetry = false;
  bool mUpdateAllComplete = false;
  std::int32_t mUpdateCount = 0;
  std::int64_t mUpdateTotalZipLength = 0;
  std::int32_t mUpdateSuccessCount = 0;
  std::vector<UpdateLengthData> mUpdateLengthData;
  detail::ObjectRef<LoadingForm> mUpdateLoadingUI;

  ruvo::framework::EventHandler startHandler_;
  ruvo::framework::EventHandler changedHandler_;
  ruvo::framework::EventHandler successHandler_;
  ruvo::framework::EventHandler failureHandler_;
  bool subscribed_ = false;
  bool downloading_ = false;
  std::uint64_t attempt_ = 0;  // answers of an earlier entry are dropped
};

}  // namespace Ruvo
