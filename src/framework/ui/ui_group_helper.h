#pragma once
// The helper of a UI group: an engine component on the group's object that turns the group's
// depth into whatever orders the group's forms on screen (a canvas sorting order, say). The
// UI-form manager adds one to each group it creates, through its helper factory, and calls
// SetDepth at creation and whenever the group's depth changes.
#include "engine/component.h"

namespace ruvo::framework {

class UIGroupHelperBase : public engine::Component {
 public:
  ~UIGroupHelperBase() override;
  /// The group's depth changed (also called once when the group is created).
  virtual void SetDepth(int depth) = 0;
};

/// The helper the manager uses when the game gives none: it records the depth.
class DefaultUIGroupHelper final : public UIGroupHelperBase {
 public:
  /// The depth as last set.
  int Depth() const { return depth_; }
  void SetDepth(int depth) override { depth_ = depth; }

 private:
  int depth_ = 0;
};

}  // namespace ruvo::framework
