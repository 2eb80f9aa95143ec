/*
 * Parses prefab documents, instantiates them into a scene and captures live trees back into text,
 * checking the outcome of each stage. The fixture registers the built-in components together with
 * a probe whose Awake writes what it sees to a shared log, and the tests read that log to learn
 * whether and when component code ran. Some faults are found while parsing and others only while
 * building, when the scene's layers and the real components are at hand, so a separate helper
 * catches the FormatError of each stage. The log pointer must be set before a probe wakes, or
 * nothing is recorded.
 */
#include "engine/prefab.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_root.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// A form-like component with references into its prefab; its Awake records what it sees.
class FormProbe : public Component {
 public:
  // The getter and setter pairs are what the fixture binds to document keys, so their types decide
  // how each field is read: a component pointer, an object list or a number.
  Text* Title() const { return title_; }
  void SetTitle(Text* t) { title_ = t; }
  Image* Bar() const { return bar_; }
  void SetBar(Image* b) { bar_ = b; }
  const std::vector<GameObject*>& Modes() const { return modes_; }
  void SetModes(std::vector<GameObject*> m) { modes_ = std::move(m); }
  int Mode() const { return mode_; }
  void SetMode(int m) { mode_ = m; }

  // Static because Instantiate creates the probes itself, leaving a test no chance to hand one a
  // log before its Awake. While it is null, probes stay silent.
  static inline std::vector<std::string>* log = nullptr;

 protected:
  void Awake() override {
    if (log == nullptr) return;
    // Each part depends on something outside the probe: its children, the text held by another
    // object and the resolved references. A probe woken too early would log other values.
    log->push_back(Name() + " children=" + std::to_string(GetTransform().ChildCount()) +
                   " title=" + (title_ != nullptr ? title_->GetText() : "null") +
                   " modes=" + std::to_string(modes_.size()));
  }

 private:
  // Not owned; these point at components and objects elsewhere in the tree.
  Text* title_ = nullptr;
  Image* bar_ = nullptr;
  std::vector<GameObject*> modes_;
  // Differs from the 2 in the document below, so reading 2 back proves the field was applied.
  int mode_ = 1;
};

// Kept out of the registry so that Capture meets a type it has to refuse.
class Unregistered : public Component {};

// Six objects. References are written as paths from the object that holds the component, either by
// name, as in "Panel/Title", or by zero-based child position, as in "#2". Two children share the
// name "Mode", so the name alone reaches only the first. Layers appear both as a name and as a
// number.
constexpr const char* kLoadingForm = R"({
  "name": "LoadingForm",
  "layer": "UI",
  "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0], "sizeDelta": [0, 0]},
  "components": [
    {"type": "Canvas", "overrideSorting": true, "sortingOrder": 5},
    {"type": "CanvasGroup", "alpha": 0.5},
    {"type": "FormProbe", "title": "Panel/Title", "bar": "Panel/Bar",
     "modes": ["Mode", "#2", null], "mode": 2}
  ],
  "children": [
    {"name": "Panel", "layer": 5,
     "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]},
     "children": [
       {"name": "Title", "rectTransform": {"anchoredPosition": [0, 40, -1], "sizeDelta": [300, 30]},
        "components": [{"type": "Text", "text": "Loading", "fontSize": 24, "lineSpacing": 1.15,
                        "alignment": "MiddleCenter", "color": [1, 1, 1]}]},
       {"name": "Bar",
        "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0, 0],
                          "sizeDelta": [0, 12]},
        "components": [{"type": "Image", "sprite": "bar_fill", "imageType": "Filled",
                        "fillMethod": "Horizontal", "fillAmount": 0.25,
                        "raycastTarget": false}]}
     ]},
    {"name": "Mode", "active": false},
    {"name": "Mode", "active": false,
     "transform": {"position": [1, 2, 3], "euler": [0, 0, 90], "scale": [2, 2, 2]}}
  ]
})";

// Equal JSON documents, numbers within 1e-5.
void ExpectJsonNear(const nlohmann::json& a, const nlohmann::json& b, const std::string& at) {
  // Numbers are handled before the type check because the JSON library gives 1 and 1.0 different
  // types, which would otherwise fail as a mismatch.
  if (a.is_number() && b.is_number()) {
    EXPECT_NEAR(a.get<double>(), b.get<double>(), 1e-5) << at;
    return;
  }
  ASSERT_EQ(a.type(), b.type()) << at;
  // With equal sizes, finding every key of a in b is enough to prove that the key sets match. An
  // ASSERT here leaves only this call, so the caller still goes on with its other members.
  ASSERT_EQ(a.size(), b.size()) << at;
  if (a.is_object()) {
    for (const auto& [key, value] : a.items()) {
      ASSERT_TRUE(b.contains(key)) << at << "." << key;
      ExpectJsonNear(value, b.at(key), at + "." + key);
    }
  } else if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      ExpectJsonNear(a[i], b[i], at + "[" + std::to_string(i) + "]");
    }
  } else {
    EXPECT_EQ(a, b) << at;
  }
}

class PrefabTest : public ::testing::Test {
 protected:
  PrefabTest() {
    RegisterBuiltInComponents(registry);
    // Each Field ties a document key to a getter, used when capturing, and a setter, used when
    // building.
    registry.Add(ComponentTypeBuilder<FormProbe>("FormProbe")
                     .Field("title", &FormProbe::Title, &FormProbe::SetTitle)
                     .Field("bar", &FormProbe::Bar, &FormProbe::SetBar)
                     .Field("modes", &FormProbe::Modes, &FormProbe::SetModes)
                     .Field("mode", &FormProbe::Mode, &FormProbe::SetMode));
    FormProbe::log = &log;
    // The layout numbers checked later depend on this screen size of 800 by 600.
    ScreenInfo& screen = engine.GetApplication().GetScreen();
    screen.width = 800;
    screen.height = 600;
  }
  // The log is a member and dies with the fixture, so the static pointer must be cleared or a
  // later probe would write to a destroyed vector.
  ~PrefabTest() override { FormProbe::log = nullptr; }

  Prefab Parse(std::string_view text) { return Prefab::Parse(text, registry); }
  std::string ParseError(std::string_view text) {
    try {
      Parse(text);
    } catch (const FormatError& e) {
      return e.what();
    }
    // Returned when nothing was thrown, so a document accepted by mistake shows up as a readable
    // mismatch. Exceptions of other types are not caught and fail the test.
    return "(parsed)";
  }
  // Instantiates and expects a FormatError that leaves the scene exactly as it was.
  std::string InstantiateError(std::string_view text, GameObject& parent) {
    // Parsed outside the try: the document must be valid on its own, so the message returned can
    // come only from building it.
    Prefab p = Parse(text);
    std::size_t objects = scene.ObjectCount();
    int children = parent.GetTransform().ChildCount();
    std::string message = "(built)";
    try {
      p.Instantiate(scene, &parent);
    } catch (const FormatError& e) {
      message = e.what();
    }
    // Checked even if the build succeeded, in which case the new objects make this fail as well.
    EXPECT_EQ(scene.ObjectCount(), objects);
    EXPECT_EQ(parent.GetTransform().ChildCount(), children);
    return message;
  }

  // The order matters: log comes before engine and so outlives it, and scene is bound from engine
  // and must follow it.
  ComponentRegistry registry;
  std::vector<std::string> log;
  Engine engine;
  Scene& scene = engine.GetScene();
};

TEST_F(PrefabTest, BuildsTheWholeTreeBeforeAnyComponentWakes) {
  GameObject& ui = CreateUIRoot(scene);
  Prefab prefab = Parse(kLoadingForm);
  EXPECT_EQ(prefab.RootName(), "LoadingForm");
  // The form, the panel with its title and bar, and the two "Mode" objects.
  EXPECT_EQ(prefab.ObjectCount(), 6u);

  GameObject& form = prefab.Instantiate(scene, &ui);
  EXPECT_EQ(form.GetTransform().Parent(), &ui.GetTransform());
  EXPECT_TRUE(form.ActiveInHierarchy());
  EXPECT_EQ(form.Layer(), Layers::kUI);
  // One probe gives one line. It already shows the text "Loading", which belongs to a grandchild,
  // so the whole tree and its fields were in place before Awake. The count of 3 includes the null
  // entry.
  EXPECT_THAT(log, ElementsAre("LoadingForm children=3 title=Loading modes=3"));

  auto* probe = form.GetComponent<FormProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->Mode(), 2);
  Transform* title = form.GetTransform().Find("Panel/Title");
  Transform* bar = form.GetTransform().Find("Panel/Bar");
  ASSERT_TRUE(title != nullptr && bar != nullptr);
  EXPECT_EQ(probe->Title(), title->GetComponent<Text>());
  EXPECT_EQ(probe->Bar(), bar->GetComponent<Image>());
  ASSERT_EQ(probe->Modes().size(), 3u);
  // "Mode" resolves to the first child of that name, at index 1. The second can be reached only by
  // position, as "#2".
  EXPECT_EQ(probe->Modes()[0], &form.GetTransform().GetChild(1).GetGameObject());
  EXPECT_EQ(probe->Modes()[1], &form.GetTransform().GetChild(2).GetGameObject());
  EXPECT_EQ(probe->Modes()[2], nullptr);
  EXPECT_FALSE(probe->Modes()[0]->ActiveSelf());

  Text& text = *probe->Title();
  EXPECT_EQ(text.FontSize(), 24);
  EXPECT_FLOAT_EQ(text.LineSpacing(), 1.15f);
  EXPECT_EQ(text.Alignment(), TextAnchor::MiddleCenter);
  EXPECT_EQ(text.GetColor(), Color::White);
  // The optional third number of anchoredPosition becomes the local z.
  EXPECT_FLOAT_EQ(text.GetTransform().LocalPosition().z, -1.0f);
  Image& image = *probe->Bar();
  EXPECT_EQ(image.SpriteName(), "bar_fill");
  EXPECT_EQ(image.GetType(), Image::Type::Filled);
  EXPECT_EQ(image.GetFillMethod(), Image::FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(image.FillAmount(), 0.25f);
  EXPECT_FALSE(image.RaycastTarget());
  EXPECT_FLOAT_EQ(image.DrawnColor().a, 0.5f);  // under the form's canvas group
  EXPECT_EQ(form.GetComponent<Canvas>()->SortingOrder(), 5);
  EXPECT_TRUE(form.GetComponent<Canvas>()->OverrideSorting());

  // Laid out in the screen-sized root: the panel is inset by 10, the bar 12 high at its foot.
  auto corners = image.GetRectTransform()->GetWorldCorners();
  // The panel fills the 800 by 600 root less 20 each way, so it runs from (10, 10) to (790, 590).
  // The bar stretches along the panel's bottom edge with a height of 12, giving corners (10, 10)
  // and (790, 22).
  EXPECT_EQ(corners[0], (Vector3{10, 10, 0}));
  EXPECT_EQ(corners[2], (Vector3{790, 22, 0}));
  const Transform& second = form.GetTransform().GetChild(2);
  EXPECT_EQ(second.LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(second.LocalScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(second.LocalRotation(), Quaternion::Euler(0, 0, 90));
}

TEST_F(PrefabTest, ARootAuthoredInactiveWakesWhenActivated) {
  Prefab prefab = Parse(R"({"name": "Dialog", "active": false,
                           "components": [{"type": "FormProbe", "enabled": false}]})");
  GameObject& dialog = prefab.Instantiate(scene);
  EXPECT_FALSE(dialog.ActiveSelf());
  // Awake is held back for as long as the object is inactive.
  EXPECT_THAT(log, IsEmpty());
  dialog.SetActive(true);
  // Activating the object runs Awake even though the component itself is disabled, and it stays
  // disabled afterwards.
  EXPECT_THAT(log, ElementsAre("Dialog children=0 title=null modes=0"));
  EXPECT_FALSE(dialog.GetComponent<FormProbe>()->Enabled());
}

TEST_F(PrefabTest, CapturedTreesRoundTripThroughText) {
  GameObject& ui = CreateUIRoot(scene);
  GameObject& first = Parse(kLoadingForm).Instantiate(scene, &ui);
  std::string text = Prefab::Capture(first, registry).ToJson();
  EXPECT_THAT(text, HasSubstr(R"("#1")"));  // the two "Mode" siblings are named by position

  Prefab again = Parse(text);
  // Text that has only been parsed and written again must match exactly, as no scene objects lie
  // in between.
  EXPECT_EQ(again.ToJson(), text);
  GameObject& second = again.Instantiate(scene, &ui);
  // This text has been through live objects with float fields, so it is compared as JSON with a
  // tolerance and not character by character.
  ExpectJsonNear(nlohmann::json::parse(Prefab::Capture(second, registry).ToJson()),
                 nlohmann::json::parse(text), "");

  auto* probe = second.GetComponent<FormProbe>();
  ASSERT_NE(probe->Title(), nullptr);
  // References must lead to the copy's own objects. Pointing back into the first tree would tie
  // the two together.
  EXPECT_TRUE(probe->Title()->GetTransform().IsChildOf(second.GetTransform()));
  EXPECT_NE(probe->Title(), first.GetComponent<FormProbe>()->Title());
  EXPECT_EQ(probe->Modes()[1]->GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
}

TEST_F(PrefabTest, CaptureDropsOutsideReferencesAndRefusesWhatADocumentCannotHold) {
  GameObject& outside = scene.CreateGameObject("outside");
  Text* foreign = outside.AddComponent<Text>();
  GameObject& root = scene.CreateGameObject("root");
  // The text lies outside the captured tree, so no path in the document could name it. It comes
  // back as null without an error.
  root.AddComponent<FormProbe>()->SetTitle(foreign);
  GameObject& doomed = scene.CreateGameObject("doomed", &root);
  Object::Destroy(&doomed);  // marked: left out of the capture

  Prefab captured = Prefab::Capture(root, registry);
  // Only the root: the child marked for destruction is not counted.
  EXPECT_EQ(captured.ObjectCount(), 1u);
  GameObject& copy = captured.Instantiate(scene);
  EXPECT_EQ(copy.GetComponent<FormProbe>()->Title(), nullptr);

  root.AddComponent<Unregistered>();
  try {
    Prefab::Capture(root, registry);
    FAIL() << "captured an unregistered type";
  } catch (const InvalidOperationError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Unregistered"));
  }

  GameObject& canvases = scene.CreateGameObject("canvases");
  // A scene object accepts two canvases, but a document does not, so Capture has to refuse what
  // could not be parsed again.
  canvases.AddComponent<Canvas>();
  canvases.AddComponent<Canvas>();
  try {
    Prefab::Capture(canvases, registry);
    FAIL() << "captured two canvases on one object";
  } catch (const InvalidOperationError& e) {
    EXPECT_THAT(e.what(), HasSubstr("'canvases' holds more than one Canvas"));
  }
}

TEST_F(PrefabTest, DocumentFaultsNameTheirPath) {
  // Each message starts with the path to the fault, or "(root)" for the document as a whole,
  // followed by the reason. Unknown keys are errors, so a typing slip such as "activ" cannot pass
  // unnoticed. A reference to an object that does not exist is found here, during parsing, while
  // one to an object lacking the right component shows only when building.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"{", "(root): malformed JSON"},
      {"[]", "(root): expected an object"},
      {R"({"name": 3})", "name: expected a string"},
      {R"({"activ": true})", "activ: unknown key"},
      {R"({"layer": 32})", "layer: expected a layer from 0 to 31"},
      {R"({"layer": ""})", "layer: expected a layer number or name"},
      {R"({"components": [{"type": "Nope"}]})",
       "components[0].type: unknown component type 'Nope'"},
      {R"({"components": [{"fillAmount": 1}]})", "components[0]: missing \"type\""},
      {R"({"components": [{"type": "RectTransform"}]})",
       "components[0].type: 'RectTransform' is given by the object's transform key"},
      {R"({"children": [{}, {}, {"components": [{"type": "Image", "fillAmount": "half"}]}]})",
       "children[2].components[0].fillAmount: expected a number"},
      {R"({"components": [{"type": "Image", "fillAmout": 1}]})",
       "components[0].fillAmout: Image has no field 'fillAmout'"},
      {R"({"components": [{"type": "Image", "enabled": 1}]})",
       "components[0].enabled: expected true or false"},
      {R"({"components": [{"type": "Image", "fillAmount": 1e300}]})",
       "components[0].fillAmount: the number is outside the range of a float"},
      {R"({"components": [{"type": "Canvas", "renderMode": "Sideways"}]})",
       "components[0].renderMode: expected one of ScreenSpaceOverlay, ScreenSpaceCamera, "
       "WorldSpace"},
      {R"({"components": [{"type": "Canvas", "sortingOrder": 1.5}]})",
       "components[0].sortingOrder: expected an integer"},
      {R"({"components": [{"type": "Canvas", "sortingOrder": 3000000000}]})",
       "components[0].sortingOrder: expected an integer from -2147483648 to 2147483647"},
      {R"({"components": [{"type": "Image", "color": [1, 1]}]})",
       "components[0].color: expected an array of 3 or 4 numbers"},
      {R"({"components": [{"type": "Canvas", "worldCamera": "Missing"}]})",
       "components[0].worldCamera: no object of the prefab at 'Missing'"},
      {R"({"components": [{"type": "FormProbe", "modes": ["#9"]}]})",
       "components[0].modes[0]: no object of the prefab at '#9'"},
      {R"({"transform": {"position": [1, 2]}})",
       "transform.position: expected an array of 3 numbers"},
      {R"({"transform": {"anchorMin": [0, 0]}})", "transform.anchorMin: unknown key"},
      {R"({"transform": {"euler": [0, 0, 0], "rotation": [0, 0, 0, 1]}})",
       "transform.rotation: give either euler or rotation"},
      {R"({"transform": {"rotation": [0, 0, 0, 0]}})",
       "transform.rotation: expected a non-zero quaternion"},
      {R"({"transform": {}, "rectTransform": {}})",
       "rectTransform: an object has either a transform or a rectTransform"},
      {R"({"components": [{"type": "Canvas"}, {"type": "CanvasGroup"}, {"type": "Canvas"}]})",
       "components[2].type: an object holds at most one Canvas, and components[0] is one "
       "already"},
      {R"({"children": [{"components": [{"type": "Canvas"}]},
                        {"components": [{"type": "Canvas"}, {"type": "Canvas"}]}]})",
       "children[1].components[1].type: an object holds at most one Canvas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT(ParseError(c.text), StartsWith(c.message));
  }
}

// Wraps an empty object depth times, giving depth + 1 objects: Nested(1) is {"children": [{}]}.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"children": [)";
  text += "{}";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

// Gives count + 1 objects, as the root counts too: Siblings(2) is {"children": [{},{}]}.
std::string Siblings(int count) {
  std::string text = R"({"children": [)";
  for (int i = 0; i < count; ++i) text += i == 0 ? "{}" : ",{}";
  return text + "]}";
}

TEST_F(PrefabTest, CapsBoundDepthCountsAndSize) {
  // The root is at depth 0, so the limit of 64 allows 65 objects in a chain.
  EXPECT_EQ(Parse(Nested(Prefab::kMaxDepth)).ObjectCount(), 65u);
  EXPECT_THAT(ParseError(Nested(Prefab::kMaxDepth + 1)), HasSubstr("nested deeper than 64"));
  // The object limit includes the root, so 9999 children are the most that fit. One more is
  // refused at index 9999, the 10001st object.
  EXPECT_EQ(Parse(Siblings(Prefab::kMaxObjects - 1)).ObjectCount(), 10000u);
  EXPECT_THAT(ParseError(Siblings(Prefab::kMaxObjects)),
              StartsWith("children[9999]: more than 10000 objects"));

  std::string components = R"({"components": [)";
  // The <= adds one component more than the limit.
  for (int i = 0; i <= Prefab::kMaxComponentsPerObject; ++i) {
    components += std::string(i == 0 ? "" : ",") + R"({"type": "CanvasGroup"})";
  }
  EXPECT_THAT(ParseError(components + "]}"), StartsWith("components: more than 64 components"));
  // Bare arrays are no prefab at all, yet the complaint is about nesting: the depth of the raw
  // JSON is limited before its shape is looked at.
  EXPECT_THAT(ParseError(std::string(300, '[') + std::string(300, ']')),
              StartsWith("(root): JSON nested deeper than 256 levels"));
  // The name alone uses up the whole byte limit, so the surrounding syntax pushes the text over
  // it.
  std::string huge = R"({"name": ")" + std::string(Prefab::kMaxTextBytes, 'x') + R"("})";
  EXPECT_THAT(ParseError(huge), HasSubstr("larger than"));
}

TEST_F(PrefabTest, FailedBuildsLeaveNothingBehindAndRunNoComponentCode) {
  GameObject& ui = CreateUIRoot(scene);
  // The probe sits on the root and the fault on the last child, so a build that woke components as
  // it went would leave a line in the log.
  const char* layered = R"({"name": "F", "components": [{"type": "FormProbe"}],
                            "children": [{"name": "a"}, {"name": "b", "layer": "Grid"}]})";
  // Parse accepts a layer name it cannot check; the name is looked up among the scene's layers
  // when building.
  EXPECT_EQ(InstantiateError(layered, ui), "children[1].layer: no layer is named 'Grid'");
  EXPECT_EQ(InstantiateError(R"({"name": "F", "components": [{"type": "FormProbe"}],
                                "children": [{"name": "t", "components":
                                  [{"type": "Text", "fontSize": -3}]}]})",
                             ui),
            "children[0].components[0].fontSize: a font size must be >= 0, got -3");
  // The path is valid and passes the parser, but the object it names lacks the component the field
  // needs.
  EXPECT_EQ(InstantiateError(R"({"name": "F",
                                "components": [{"type": "FormProbe", "title": "Panel"}],
                                "children": [{"name": "Panel"}]})",
                             ui),
            "components[0].title: 'Panel' has no Text");
  // Covers all three failed builds above: no probe woke in any of them.
  EXPECT_THAT(log, IsEmpty());

  // The same document builds once the layer has a name, so the first failure came from that alone.
  engine.GetLayers().SetLayerName(8, "Grid");
  GameObject& built = Parse(layered).Instantiate(scene, &ui);
  EXPECT_EQ(built.GetTransform().GetChild(1).GetGameObject().Layer(), 8);
  EXPECT_THAT(log, ElementsAre("F children=2 title=null modes=0"));
}

TEST_F(PrefabTest, EnumeratorsAndLayersMayBeGivenAsNumbers) {
  // Numbers follow the enumerators' values, so 2 is WorldSpace. The mask is a plain integer, where
  // 32 is the bit of layer 5.
  GameObject& go = Parse(R"({"layer": 4, "components": [
                               {"type": "Canvas", "renderMode": 2},
                               {"type": "Camera", "clearFlags": "SolidColor", "cullingMask": 32}]})")
                       .Instantiate(scene);
  // The name used when a document gives none.
  EXPECT_EQ(go.Name(), "GameObject");
  EXPECT_EQ(go.Layer(), Layers::kWater);
  EXPECT_EQ(go.GetComponent<Canvas>()->GetRenderMode(), RenderMode::WorldSpace);
  EXPECT_EQ(go.GetComponent<Camera>()->ClearFlags(), CameraClearFlags::SolidColor);
  EXPECT_EQ(go.GetComponent<Camera>()->CullingMask(), 32);
  // A number matching no enumerator is refused with the same message as an unknown name.
  EXPECT_THAT(ParseError(R"({"components": [{"type": "Canvas", "renderMode": 7}]})"),
              HasSubstr("expected one of"));
}

TEST(ComponentRegistryTest, HoldsTheBuiltInsAndRefusesClashes) {
  // Only a superset is required, so registering further built-ins does not break this test.
  EXPECT_THAT(ComponentRegistry::Global().Names(),
              ::testing::IsSupersetOf({"Camera", "Canvas", "CanvasGroup", "Image", "Text"}));
  ComponentRegistry registry;
  RegisterBuiltInComponents(registry);
  EXPECT_THROW(Image::Register(registry), ArgumentError);
  // The type is already registered as "Image", so a free name does not help: both name and type
  // must be unique.
  EXPECT_THROW(registry.Add(ComponentTypeBuilder<Image>("Picture")), ArgumentError);
  // "enabled" belongs to every component, so the builder itself refuses a field of that name
  // before any registry is involved.
  EXPECT_THROW(
      ComponentTypeBuilder<Image>("X").Field("enabled", &Image::FillAmount, &Image::SetFillAmount),
      ArgumentError);

  const ComponentTypeInfo* image = registry.Find("Image");
  ASSERT_NE(image, nullptr);
  // Looking up by name and by type must give the same entry, not two equal copies.
  EXPECT_EQ(registry.Find(std::type_index(typeid(Image))), image);
  const FieldInfo* fill = image->FindField("fillAmount");
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->kind, FieldKind::Float);
  Engine engine;
  Text& text = *engine.GetScene().CreateGameObject("t").AddComponent<Text>();
  // The setter accepts any component and checks its real type when called, so handing a Text to a
  // field of Image throws instead of writing to the wrong object.
  EXPECT_THROW(fill->set(text, 0.5), InvalidCastError);
}

}  // namespace
}  // namespace ruvo::engine
