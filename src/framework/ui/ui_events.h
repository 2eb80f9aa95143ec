#pragma once
// The three events of the UI-form manager, raised through the event pool (queued, so they are
// delivered at the pool's next update). The sender is the manager. A record names the form
// logic it is about through a liveness reference: it reads null once that logic is destroyed.
#include <any>
#include <string>

#include "common/trackable.h"
#include "framework/event/game_event_args.h"
#include "framework/ui/ui_form_logic.h"

namespace ruvo::framework {

/// The form logic part of the UI events.
class UIFormLogicRef {
 public:
  /// The logic, or null once it has been destroyed.
  UIFormLogic* UIForm() const noexcept { return life_.Alive() ? logic_ : nullptr; }
  /// Names `logic` (which may be null).
  void SetUIForm(UIFormLogic* logic);

 protected:
  void ClearUIForm() noexcept;

 private:
  UIFormLogic* logic_ = nullptr;
  LifeRef life_;
};

/// A form was opened.
class OpenUIFormSuccessEventArgs final : public GameEventArgsOf<OpenUIFormSuccessEventArgs>,
                                         public UIFormLogicRef,
                                         public Trackable {
 public:
  static OpenUIFormSuccessEventArgs* Create(int serialId, UIFormLogic* logic, float duration,
                                            std::any userData);
  int SerialId() const noexcept { return serialId_; }
  /// Seconds from the request to the opening (game time in fixed-step runs).
  float Duration() const noexcept { return duration_; }
  /// What the caller gave OpenUIForm.
  const std::any& UserData() const noexcept { return userData_; }
  void Clear() override;

 private:
  int serialId_ = 0;
  float duration_ = 0.0f;
  std::any userData_;
};

/// A form could not be opened.
class OpenUIFormFailureEventArgs final : public GameEventArgsOf<OpenUIFormFailureEventArgs>,
                                         public Trackable {
 public:
  static OpenUIFormFailureEventArgs* Create(int serialId, std::string uiFormAssetName,
                                            std::string uiGroupName, bool pauseCoveredUIForm,
                                            std::string errorMessage, std::any userData);
  int SerialId() const noexcept { return serialId_; }
  const std::string& UIFormAssetName() const noexcept { return assetName_; }
  const std::string& UIGroupName() const noexcept { return groupName_; }
  bool PauseCoveredUIForm() const noexcept { return pauseCovered_; }
  const std::string& ErrorMessage() const noexcept { return errorMessage_; }
  /// What the caller gave OpenUIForm.
  const std::any& UserData() const noexcept { return userData_; }
  void Clear() override;

 private:
  int serialId_ = 0;
  std::string assetName_;
  std::string groupName_;
  bool pauseCovered_ = false;
  std::string errorMessage_;
  std::any userData_;
};

/// An open form was closed and its instance is in the manager's pool.
class CloseUIFormCompleteEventArgs final : public GameEventArgsOf<CloseUIFormCompleteEventArgs>,
                                           public Trackable {
 public:
  static CloseUIFormCompleteEventArgs* Create(int serialId, std::string uiFormAssetName,
                                              std::string uiGroupName, std::any userData);
  int SerialId() const noexcept { return serialId_; }
  const std::string& UIFormAssetName() const noexcept { return assetName_; }
  const std::string& UIGroupName() const noexcept { return groupName_; }
  /// What the caller gave CloseUIForm.
  const std::any& UserData() const noexcept { return userData_; }
  void Clear() override;

 private:
  int serialId_ = 0;
  std::string assetName_;
  std::string groupName_;
  std::any userData_;
};

}  // namespace ruvo::framework
