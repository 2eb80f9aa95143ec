#include "framework/ui/ui_form_logic.h"

#include "engine/game_object.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_group.h"

namespace ruvo::framework {

UIFormLogic::~UIFormLogic() = default;

UIGroup* UIFormLogic::Group() const { return groupLife_.Alive() ? group_ : nullptr; }

UIComponent* UIFormLogic::Service() const { return serviceLife_.Alive() ? service_ : nullptr; }

void UIFormLogic::OnInit(const std::any& /*userData*/) {}

void UIFormLogic::OnOpen(const std::any& /*userData*/) {
  // A derived hook that closed its own form before calling the base must not show it again.
  if (available_) GetGameObject().SetActive(true);
}

void UIFormLogic::OnClose(bool /*isShutdown*/, const std::any& /*userData*/) {
  GetGameObject().SetActive(false);
}

void UIFormLogic::OnRecycle() {}

void UIFormLogic::OnPause() { GetGameObject().SetActive(false); }

void UIFormLogic::OnResume() {
  if (available_) GetGameObject().SetActive(true);
}

void UIFormLogic::OnCover() {}

void UIFormLogic::OnReveal() {}

void UIFormLogic::OnRefocus(const std::any& /*userData*/) {}

void UIFormLogic::OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

void UIFormLogic::OnDepthChanged(int /*uiGroupDepth*/, int /*depthInUIGroup*/) {}

}  // namespace ruvo::framework
