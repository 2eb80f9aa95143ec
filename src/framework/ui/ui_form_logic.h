#pragma once
// The logic of a UI form: an engine component on the root of the form asset's prefab (the
// asset authors it, so a form's behaviour comes with the form). The UI-form manager finds it
// when it builds an instance, drives its hooks and keeps its form facts current.
//
// Hooks run on the main thread, only from the manager, and may call the manager (open,
// close, refocus ...); the manager checks after every hook whether the form is still the one
// it was driving. Each hook's base implementation is the framework's handling of the event; a
// derived class calls it before its own work:
//   OnOpen    activates the instance;   OnClose  deactivates it;
//   OnPause   deactivates it (a paused form is hidden and gets no OnUpdate);
//   OnResume  activates it again;
//   OnInit, OnRecycle, OnCover, OnReveal, OnRefocus, OnUpdate, OnDepthChanged: nothing
//   (the manager records the new depth after OnDepthChanged, so the hook still reads the old).
#include <any>
#include <string>

#include "common/trackable.h"
#include "engine/component.h"

namespace ruvo::framework {

class UIComponent;
class UIGroup;

class UIFormLogic : public engine::Component {
 public:
  UIFormLogic() = default;
  ~UIFormLogic() override;

  /// The serial id of the opening this logic serves (or served last).
  int SerialId() const { return serialId_; }
  /// The asset the instance was made from.
  const std::string& UIFormAssetName() const { return assetName_; }
  /// The form's group; null once it is gone.
  UIGroup* Group() const;
  /// The group's name (kept after the group is gone).
  const std::string& UIGroupName() const { return groupName_; }
  /// Position in the group counted from the bottom (0), -1 before the first placement.
  int DepthInUIGroup() const { return depthInGroup_; }
  /// True when this opening pauses the forms it covers.
  bool PauseCoveredUIForm() const { return pauseCovered_; }
  /// True from the opening's OnOpen until its close begins.
  bool Available() const { return available_; }
  /// True while the form is paused.
  bool Paused() const { return paused_; }
  /// True while another form of its group lies above it (or the form is closing).
  bool Covered() const { return covered_; }
  /// The manager that drives this logic; null once it is gone.
  UIComponent* Service() const;

 protected:
  /// The logic's instance was built (once per instance: not repeated when it is reused).
  virtual void OnInit(const std::any& userData);
  /// The form opens; the base activates the instance.
  virtual void OnOpen(const std::any& userData);
  /// The form closes (`isShutdown` while the manager tears down); the base deactivates.
  virtual void OnClose(bool isShutdown, const std::any& userData);
  /// The instance enters the manager's pool.
  virtual void OnRecycle();
  /// A form above it paused this form (or it is closing); the base deactivates.
  virtual void OnPause();
  /// The pause ended; the base activates the instance.
  virtual void OnResume();
  /// A form now lies above this one (or it is closing).
  virtual void OnCover();
  /// No form lies above this one any more.
  virtual void OnReveal();
  /// The form was brought to the top of its group again.
  virtual void OnRefocus(const std::any& userData);
  /// Once a frame while open and not paused, with the scaled and unscaled frame times.
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);
  /// The group's depth or the form's place in it changed.
  virtual void OnDepthChanged(int uiGroupDepth, int depthInUIGroup);

 private:
  friend class UIComponent;

  UIComponent* service_ = nullptr;
  LifeRef serviceLife_;
  UIGroup* group_ = nullptr;
  LifeRef groupLife_;
  int serialId_ = 0;
  std::string assetName_;
  std::string groupName_;
  int depthInGroup_ = -1;
  int groupDepthSeen_ = 0;
  bool pauseCovered_ = false;
  bool available_ = false;
  bool paused_ = false;
  bool covered_ = false;
};

}  // namespace ruvo::framework
