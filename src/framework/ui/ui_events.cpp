/*
 * Fills and resets the records that report a form's opening, failure to open or closing. Each
 * Create takes a record from ReferencePool and sets its fields from the arguments, and each Clear
 * puts them back to their initial values. Because a record can be reused, a field added to one of
 * these types belongs in both methods, or a stale value may show up in a later event.
 */
#include "framework/ui/ui_events.h"

#include <utility>

#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

void UIFormLogicRef::SetUIForm(UIFormLogic* logic) {
  // The pointer and its LifeRef change together, because UIForm() returns logic_ whenever life_ is
  // alive; a null logic gets an empty LifeRef.
  logic_ = logic;
  life_ = logic ? logic->Life() : LifeRef();
}

void UIFormLogicRef::ClearUIForm() noexcept {
  logic_ = nullptr;
  life_ = LifeRef();
}

OpenUIFormSuccessEventArgs* OpenUIFormSuccessEventArgs::Create(int serialId, UIFormLogic* logic,
                                                               float duration, std::any userData) {
  auto* e = ReferencePool::Acquire<OpenUIFormSuccessEventArgs>();
  e->serialId_ = serialId;
  e->SetUIForm(logic);
  e->duration_ = duration;
  e->userData_ = std::move(userData);
  return e;
}

void OpenUIFormSuccessEventArgs::Clear() {
  serialId_ = 0;
  ClearUIForm();
  duration_ = 0.0f;
  // Resetting the any destroys the value it holds, so a cleared record does not keep the caller's
  // data alive.
  userData_.reset();
}

OpenUIFormFailureEventArgs* OpenUIFormFailureEventArgs::Create(
    int serialId, std::string uiFormAssetName, std::string uiGroupName, bool pauseCoveredUIForm,
    std::string errorMessage, std::any userData) {
  auto* e = ReferencePool::Acquire<OpenUIFormFailureEventArgs>();
  e->serialId_ = serialId;
  e->assetName_ = std::move(uiFormAssetName);
  e->groupName_ = std::move(uiGroupName);
  e->pauseCovered_ = pauseCoveredUIForm;
  e->errorMessage_ = std::move(errorMessage);
  e->userData_ = std::move(userData);
  return e;
}

void OpenUIFormFailureEventArgs::Clear() {
  serialId_ = 0;
  assetName_.clear();
  groupName_.clear();
  pauseCovered_ = false;
  errorMessage_.clear();
  userData_.reset();
}

CloseUIFormCompleteEventArgs* CloseUIFormCompleteEventArgs::Create(int serialId,
                                                                   std::string uiFormAssetName,
                                                                   std::string uiGroupName,
                                                                   std::any userData) {
  auto* e = ReferencePool::Acquire<CloseUIFormCompleteEventArgs>();
  e->serialId_ = serialId;
  e->assetName_ = std::move(uiFormAssetName);
  e->groupName_ = std::move(uiGroupName);
  e->userData_ = std::move(userData);
  return e;
}

void CloseUIFormCompleteEventArgs::Clear() {
  serialId_ = 0;
  assetName_.clear();
  groupName_.clear();
  userData_.reset();
}

}  // namespace ruvo::framework
