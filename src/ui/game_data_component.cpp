/*
 * Builds the fade, loading and dialog forms from their templates on first request, keeps a
 * reference to each for reuse, and loads the build info and the default dictionary from text
 * assets. Waking up registers the form types, which must happen before a prefab that names them is
 * instantiated. Requests go through Show or EnsureFadeForm into Build, which logs the cause of a
 * failure and returns null; a reference that no longer resolves leads to a new build at the next
 * request.
 */
#include "ui/game_data_component.h"

#include "common/errors.h"
#include "core/json_text_helper.h"
#include "engine/component_registry.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/localization/localization_component.h"
#include "framework/log/log.h"
#include "framework/resource/asset_locator.h"
#include "ui/builtin_form_types.h"
#include "ui/service_lookup.h"
#include "ui/text_asset.h"
#include "ui/xml_localization_helper.h"

namespace Ruvo {

using ruvo::engine::Color;
using ruvo::engine::GameObject;
using ruvo::engine::Vector2;
using ruvo::framework::Log;

void GameDataComponent::OnServiceAwake() { RegisterBuiltinFormTypes(); }

template <class T>
T* GameDataComponent::Build(FormTemplate& formTemplate, const char* formName) {
  // Resolve has logged why it failed. It logs nothing for an unset template, so the callers turn
  // those away before they get here.
  const ruvo::engine::Prefab* prefab = formTemplate.Resolve();
  if (prefab == nullptr) return nullptr;
  GameObject* root;
  try {
    root = &prefab->Instantiate(GetGameObject().GetScene(), GetUIRoot());
  } catch (const ruvo::Error& e) {
    Log::Error("Can not build the {0}: {1}", formName, e.what());
    return nullptr;
  }
  T* form = root->GetComponent<T>();
  if (form == nullptr) {
    Log::Error("The template of the {0} has no {0} component on its root.", formName);
    // Without the component nothing would keep track of the instance, so it is destroyed at once
    // instead of staying under the UI root; the null form is then returned.
    ruvo::engine::Object::DestroyImmediate(root);
  }
  return form;
}

template <class T>
T* GameDataComponent::Show(detail::ObjectRef<T>& instance, FormTemplate& formTemplate,
                           const char* formName) {
  // A form built earlier is only activated again; its canvas and rectangle were set up when it was
  // built.
  if (T* existing = instance.Get()) {
    existing->GetGameObject().SetActive(true);
    return existing;
  }
  // An unset template is no error at this level: the result is null without a log entry, and the
  // caller decides what to report.
  if (!formTemplate.IsSet()) return nullptr;
  T* form = Build<T>(formTemplate, formName);
  if (form == nullptr) return nullptr;
  // Stored before the activation below, so a request made while the form becomes active finds this
  // instance and does not build a second one.
  instance = form;
  GameObject& go = form->GetGameObject();
  go.SetActive(true);
  if (auto* canvas = go.GetComponent<ruvo::engine::Canvas>()) {
    canvas->SetRenderMode(ruvo::engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(GetUICamera());
  }
  if (auto* rect = go.GetComponent<ruvo::engine::RectTransform>()) {
    rect->ForceUpdateRectTransforms();
    // Anchors at (0,0) and (1,1) tie the rectangle to its parent's corners and zero offsets leave
    // no margin, so under a 1920 by 1080 parent the form measures 1920 by 1080 as well.
    rect->SetAnchorMin(Vector2::Zero);
    rect->SetAnchorMax(Vector2::One);
    rect->SetPivot(Vector2::Zero);
    rect->SetOffsetMin(Vector2::Zero);
    rect->SetOffsetMax(Vector2::Zero);
    rect->ForceUpdateRectTransforms();
  }
  return form;
}

UIFadeForm* GameDataComponent::EnsureFadeForm() {
  // The fade form keeps its canvas and rectangle as authored.
  if (UIFadeForm* existing = mFadeUI.Get()) return existing;
  if (!mFadeFormAsset.IsSet()) return nullptr;
  UIFadeForm* form = Build<UIFadeForm>(mFadeFormAsset, "UIFadeForm");
  // A failed build stores null, which leaves the reference empty, so the next fade request tries
  // again.
  mFadeUI = form;
  return form;
}

UIFadeForm* GameDataComponent::FadeIn(float time, Color color) {
  UIFadeForm* form = EnsureFadeForm();
  if (form != nullptr) form->FadeIn(time, color);
  return form;
}

UIFadeForm* GameDataComponent::FadeOut(float time, Color color) {
  UIFadeForm* form = EnsureFadeForm();
  if (form != nullptr) form->FadeOut(time, color);
  return form;
}

UIFadeForm* GameDataComponent::FadeInOut(float inTime, Color inColor, float outTime,
                                         Color outColor) {
  UIFadeForm* form = EnsureFadeForm();
  if (form != nullptr) form->FadeInOut(inTime, inColor, outTime, outColor);
  return form;
}

LoadingForm* GameDataComponent::OpenLoadingUI() {
  return Show(mLoadingFormUI, mLoadingFormAsset, "LoadingForm");
}

void GameDataComponent::CloseLoadingUI() {
  if (LoadingForm* form = mLoadingFormUI.Get()) {
    // Reset clears the form before it is hidden; the instance is kept, and the next OpenLoadingUI
    // shows it again without a build.
    form->Reset();
    form->GetGameObject().SetActive(false);
  }
}

void GameDataComponent::OpenDialog(const DialogParams* dialogParams) {
  DialogForm* dialog = Show(mDialogUI, mDialogFormAsset, "DialogForm");
  if (dialog == nullptr) {
    Log::Warning("Can not open a dialog without a dialog form.");
    return;
  }
  // Set on each open and before OnOpen, so that a button's Hide asks the service that shows the
  // dialog and not whichever one is registered.
  dialog->SetOwner(this);
  dialog->OnOpen(dialogParams);
}

// Only deactivates the object. A button reaches this through Hide before it has copied its
// callback and user data, so clearing the dialog here would lose both.
void GameDataComponent::CloseDialog() {
  if (DialogForm* dialog = mDialogUI.Get()) dialog->GetGameObject().SetActive(false);
}

namespace {

// The name as messages show it: an asset name from a scene may hold anything.
std::string Shown(const std::string& name) { return ruvo::framework::PrintableAssetName(name); }

}  // namespace

// An asset that exists but cannot be read or parsed gives a warning and drops build info from an
// earlier call. A missing or empty asset is reported only as information and leaves the earlier
// value in place.
void GameDataComponent::InitGameData() {
  const detail::TextAssetRead read = detail::ReadTextAsset(mDataTextAsset);
  // A file that is there but cannot be used is a failure, not an absence.
  if (!read.text && !read.missing) {
    mBuildInfo.reset();
    Log::Warning("Parse build info failure. {0}", read.reason);
    return;
  }
  if (!read.text || read.text->empty()) {
    Log::Info("Build info can not be found or empty. {0}",
              read.text ? "Asset '" + Shown(mDataTextAsset) + "' is empty." : read.reason);
    return;
  }
  try {
    mBuildInfo = JsonTextHelper::ToObject<Ruvo::BuildInfo>(*read.text);
  } catch (const ruvo::Error& e) {
    mBuildInfo.reset();
    Log::Warning("Parse build info failure. Asset '{0}': {1}", Shown(mDataTextAsset), e.what());
  }
}

void GameDataComponent::InitDefaultDictionary() {
  const detail::TextAssetRead read = detail::ReadTextAsset(mDefaultDictionaryTextAsset);
  if (!read.text && !read.missing) {
    Log::Warning("Parse default dictionary failure. {0}", read.reason);
    return;
  }
  if (!read.text || read.text->empty()) {
    Log::Info("Default dictionary can not be found or empty. {0}",
              read.text ? "Asset '" + Shown(mDefaultDictionaryTextAsset) + "' is empty."
                        : read.reason);
    return;
  }
  // Looked up only once there is text to parse, so a missing or empty dictionary is reported as
  // such and not as a missing service.
  auto* localization =
      detail::ServiceOr<ruvo::framework::LocalizationComponent>(Game::Localization());
  if (localization == nullptr) {
    Log::Warning("Parse default dictionary failure. No localization service for asset '{0}'.",
                 Shown(mDefaultDictionaryTextAsset));
    return;
  }
  // The XML parser is the host's; a start scene that installed none gets it here.
  if (localization->GetLocalizationHelper() == nullptr) {
    localization->SetLocalizationHelper(std::make_unique<XmlLocalizationHelper>());
  }
  // The parser has logged its reason just before.
  if (!localization->ParseData(*read.text)) {
    Log::Warning("Parse default dictionary failure. Asset '{0}' was not added in full.",
                 Shown(mDefaultDictionaryTextAsset));
  }
}

void GameDataComponent::Register(ruvo::engine::ComponentRegistry& registry) {
  using Self = GameDataComponent;
  // Makes the getter and setter for one template member. Reading gives the asset name, which is
  // empty for a template set as a parsed prefab. Writing replaces the whole template, so a prefab
  // parsed under the previous name is dropped and the new asset is read on next use.
  auto templateField = [](FormTemplate Self::*member) {
    return std::pair{[member](const Self& self) { return (self.*member).AssetName(); },
                     [member](Self& self, const std::string& name) {
                       self.*member = FormTemplate(name);
                     }};
  };
  const auto fade = templateField(&Self::mFadeFormAsset);
  const auto loading = templateField(&Self::mLoadingFormAsset);
  const auto dialog = templateField(&Self::mDialogFormAsset);
  registry.Add(
      ruvo::engine::ComponentTypeBuilder<Self>("GameDataComponent")
          .Field("mFadeFormAsset", fade.first, fade.second)
          .Field("mLoadingFormAsset", loading.first, loading.second)
          .Field("mDialogFormAsset", dialog.first, dialog.second)
          .Field("mDataTextAsset", [](const Self& self) { return self.mDataTextAsset; },
                 [](Self& self, const std::string& name) { self.mDataTextAsset = name; })
          .Field("mDefaultDictionaryTextAsset",
                 [](const Self& self) { return self.mDefaultDictionaryTextAsset; },
                 [](Self& self, const std::string& name) { self.mDefaultDictionaryTextAsset = name; })
          .Field("UICamera", &Self::GetUICamera, &Self::SetUICamera)
          .Field("IsClientMode", [](const Self& self) { return self.IsClientMode; },
                 [](Self& self, bool value) { self.IsClientMode = value; }));
}

}  // namespace Ruvo
