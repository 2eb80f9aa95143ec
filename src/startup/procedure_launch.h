#pragma once
// The entrance procedure: opens the loading form, reads the build information, applies the
// stored language, resource variant, quality and sound settings, loads the default dictionary,
// and on its first update moves on to ProcedureSplash.
#include <memory>
#include <string>

#include "framework/localization/language.h"
#include "startup/launch_forms.h"
#include "startup/host_procedure_base.h"

namespace Ruvo {

class ProcedureLaunch : public ProcedureBase {
 public:
  /// A launch procedure using the forms of Game.GameData.
  ProcedureLaunch();
  /// A launch procedure using `forms` (null: those of Game.GameData).
  explicit ProcedureLaunch(std::unique_ptr<ILaunchForms> forms);
  ~ProcedureLaunch() override;

  /// True for the languages the game ships: ChineseSimplified, ChineseTraditional, English and
  /// Korean.
  static bool IsSupportedLanguage(ruvo::framework::Language language);
  /// The resource variant of a language ("en-us"); "zh-cn" for an unsupported one.
  static std::string VariantOf(ruvo::framework::Language language);

 protected:
  void OnEnter(ruvo::framework::Fsm& owner) override;
  void OnUpdate(ruvo::framework::Fsm& owner, float elapseSeconds,
                float realElapseSeconds) override;

 private:
  void InitLanguage();
  void InitVariant();
  void InitQuality();
  void InitSound();

  std::unique_ptr<ILaunchForms> forms_;
  bool IsInit = false;
};

}  // namespace Ruvo
