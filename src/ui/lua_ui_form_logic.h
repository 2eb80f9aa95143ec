#pragma once
// The logic of every script-driven UI form: the form asset's root carries it, and its
// behaviour lives in a script table. The form's script is the module "game_lua/UI/{0}/{0}"
// ({0} = UIName, the asset's file name without folder and extension); it returns the form
// class, whose "New" (when present) makes the form object, else the class itself is the form
// object. The form object must have "CInit"; its field "Controller" is set to this logic.
//
// Each hook of the UI-form manager does the framework's handling first, then the host work,
// then calls the form object's function of the same callback, looked up by name at every call
// (a missing one is skipped): OnInit "CInit" (through the set-up), OnOpen "CPreOpen",
// OnClose "CClose", OnPause "CPause", OnResume "CResume", OnCover "CCover", OnReveal
// "CReveal", OnRefocus "CRefocus", OnUpdate "OnUpdate", OnDepthChanged "CDepthChanged". A
// function gets the form object first, then the shutdown flag ("CClose" only), then the user
// data when the callback has some that is not nil.
//
// The form object is made at initialisation and again at the first call after a close (closing
// drops it), so every opening of a pooled instance gets a fresh object and a fresh "CInit".
// A script that is missing, returns no table, or whose form object lacks "CInit" raises an
// error from the hook; the manager then fails the opening and destroys the instance.
//
// Visibility: a form opens (and resumes) invisible, opacity 0, until its script calls FadeIn.
// Close fades out over FadeTime and then asks the manager to close; Close(true), and Close of a
// paused (hidden) form, which runs no timed step, close at once. A new Close, an opening or a
// resume stops a running fade. Main thread only.
#include <any>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "framework/ui/ui_form_logic.h"
#include "script/bind/lua_value.h"
#include "ui/object_ref.h"

namespace ruvo::engine {
class ComponentRegistry;
class Object;
class Transform;
}  // namespace ruvo::engine

namespace Ruvo {

class LuaUIFormLogic : public ruvo::framework::UIFormLogic {
 public:
  /// Sorting-order step between two forms of one group.
  static constexpr int DepthFactor = 100;

  /// The script-side form object; empty while none is made. Scripts may replace it.
  ruvo::bind::LuaTable mLuaTable;

  /// The user data of the last opening; nil when it had none.
  const ruvo::bind::LuaValue& LastOnOpenArgs() const { return mLastOnOpenArgs; }
  /// The sorting order the form's canvas was authored with (read at initialisation).
  int OriginalDepth() const { return mOriginalDepth; }
  /// The current sorting order of the form's canvas (0 before initialisation).
  int Depth() const;
  /// The form's name: its asset's file name without folder and extension.
  std::string UIName() const;
  /// The module path of the form's script: "game_lua/UI/{0}/{0}" with {0} = UIName.
  std::string UIPath() const;

  /// The child at `uri` below `findTrans` (the form itself when null): for "GameObject" its
  /// object, for "Transform" its transform, else its component of that registered type name.
  /// Null when there is none; a missing child is logged at error level when `isLog`.
  ruvo::engine::Object* GetControl(const std::string& typeName, const std::string& uri,
                                   ruvo::engine::Transform* findTrans, bool isLog);
  /// GetControl below the form itself, logging a missing child.
  ruvo::engine::Object* GetControl(const std::string& typeName, const std::string& uri);
  /// The three-argument form searches nothing and returns this logic.
  ruvo::engine::Object* GetControl(const std::string& typeName, const std::string& uri,
                                   ruvo::engine::Transform* findTrans);

  /// Drops the form object; the next callback makes it anew from the (reloaded) script.
  void ClearLuaTableCache();
  /// Close(false).
  void Close() { Close(false); }
  /// Stops the form's timed steps; closes at once with `ignoreFade`, else after the fade out.
  void Close(bool ignoreFade);
  /// Fades the form in over 0.3 s, then calls "OnOpenFadeDone"; without `fade`, shows it now.
  void FadeIn(bool fade);
  /// Plays `sfx` in the UI sound group at `priority`, volume 1.
  void PlayUISound(const std::string& sfx, int priority = 64);
  /// Records the main font (named; fonts are not drawn); an empty name is logged and ignored.
  static void SetMainFont(const std::string& mainFont);
  /// The font SetMainFont recorded last; empty when none.
  static const std::string& MainFont() { return s_MainFont; }

  /// The form's canvas and canvas group; null before initialisation.
  ruvo::engine::Canvas* CachedCanvas() const { return m_CachedCanvas.Get(); }
  ruvo::engine::CanvasGroup* CanvasGroup() const { return m_CanvasGroup.Get(); }

  /// Adds the type to `registry`, so form assets can carry it.
  static void Register(ruvo::engine::ComponentRegistry& registry);

 protected:
  void OnInit(const std::any& userData) override;
  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  void OnPause() override;
  void OnResume() override;
  void OnCover() override;
  void OnReveal() override;
  void OnRefocus(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;

 private:
  static constexpr float FadeTime = 0.3f;

  // Makes the form object unless there is one; `warn` logs a script that gives nothing.
  void SetUpScript(bool warn);
  // Calls the form object's function `name` (set-up first); user data only when not nil.
  void CallScript(const char* name, const ruvo::bind::LuaValue* userData = nullptr);
  void CallScript(const char* name, bool flag, const ruvo::bind::LuaValue* userData);
  void SetAlpha(float alpha);
  void StartFade(float alpha, std::function<void()> done);

  static inline std::string s_MainFont;
  detail::ObjectRef<ruvo::engine::Canvas> m_CachedCanvas;
  detail::ObjectRef<ruvo::engine::CanvasGroup> m_CanvasGroup;
  std::vector<ruvo::engine::Canvas*> m_CachedCanvasContainer;
  ruvo::bind::LuaValue mLastOnOpenArgs;
  int mOriginalDepth = 0;
};

}  // namespace Ruvo
