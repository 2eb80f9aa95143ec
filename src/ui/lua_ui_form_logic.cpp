/*
 * Connects the life cycle of a UI form to a Lua form object: hooks run their UIFormLogic version
 * first and then call a named script function. SetUpScript makes the object from a path derived
 * from the form's asset name, and CallScript asks for it before each call, so a callback after the
 * object was dropped creates a new one. OnInit has to come first, because it stores the canvas,
 * canvas group and original depth that fades and depth changes work on. Fades run as timed steps
 * whose completion calls the script or closes the form.
 */
#include "ui/lua_ui_form_logic.h"

#include <cstdint>
#include <limits>
#include <typeindex>
#include <utility>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "entity/sound_extension.h"
#include "framework/log/log.h"
#include "script/lua_component.h"
#include "ui/service_lookup.h"
#include "ui/ui_extension.h"

namespace Ruvo {
namespace bind = ruvo::bind;
namespace engine = ruvo::engine;
using bind::LuaValue;

namespace {

// Script values travel as themselves; anything else a host caller passed reads as nil.
LuaValue ScriptValue(const std::any& userData) {
  // The pointer form of any_cast yields null for an empty or differently typed value, where the
  // reference form would throw.
  const auto* value = std::any_cast<LuaValue>(&userData);
  return value != nullptr ? *value : LuaValue();
}

// Huge depths saturate instead of overflowing.
int Saturate(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<int>::min();
  constexpr std::int64_t hi = std::numeric_limits<int>::max();
  return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace

int LuaUIFormLogic::Depth() const {
  const engine::Canvas* canvas = CachedCanvas();
  return canvas != nullptr ? canvas->SortingOrder() : 0;
}

// An asset "UI/Shop/ShopForm.prefab" gives "ShopForm". Only the last extension is cut, and a name
// that merely starts with a dot is kept whole. Without an asset name the game object's name is
// used as it stands.
std::string LuaUIFormLogic::UIName() const {
  const std::string& asset = UIFormAssetName();
  if (asset.empty()) return HasGameObject() ? GetGameObject().Name() : std::string();
  const auto slash = asset.rfind('/');
  std::string name = slash == std::string::npos ? asset : asset.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// The name serves as both folder and file, so "ShopForm" gives "game_lua/UI/ShopForm/ShopForm".
std::string LuaUIFormLogic::UIPath() const {
  return ruvo::framework::Log::Format("game_lua/UI/{0}/{0}", UIName());
}

// ---- script -------------------------------------------------------------------------------

void LuaUIFormLogic::SetUpScript(bool warn) {
  if (!mLuaTable.IsNil()) return;
  const std::string path = UIPath();
  LuaComponent* lua = detail::ServiceOr(Game::Lua());
  if (lua == nullptr || !lua->HasEnv()) {
    throw ruvo::NullReferenceError("UI form '" + UIName() + "': there is no script environment");
  }
  const LuaValue result = lua->StartLua(path);
  // A nil result also fails the table test below and throws, so `warn` only decides whether a log
  // line comes first.
  if (result.IsNil() && warn) {
    ruvo::framework::Log::Warning("Import UI Lua Script failed: {0}", path);
  }
  if (result.Type() != LUA_TTABLE) {
    throw ruvo::NullReferenceError("UI script " + path + " returned no table.");
  }
  bind::LuaTable form = result.AsTable();
  // New is optional. With it, the table it returns becomes the form object; without it, the table
  // from StartLua is used directly.
  if (const bind::LuaFunction create = form.Function("New")) {
    const LuaValue made = create.Call<LuaValue>(this);
    if (made.Type() != LUA_TTABLE) {
      throw ruvo::NullReferenceError("UI script " + path + ": New returned no form object.");
    }
    form = made.AsTable();
  }
  const bind::LuaFunction init = form.Function("CInit");
  if (!init) throw ruvo::NullReferenceError("UI script not contain function CInit.");
  form.Set("Controller", this);
  // Stored before CInit runs, so a callback that CInit triggers on this form finds the object
  // instead of setting up a second one.
  mLuaTable = form;
  init.Call<void>(form, this);
}

void LuaUIFormLogic::CallScript(const char* name, const LuaValue* userData) {
  // May run New and CInit first, and throws when the script cannot be set up. A missing function
  // `name`, by contrast, is skipped silently.
  SetUpScript(false);
  // Copies: the function may replace or drop the form object while it runs.
  const bind::LuaTable form = mLuaTable;
  if (form.IsNil()) return;
  const bind::LuaFunction fn = form.Function(name);
  if (!fn) return;
  // Nil user data is left out of the call altogether, so the function sees one argument fewer.
  if (userData != nullptr && !userData->IsNil()) {
    fn.Call<void>(form, *userData);
  } else {
    fn.Call<void>(form);
  }
}

void LuaUIFormLogic::CallScript(const char* name, bool flag, const LuaValue* userData) {
  SetUpScript(false);
  const bind::LuaTable form = mLuaTable;
  if (form.IsNil()) return;
  const bind::LuaFunction fn = form.Function(name);
  if (!fn) return;
  if (userData != nullptr && !userData->IsNil()) {
    fn.Call<void>(form, flag, *userData);
  } else {
    fn.Call<void>(form, flag);
  }
}

void LuaUIFormLogic::ClearLuaTableCache() {
  // No CClose is sent to the dropped object; the next callback goes through SetUpScript, with New
  // and CInit, again.
  mLuaTable = {};
  ruvo::framework::Log::Info("UI form '{0}': its script {1} is reloaded at the next callback.",
                             UIName(), UIPath());
}

// ---- hooks --------------------------------------------------------------------------------

void LuaUIFormLogic::OnInit(const std::any& userData) {
  UIFormLogic::OnInit(userData);
  engine::GameObject& go = GetGameObject();
  engine::Canvas* canvas = go.GetOrAddComponent<engine::Canvas>();
  canvas->SetOverrideSorting(true);
  // The order the form was authored with is kept as an offset that OnDepthChanged adds to the
  // computed depth.
  mOriginalDepth = canvas->SortingOrder();
  m_CachedCanvas = canvas;
  m_CanvasGroup = go.GetOrAddComponent<engine::CanvasGroup>();
  // A form asset authored without a rectangle gets one, so it can cover its parent.
  auto* rect = go.GetOrAddComponent<engine::RectTransform>();
  rect->SetAnchorMin({0.0f, 0.0f});
  rect->SetAnchorMax({1.0f, 1.0f});
  rect->SetAnchoredPosition({0.0f, 0.0f});
  rect->SetSizeDelta({0.0f, 0.0f});
  // Comes last so that CInit already finds the canvas, the canvas group and the stretched
  // rectangle in place.
  SetUpScript(true);
}

void LuaUIFormLogic::OnOpen(const std::any& userData) {
  UIFormLogic::OnOpen(userData);
  mLastOnOpenArgs = ScriptValue(userData);
  // The form opens invisible and stays so until FadeIn or SetAlpha raises it. Stopping the timed
  // steps keeps an earlier fade from changing the alpha meanwhile.
  SetAlpha(0.0f);
  StopAllTimedSteps();
  const LuaValue args = mLastOnOpenArgs;
  CallScript("CPreOpen", &args);
}

void LuaUIFormLogic::OnClose(bool isShutdown, const std::any& userData) {
  UIFormLogic::OnClose(isShutdown, userData);
  // At teardown the script environment may be gone already; a form without an object then
  // closes without a script call rather than making one only to close it.
  if (!isShutdown || (!mLuaTable.IsNil() && mLuaTable.Valid())) {
    const LuaValue args = ScriptValue(userData);
    try {
      CallScript("CClose", isShutdown, &args);
    } catch (...) {
      // The object is dropped on failure too, so the next opening starts with a new one; the error
      // still reaches the caller.
      mLuaTable = {};
      throw;
    }
  }
  mLuaTable = {};
}

void LuaUIFormLogic::OnPause() {
  UIFormLogic::OnPause();
  CallScript("CPause");
}

void LuaUIFormLogic::OnResume() {
  UIFormLogic::OnResume();
  // Resuming hides the form just as opening does, so CResume or later code has to bring the alpha
  // back up.
  SetAlpha(0.0f);
  StopAllTimedSteps();
  CallScript("CResume");
}

void LuaUIFormLogic::OnCover() {
  UIFormLogic::OnCover();
  CallScript("CCover");
}

void LuaUIFormLogic::OnReveal() {
  UIFormLogic::OnReveal();
  CallScript("CReveal");
}

void LuaUIFormLogic::OnRefocus(const std::any& userData) {
  UIFormLogic::OnRefocus(userData);
  const LuaValue args = ScriptValue(userData);
  CallScript("CRefocus", &args);
}

void LuaUIFormLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  UIFormLogic::OnUpdate(elapseSeconds, realElapseSeconds);
  CallScript("OnUpdate");
}

void LuaUIFormLogic::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
  UIFormLogic::OnDepthChanged(uiGroupDepth, depthInUIGroup);
  if (engine::Canvas* canvas = CachedCanvas()) {
    const std::int64_t old = canvas->SortingOrder();
    // The shift is the target order minus the current one. With group depth 2, depth 0 in the
    // group and an original and current order of 5, the target is 20005 and the shift 20000, so a
    // nested canvas at 7 moves to 20007. Repeating the call with the same depths then shifts by 0.
    const std::int64_t delta = std::int64_t{uiGroupDepth} * 10000 +
                               std::int64_t{depthInUIGroup} * DepthFactor + mOriginalDepth - old;
    // Nested canvases keep their offsets from the form's own.
    m_CachedCanvasContainer = GetGameObject().GetComponentsInChildren<engine::Canvas>(true);
    for (engine::Canvas* c : m_CachedCanvasContainer) {
      c->SetSortingOrder(Saturate(c->SortingOrder() + delta));
    }
    m_CachedCanvasContainer.clear();
  }
  CallScript("CDepthChanged");
}

// ---- operations ---------------------------------------------------------------------------

void LuaUIFormLogic::SetAlpha(float alpha) {
  if (engine::CanvasGroup* group = CanvasGroup()) group->SetAlpha(alpha);
}

// Throws without a canvas group, as before OnInit, whereas SetAlpha does nothing in that case.
void LuaUIFormLogic::StartFade(float alpha, std::function<void()> done) {
  engine::CanvasGroup* group = CanvasGroup();
  if (group == nullptr) {
    throw ruvo::InvalidOperationError("UI form '" + UIName() + "' is not initialised");
  }
  StartTimedStep(UIExtension::FadeToAlpha(*group, alpha, FadeTime, std::move(done)));
}

// OnOpenFadeDone is called only after a real fade; with `fade` false the form is simply made
// opaque.
void LuaUIFormLogic::FadeIn(bool fade) {
  if (!fade) {
    SetAlpha(1.0f);
    return;
  }
  // The step belongs to this logic, so it never outlives it.
  StartFade(1.0f, [this] { CallScript("OnOpenFadeDone"); });
}

void LuaUIFormLogic::Close(bool ignoreFade) {
  // A fade-in still under way would otherwise work against the fade-out started below.
  StopAllTimedSteps();
  // A hidden (paused) form runs no timed step, so it closes at once.
  if (ignoreFade || !IsActiveAndEnabled()) {
    UIExtension::CloseUIForm(this);
    return;
  }
  // Closing is requested from the fade's completion, so the form stays open until then.
  StartFade(0.0f, [this] { UIExtension::CloseUIForm(this); });
}

void LuaUIFormLogic::PlayUISound(const std::string& sfx, int priority) {
  SoundExtension::PlayUISfx(sfx, priority, 1.0f);
}

void LuaUIFormLogic::SetMainFont(const std::string& mainFont) {
  if (mainFont.empty()) {
    ruvo::framework::Log::Error("Main font is invalid.");
    return;
  }
  s_MainFont = mainFont;
}

engine::Object* LuaUIFormLogic::GetControl(const std::string& typeName, const std::string& uri,
                                           engine::Transform* findTrans, bool isLog) {
  // `uri` is resolved from `findTrans` when given, otherwise from the form's own transform.
  const engine::Transform& root = findTrans != nullptr ? *findTrans : GetTransform();
  engine::Transform* child = root.Find(uri);
  if (child == nullptr) {
    if (isLog) {
      ruvo::framework::Log::Error("Get UI<{0}> Control Error: {1}",
                                  Name() + " (Ruvo.LuaUIFormLogic)", uri);
    }
    return nullptr;
  }
  if (typeName == "GameObject") return &child->GetGameObject();
  if (typeName == "Transform") return child;
  const engine::ComponentTypeInfo* type = engine::ComponentRegistry::Global().Find(typeName);
  // An unregistered type name gives null without a log line, even with `isLog` set.
  if (type == nullptr) return nullptr;
  for (engine::Component* c : child->GetGameObject().GetAllComponents()) {
    // Compares exact types, so a component of a class derived from the requested one does not
    // match.
    if (std::type_index(typeid(*c)) == type->type) return c;
  }
  return nullptr;
}

engine::Object* LuaUIFormLogic::GetControl(const std::string& typeName, const std::string& uri) {
  return GetControl(typeName, uri, nullptr, true);
}

engine::Object* LuaUIFormLogic::GetControl(const std::string&, const std::string&,
                                           engine::Transform*) {
  return this;
}

void LuaUIFormLogic::Register(engine::ComponentRegistry& registry) {
  // Makes a repeated call leave the registry as it is instead of adding the type twice.
  if (registry.Find(std::type_index(typeid(LuaUIFormLogic))) != nullptr) return;
  registry.Add(engine::ComponentTypeBuilder<LuaUIFormLogic>("LuaUIFormLogic").OnePerObject());
}

}  // namespace Ruvo
