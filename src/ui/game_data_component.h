#pragma once
// The service of the built-in forms (fade, loading, dialog) and of the packaged build
// information and default dictionary. The start scene sets the form templates, the two text
// assets (by asset name), the UI camera and the object the forms are built under. Each form
// is built once, on first use, and then only shown and hidden (activation).
#include <optional>
#include <string>

#include "core/build_info.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/math/color.h"
#include "framework/service/service_component.h"
#include "ui/dialog_form.h"
#include "ui/dialog_params.h"
#include "ui/form_template.h"
#include "ui/loading_form.h"
#include "ui/object_ref.h"
#include "ui/ui_fade_form.h"

namespace ruvo::engine {
class ComponentRegistry;
}

namespace Ruvo {

class GameDataComponent : public ruvo::framework::ServiceComponent {
 public:
  /// Template of the fade form.
  FormTemplate mFadeFormAsset;
  /// Template of the loading form.
  FormTemplate mLoadingFormAsset;
  /// Template of the dialog.
  FormTemplate mDialogFormAsset;
  /// Asset name of the packaged build information (JSON).
  std::string mDataTextAsset;
  /// Asset name of the default dictionary (XML).
  std::string mDefaultDictionaryTextAsset;
  /// A flag kept for scripts; the host does not read it.
  bool IsClientMode = false;

  /// Starts the fade form fading in; the form, or null when there is no template.
  UIFadeForm* FadeIn(float time, ruvo::engine::Color color);
  /// Starts the fade form fading out; the form, or null when there is no template.
  UIFadeForm* FadeOut(float time, ruvo::engine::Color color);
  /// Starts the fade form fading in and out; the form, or null when there is no template.
  UIFadeForm* FadeInOut(float inTime, ruvo::engine::Color inColor, float outTime,
                        ruvo::engine::Color outColor);
  /// Shows the loading form, building it on first use; null without instance and template.
  LoadingForm* OpenLoadingUI();
  /// Resets and hides the loading form, if it exists.
  void CloseLoadingUI();
  /// Shows the dialog, building it on first use, and opens it with `dialogParams`.
  void OpenDialog(const DialogParams* dialogParams);
  /// Hides the dialog, if it exists.
  void CloseDialog();
  /// Reads the packaged build information into BuildInfo.
  void InitGameData();
  /// Hands the default dictionary to the localization service.
  void InitDefaultDictionary();

  /// The parsed build information; null when missing or unparsable.
  const Ruvo::BuildInfo* BuildInfo() const { return mBuildInfo ? &*mBuildInfo : nullptr; }

  /// The camera of the UI canvases.
  ruvo::engine::Camera* GetUICamera() const { return mUICamera.Get(); }
  void SetUICamera(ruvo::engine::Camera* camera) { mUICamera = camera; }
  /// The world camera, set by scripts.
  ruvo::engine::Camera* GetCamera() const { return mCamera.Get(); }
  void SetCamera(ruvo::engine::Camera* camera) { mCamera = camera; }
  /// The object the forms are built under; the scene's root level when none is set.
  ruvo::engine::GameObject* GetUIRoot() const { return mUIRoot.Get(); }
  void SetUIRoot(ruvo::engine::GameObject* root) { mUIRoot = root; }

  /// The fade form instance; null before its first use.
  UIFadeForm* FadeUI() const { return mFadeUI.Get(); }
  /// The loading form instance; null before its first use.
  LoadingForm* LoadingFormUI() const { return mLoadingFormUI.Get(); }
  /// The dialog instance; null before its first use.
  DialogForm* DialogUI() const { return mDialogUI.Get(); }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ruvo::engine::ComponentRegistry& registry);

 protected:
  /// Makes the form types nameable in prefab documents before any template is read.
  void OnServiceAwake() override;

 private:
  UIFadeForm* EnsureFadeForm();
  // Builds the template under the UI root and returns its root's T; null (logged) on failure.
  template <class T>
  T* Build(FormTemplate& formTemplate, const char* formName);
  // Builds a full-screen form on the UI camera, or activates the existing instance.
  template <class T>
  T* Show(detail::ObjectRef<T>& instance, FormTemplate& formTemplate, const char* formName);

  detail::ObjectRef<UIFadeForm> mFadeUI;
  detail::ObjectRef<LoadingForm> mLoadingFormUI;
  detail::ObjectRef<DialogForm> mDialogUI;
  detail::ObjectRef<ruvo::engine::Camera> mUICamera;
  detail::ObjectRef<ruvo::engine::Camera> mCamera;
  detail::ObjectRef<ruvo::engine::GameObject> mUIRoot;
  std::optional<Ruvo::BuildInfo> mBuildInfo;
};

}  // namespace Ruvo
