#pragma once
// A named UI group: a stack of open forms with a depth. The game adds groups to the UI-form
// manager; a group lives as long as the manager. Its open forms sit below the group's object
// in the scene, which also carries the group's helper.
//
// Stack rules: an opened form goes on top; a refocused one moves to the top; a closed one
// leaves. After every change the manager walks the stack from the top: a form above another
// covers it, and a form opened with pauseCoveredUIForm also pauses every form below it (as
// does the group's own pause for all of them). The place of a form in the stack counted from
// the bottom (0) is its depth in the group.
#include <string>
#include <vector>

#include "common/trackable.h"

namespace ruvo::engine {
class GameObject;
}

namespace ruvo::framework {

class UIComponent;
class UIFormLogic;
class UIGroupHelperBase;

// Trackable: scripts hold groups, and a group goes with its manager.
class UIGroup : public ruvo::Trackable {
 public:
  UIGroup(const UIGroup&) = delete;
  UIGroup& operator=(const UIGroup&) = delete;
  ~UIGroup();

  /// The group's name.
  const std::string& Name() const { return name_; }
  /// The group's depth.
  int Depth() const { return depth_; }
  /// Sets the depth: the helper learns it and every form gets OnDepthChanged.
  void SetDepth(int depth);
  /// True when the group pauses all its forms.
  bool Pause() const { return pause_; }
  /// Pauses or resumes all the group's forms.
  void SetPause(bool pause);
  /// Number of open forms.
  int UIFormCount() const { return static_cast<int>(forms_.size()); }
  /// The top form, or null.
  UIFormLogic* CurrentUIForm() const;
  /// True when the open form with `serialId` is in this group.
  bool HasUIForm(int serialId) const;
  /// True when an open form of `uiFormAssetName` is in this group.
  bool HasUIForm(const std::string& uiFormAssetName) const;
  /// The open form with `serialId` in this group, or null.
  UIFormLogic* GetUIForm(int serialId) const;
  /// The top open form of `uiFormAssetName` in this group, or null.
  UIFormLogic* GetUIForm(const std::string& uiFormAssetName) const;
  /// Every open form of `uiFormAssetName` in this group, top first.
  std::vector<UIFormLogic*> GetUIForms(const std::string& uiFormAssetName) const;
  /// Every open form, top first.
  std::vector<UIFormLogic*> GetAllUIForms() const;
  /// The group's helper; null once it is gone.
  UIGroupHelperBase* Helper() const;
  /// The group's object in the scene; null once it is gone.
  engine::GameObject* GroupObject() const;

 private:
  friend class UIComponent;

  UIGroup(UIComponent& owner, std::string name, int depth);

  UIComponent* owner_;
  std::string name_;
  int depth_;
  bool pause_ = false;
  bool refreshing_ = false;  // a refresh is running; a nested change asks for another pass
  bool refreshAgain_ = false;
  std::vector<int> forms_;  // serial ids of the open forms, top first
  engine::GameObject* object_ = nullptr;
  LifeRef objectLife_;
  UIGroupHelperBase* helper_ = nullptr;
  LifeRef helperLife_;
};

}  // namespace ruvo::framework
