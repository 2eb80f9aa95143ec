/*
 * Answers queries about a group's stack of open forms and passes depth and pause changes on to the
 * manager. The group stores only serial ids, top first, and resolves them through owner_ when
 * asked, so a form for which the manager returns null is left out of the results. owner_ is used
 * unchecked, which means these calls need a living manager.
 */
#include "framework/ui/ui_group.h"

#include <utility>

#include "engine/game_object.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_form_logic.h"
#include "framework/ui/ui_group_helper.h"

namespace ruvo::framework {

UIGroup::UIGroup(UIComponent& owner, std::string name, int depth)
    : owner_(&owner), name_(std::move(name)), depth_(depth) {}

UIGroup::~UIGroup() = default;

void UIGroup::SetDepth(int depth) {
  if (depth == depth_) return;
  depth_ = depth;
  // depth_ is already updated at this point, because ApplyDepth receives only the group and no
  // separate depth.
  owner_->ApplyDepth(*this);
  owner_->Refresh(*this);
}

void UIGroup::SetPause(bool pause) {
  if (pause == pause_) return;
  pause_ = pause;
  owner_->Refresh(*this);
}

UIFormLogic* UIGroup::CurrentUIForm() const {
  for (int serial : forms_) {
    if (UIFormLogic* logic = owner_->GetUIForm(serial)) return logic;
  }
  return nullptr;
}

bool UIGroup::HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }

bool UIGroup::HasUIForm(const std::string& uiFormAssetName) const {
  return GetUIForm(uiFormAssetName) != nullptr;
}

UIFormLogic* UIGroup::GetUIForm(int serialId) const {
  for (int serial : forms_) {
    // The scan confines the lookup to this group: with forms_ {7, 4}, asking for 5 gives null
    // without consulting the manager.
    if (serial == serialId) return owner_->GetUIForm(serial);
  }
  return nullptr;
}

UIFormLogic* UIGroup::GetUIForm(const std::string& uiFormAssetName) const {
  for (int serial : forms_) {
    UIFormLogic* logic = owner_->GetUIForm(serial);
    // forms_ runs from the top down, so the first match is the topmost one.
    if (logic != nullptr && logic->UIFormAssetName() == uiFormAssetName) return logic;
  }
  return nullptr;
}

std::vector<UIFormLogic*> UIGroup::GetUIForms(const std::string& uiFormAssetName) const {
  std::vector<UIFormLogic*> out;
  for (int serial : forms_) {
    UIFormLogic* logic = owner_->GetUIForm(serial);
    if (logic != nullptr && logic->UIFormAssetName() == uiFormAssetName) out.push_back(logic);
  }
  return out;
}

std::vector<UIFormLogic*> UIGroup::GetAllUIForms() const {
  std::vector<UIFormLogic*> out;
  for (int serial : forms_) {
    if (UIFormLogic* logic = owner_->GetUIForm(serial)) out.push_back(logic);
  }
  return out;
}

UIGroupHelperBase* UIGroup::Helper() const { return helperLife_.Alive() ? helper_ : nullptr; }

engine::GameObject* UIGroup::GroupObject() const { return objectLife_.Alive() ? object_ : nullptr; }

}  // namespace ruvo::framework
