/*
 * Drives components through a real engine and checks the exact order of the hooks they receive.
 * Probes append to a log that the test owns, and tests often clear it after set-up so that a later
 * ElementsAre covers only the steps that follow. Activation, enabling and DestroyImmediate call
 * their hooks at once, while Start, the updates and the end of a deferred Destroy wait for
 * Engine::Step. LifeRef handles taken beforehand tell whether an object still exists once pointers
 * to it may dangle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

// Records every hook as "<label>.<Hook>" and runs an optional action inside Update/OnDestroy.
class Probe : public Component {
 public:
  // The log is kept by reference and must outlive the probe, because tearing down the engine still
  // writes OnDisable and OnDestroy to it.
  Probe(Log& log, std::string label) : log_(log), label_(std::move(label)) {}
  std::function<void()> on_update;
  std::function<void()> on_destroy;
  std::function<void()> on_awake;

 protected:
  void Awake() override {
    Record("Awake");
    if (on_awake) on_awake();
  }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void Update() override {
    // Recording comes before the action because the action may destroy this very probe, and the
    // entry needs label_ and log_ to exist still.
    Record("Update");
    if (on_update) on_update();
  }
  void LateUpdate() override { Record("LateUpdate"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override {
    Record("OnDestroy");
    if (on_destroy) on_destroy();
  }

 private:
  void Record(const char* hook) { log_.push_back(label_ + "." + hook); }
  Log& log_;
  std::string label_;
};

// Adds no behaviour; it gives the lookups by type a derived class to tell apart from Probe.
class SpecialProbe : public Probe {
  using Probe::Probe;
};

class LifecycleTest : public ::testing::Test {
 protected:
  // Declared before the engine so that it is destroyed after it: members go in reverse order, and
  // the hooks run by the engine's teardown still need a log to write to.
  Log log;
  Engine engine;
  // Initialised from the engine, so it has to stay below it.
  Scene& scene = engine.GetScene();
};

TEST_F(LifecycleTest, HooksRunInOrderOverAComponentsLife) {
  GameObject& go = scene.CreateGameObject("go");
  Probe* p = go.AddComponent<Probe>(log, "p");
  EXPECT_THAT(log, ElementsAre("p.Awake", "p.OnEnable"));
  log.clear();
  engine.Step(0.1f);
  engine.Step(0.1f);
  // Start appears once although two frames ran; the second frame brings only Update and
  // LateUpdate.
  EXPECT_THAT(log, ElementsAre("p.Start", "p.Update", "p.LateUpdate", "p.Update", "p.LateUpdate"));
  log.clear();

  // Both handles are taken before Destroy, since p and go can no longer be used once the next Step
  // has freed them.
  LifeRef life = p->Life();
  LifeRef goLife = go.Life();
  Object::Destroy(&go);
  EXPECT_THAT(log, ElementsAre("p.OnDisable"));  // at once
  EXPECT_FALSE(go.ActiveInHierarchy());
  EXPECT_TRUE(go.IsMarkedForDestroy());
  EXPECT_TRUE(life.Alive());
  Object::Destroy(&go);  // a second request changes nothing
  engine.Step(0.1f);
  // The log was not cleared since the first Destroy, so the single OnDisable also shows that
  // neither the second request nor the end of the frame repeated it.
  EXPECT_THAT(log, ElementsAre("p.OnDisable", "p.OnDestroy"));
  EXPECT_FALSE(life.Alive());
  EXPECT_FALSE(goLife.Alive());
  EXPECT_EQ(scene.ObjectCount(), 0u);
  // The frame loop keeps its own registrations, so an empty scene alone would not prove that the
  // component was dropped there too.
  EXPECT_EQ(engine.GetFrameLoop().ComponentCount(), 0u);
}

// Two separate gates are tested: an inactive object holds back Awake, while a disabled component
// on an active object holds back only OnEnable, Start and the updates.
TEST_F(LifecycleTest, InactiveObjectDefersAwakeAndDisabledComponentDefersStart) {
  GameObject& go = scene.CreateGameObject("go");
  go.SetActive(false);
  Probe* p = go.AddComponent<Probe>(log, "p");
  EXPECT_TRUE(log.empty());
  engine.Step(0.1f);
  EXPECT_TRUE(log.empty());

  p->SetEnabled(false);
  go.SetActive(true);
  EXPECT_THAT(log, ElementsAre("p.Awake"));  // Awake even while disabled, no OnEnable
  engine.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("p.Awake"));  // not started, not updated
  log.clear();

  p->SetEnabled(true);
  EXPECT_THAT(log, ElementsAre("p.OnEnable"));
  engine.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"));
  log.clear();
  p->SetEnabled(false);
  p->SetEnabled(true);
  engine.Step(0.1f);
  // Switching off and on again repeats OnDisable and OnEnable but not Start, which a component
  // gets once in its life.
  EXPECT_THAT(log, ElementsAre("p.OnDisable", "p.OnEnable", "p.Update", "p.LateUpdate"));
  EXPECT_THROW(go.GetTransform().SetEnabled(false), InvalidOperationError);
}

// A component runs only while its object's own flag and those of its ancestors are set. Hooks fire
// when that combined state changes, not whenever a single flag does.
TEST_F(LifecycleTest, ActivationPropagatesThroughTheSubtree) {
  GameObject& root = scene.CreateGameObject("root");
  GameObject& mid = scene.CreateGameObject("mid", &root);
  GameObject& leaf = scene.CreateGameObject("leaf", &mid);
  GameObject& off = scene.CreateGameObject("off", &root);
  root.AddComponent<Probe>(log, "root");
  mid.AddComponent<Probe>(log, "mid");
  leaf.AddComponent<Probe>(log, "leaf");
  // Switched off before its probe is added, so that probe's Awake is still outstanding when the
  // root is switched off and on below.
  off.SetActive(false);
  off.AddComponent<Probe>(log, "off");
  log.clear();

  root.SetActive(false);
  EXPECT_THAT(log, ElementsAre("root.OnDisable", "mid.OnDisable", "leaf.OnDisable"));
  EXPECT_TRUE(leaf.ActiveSelf());
  EXPECT_FALSE(leaf.ActiveInHierarchy());
  log.clear();

  root.SetActive(true);  // "off" keeps its own flag: still no Awake
  EXPECT_THAT(log, ElementsAre("root.OnEnable", "mid.OnEnable", "leaf.OnEnable"));
  log.clear();

  // Moving under an inactive parent disables; moving out enables again.
  leaf.GetTransform().SetParent(&off.GetTransform());
  EXPECT_THAT(log, ElementsAre("leaf.OnDisable"));
  off.SetActive(true);
  // The parent wakes and is enabled before its child. The leaf was awake already, so it gets
  // OnEnable alone.
  EXPECT_THAT(log, ElementsAre("leaf.OnDisable", "off.Awake", "off.OnEnable", "leaf.OnEnable"));
  log.clear();

  // An object inactive itself moves between active and inactive parents without a hook, and
  // wakes once activated where it ends up.
  GameObject& held = scene.CreateGameObject("held", &off);
  held.SetActive(false);
  held.AddComponent<Probe>(log, "held");
  held.GetTransform().SetParent(&root.GetTransform());
  // From here "off" is inactive and "mid" active, so the two moves below go from an active parent
  // to an inactive one and back to an active one.
  off.SetActive(false);
  log.clear();
  held.GetTransform().SetParent(&off.GetTransform());
  held.GetTransform().SetParent(&mid.GetTransform());
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // log.
  EXPECT_TRUE(log.empty()) << log.front();
  held.SetActive(true);
  EXPECT_THAT(log, ElementsAre("held.Awake", "held.OnEnable"));
}

TEST_F(LifecycleTest, DestructionDuringUpdateIsSafe) {
  GameObject& a = scene.CreateGameObject("a");
  GameObject& b = scene.CreateGameObject("b");
  GameObject& c = scene.CreateGameObject("c");
  Probe* pa = a.AddComponent<Probe>(log, "a");
  Probe* pb = b.AddComponent<Probe>(log, "b");
  Probe* pc = c.AddComponent<Probe>(log, "c");
  engine.Step(0.1f);
  log.clear();

  // a removes b at once and c at the end of the frame: neither is updated afterwards.
  bool fired = false;
  // The flag limits the action to one run: pb and c are freed during this frame, and a later
  // Update would hand dangling pointers to the destroy calls.
  pa->on_update = [&] {
    if (fired) return;
    fired = true;
    Object::DestroyImmediate(pb);
    Object::Destroy(&c);
  };
  LifeRef bLife = pb->Life();
  engine.Step(0.1f);
  EXPECT_FALSE(bLife.Alive());
  // Destroy disables c at once, which already keeps it out of this frame's updates, but its
  // OnDestroy waits until the LateUpdate pass is over. DestroyImmediate gives b both hooks inside
  // a's Update.
  EXPECT_THAT(log, ElementsAre("a.Update", "b.OnDisable", "b.OnDestroy", "c.OnDisable",
                               "a.LateUpdate", "c.OnDestroy"));
  EXPECT_EQ(b.GetComponent<Probe>(), nullptr);  // the object stays, without the component
  // Objects a and b remain; c went at the end of the frame.
  EXPECT_EQ(scene.ObjectCount(), 2u);
  (void)pc;
}

TEST_F(LifecycleTest, ObjectDestroyingItselfImmediatelyInUpdate) {
  GameObject& a = scene.CreateGameObject("a");
  GameObject& b = scene.CreateGameObject("b");
  Probe* pa = a.AddComponent<Probe>(log, "a");
  b.AddComponent<Probe>(log, "b");
  engine.Step(0.1f);
  log.clear();
  pa->on_update = [&] { Object::DestroyImmediate(&a); };  // nothing touched afterwards
  engine.Step(0.1f);
  // There is no a.LateUpdate because a was gone before that pass, and the loop still reaches b
  // after losing the entry it was working on.
  EXPECT_THAT(log,
              ElementsAre("a.Update", "a.OnDisable", "a.OnDestroy", "b.Update", "b.LateUpdate"));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
  GameObject& a = scene.CreateGameObject("a");
  Probe* pa = a.AddComponent<Probe>(log, "a");
  engine.Step(0.1f);
  log.clear();
  bool fired = false;
  pa->on_update = [&] {
    if (fired) return;
    fired = true;
    scene.CreateGameObject("n").AddComponent<Probe>(log, "n");
  };
  engine.Step(0.1f);
  // The new probe wakes inside AddComponent but gets neither Start nor an update in the frame that
  // created it.
  EXPECT_THAT(log, ElementsAre("a.Update", "n.Awake", "n.OnEnable", "a.LateUpdate"));
  log.clear();
  engine.Step(0.1f);
  // The pending Start runs ahead of the whole Update pass, so n.Start comes even before the update
  // of the older a.
  EXPECT_THAT(log, ElementsAre("n.Start", "a.Update", "n.Update", "a.LateUpdate", "n.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyImmediateTearsDownTheSubtree) {
  GameObject& root = scene.CreateGameObject("root");
  GameObject& child = scene.CreateGameObject("child", &root);
  GameObject& sibling = scene.CreateGameObject("sibling");
  root.AddComponent<Probe>(log, "root");
  Probe* pc = child.AddComponent<Probe>(log, "child");
  child.AddComponent<Probe>(log, "child2");
  log.clear();
  LifeRef childLife = child.Life();
  LifeRef transformLife = child.GetTransform().Life();

  Object::DestroyImmediate(&root);
  // Teardown takes two passes, parents first and components in the order they were added. The
  // whole subtree is disabled before the first OnDestroy, so no OnDestroy hook meets a probe of
  // the subtree that is still enabled.
  EXPECT_THAT(log, ElementsAre("root.OnDisable", "child.OnDisable", "child2.OnDisable",
                               "root.OnDestroy", "child.OnDestroy", "child2.OnDestroy"));
  EXPECT_FALSE(childLife.Alive());
  EXPECT_FALSE(transformLife.Alive());
  EXPECT_EQ(scene.ObjectCount(), 1u);
  EXPECT_EQ(scene.Roots(), std::vector<GameObject*>{&sibling});
  (void)pc;
}

TEST_F(LifecycleTest, OnDestroyMayDestroyItsOwnAncestorAtOnce) {
  GameObject& root = scene.CreateGameObject("root");
  GameObject& mid = scene.CreateGameObject("mid", &root);
  GameObject& leaf = scene.CreateGameObject("leaf", &mid);
  root.AddComponent<Probe>(log, "root");
  Probe* pm = mid.AddComponent<Probe>(log, "mid");
  leaf.AddComponent<Probe>(log, "leaf");
  pm->on_destroy = [&] { Object::DestroyImmediate(&root); };
  log.clear();
  LifeRef rootLife = root.Life();
  // This call disables mid and leaf, then mid's OnDestroy starts a nested destruction of the root,
  // the parent of the object being torn down. The root gets both its hooks inside that call, and
  // the hooks mid and leaf have already had must not come again.
  Object::DestroyImmediate(&mid);
  EXPECT_FALSE(rootLife.Alive());
  EXPECT_EQ(scene.ObjectCount(), 0u);
  // Every hook ran exactly once.
  EXPECT_THAT(log, ElementsAre("mid.OnDisable", "leaf.OnDisable", "mid.OnDestroy", "root.OnDisable",
                               "root.OnDestroy", "leaf.OnDestroy"));
}

TEST_F(LifecycleTest, NothingCanBeAddedToAnObjectBeingDestroyed) {
  GameObject& go = scene.CreateGameObject("go");
  Probe* p = go.AddComponent<Probe>(log, "p");
  bool addRefused = false, childRefused = false;
  // Each refusal is caught inside the hook, so the second attempt still runs after the first has
  // thrown and each flag stands for one call.
  p->on_destroy = [&] {
    try {
      go.AddComponent<Probe>(log, "late");
    } catch (const InvalidOperationError&) {
      addRefused = true;
    }
    try {
      scene.CreateGameObject("child", &go);
    } catch (const InvalidOperationError&) {
      childRefused = true;
    }
  };
  Object::DestroyImmediate(&go);
  EXPECT_TRUE(addRefused);
  EXPECT_TRUE(childRefused);
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ComponentAloneAtEndOfFrame) {
  GameObject& go = scene.CreateGameObject("go");
  Probe* p = go.AddComponent<Probe>(log, "p");
  go.AddComponent<Probe>(log, "q");
  engine.Step(0.1f);
  log.clear();
  LifeRef life = p->Life();
  Object::Destroy(p);
  EXPECT_THAT(log, ElementsAre("p.OnDisable"));
  EXPECT_TRUE(p->IsMarkedForDestroy());
  // Both probes are still in memory here; the marked p is filtered out, which leaves q.
  EXPECT_EQ(go.GetComponents<Probe>().size(), 1u);  // marked ones are not found
  engine.Step(0.1f);
  EXPECT_FALSE(life.Alive());
  // The deferred OnDestroy comes after q's LateUpdate, at the very end of the frame.
  EXPECT_THAT(log, ElementsAre("p.OnDisable", "q.Update", "q.LateUpdate", "p.OnDestroy"));
  EXPECT_TRUE(go.ActiveInHierarchy());
}

TEST_F(LifecycleTest, MarkedComponentStillGetsOnDestroyWhenItsObjectGoesFirst) {
  GameObject& go = scene.CreateGameObject("go");
  Probe* p = go.AddComponent<Probe>(log, "p");
  log.clear();
  Object::Destroy(p);
  Object::DestroyImmediate(&go);
  // The request for p was still pending when its object took it along. This step must find nothing
  // left to do, or p.OnDestroy would appear twice or a freed component would be touched.
  engine.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("p.OnDisable", "p.OnDestroy"));
}

TEST_F(LifecycleTest, BadArgumentsRaiseClearErrors) {
  GameObject& go = scene.CreateGameObject("go");
  EXPECT_THROW(Object::Destroy(nullptr), NullReferenceError);
  EXPECT_THROW(Object::DestroyImmediate(nullptr), NullReferenceError);
  // A Transform cannot be removed by itself, whether at once or deferred; it goes with its object.
  EXPECT_THROW(Object::Destroy(&go.GetTransform()), InvalidOperationError);
  EXPECT_THROW(Object::DestroyImmediate(&go.GetTransform()), InvalidOperationError);
  EXPECT_THROW(go.SetLayer(32), ArgumentOutOfRangeError);
  EXPECT_THROW(go.SetLayer(-1), ArgumentOutOfRangeError);
  go.SetLayer(31);
  EXPECT_EQ(go.Layer(), 31);
  // Built by hand and attached to no object: asking for its object or destroying it throws, while
  // its name is merely empty.
  Probe loose(log, "loose");
  EXPECT_THROW(loose.GetGameObject(), InvalidOperationError);
  EXPECT_THROW(Object::Destroy(&loose), InvalidOperationError);
  EXPECT_EQ(loose.Name(), "");
}

TEST_F(LifecycleTest, HookExceptionsAreReportedAndTheFrameGoesOn) {
  std::vector<std::string> errors;
  // The handler fails on purpose after noting the error, so the frame has to survive both the
  // hook's exception and the handler's.
  engine.SetErrorHandler([&](const CallbackError& e) {
    // An error may come without a component, so the pointer is tested before its name is read.
    errors.push_back(std::string(e.hook) + ":" + (e.component ? e.component->Name() : "-") + ":" +
                     e.message);
    throw std::runtime_error("handlers may fail too");
  });
  GameObject& bad = scene.CreateGameObject("bad");
  GameObject& good = scene.CreateGameObject("good");
  Probe* pb = bad.AddComponent<Probe>(log, "bad");
  good.AddComponent<Probe>(log, "good");
  pb->on_update = [] { throw std::logic_error("boom"); };
  engine.Step(0.1f);
  EXPECT_THAT(errors, ElementsAre("Update:bad:boom"));
  // The throwing probe is not switched off: it still gets LateUpdate in the same frame, as does
  // the good one.
  EXPECT_THAT(log, ElementsAre("bad.Awake", "bad.OnEnable", "good.Awake", "good.OnEnable",
                               "bad.Start", "good.Start", "bad.Update", "good.Update",
                               "bad.LateUpdate", "good.LateUpdate"));
}

TEST_F(LifecycleTest, ComponentsFoundByType) {
  GameObject& root = scene.CreateGameObject("root");
  GameObject& child = scene.CreateGameObject("child", &root);
  GameObject& hidden = scene.CreateGameObject("hidden", &child);
  Probe* rp = root.AddComponent<Probe>(log, "rp");
  SpecialProbe* cs = child.AddComponent<SpecialProbe>(log, "cs");
  SpecialProbe* hs = hidden.AddComponent<SpecialProbe>(log, "hs");
  hidden.SetActive(false);

  EXPECT_EQ(root.GetComponent<Probe>(), rp);
  EXPECT_EQ(root.GetComponent<SpecialProbe>(), nullptr);
  EXPECT_EQ(child.GetComponent<Probe>(), cs);  // derived types match
  EXPECT_EQ(root.GetComponentInChildren<SpecialProbe>(), cs);
  // By default inactive objects are left out, so hs is missing; passing true brings it in. Results
  // run from the parent down.
  EXPECT_EQ(root.GetComponentsInChildren<Probe>(), (std::vector<Probe*>{rp, cs}));
  EXPECT_EQ(root.GetComponentsInChildren<Probe>(true), (std::vector<Probe*>{rp, cs, hs}));
  EXPECT_EQ(hidden.GetComponentInParent<Probe>(), cs);  // itself inactive: skipped
  EXPECT_EQ(hidden.GetComponentInParent<Probe>(true), hs);
  EXPECT_EQ(child.GetComponentInParent<Probe>(), cs);
  EXPECT_EQ(cs->GetComponent<Transform>(), &child.GetTransform());
  // The existing probe is returned and the arguments go unused, so no second probe appears in the
  // count below.
  EXPECT_EQ(root.GetOrAddComponent<Probe>(log, "unused"), rp);
  // The two are the Transform, which is a component as well, and rp.
  EXPECT_EQ(root.GetAllComponents().size(), 2u);
}

TEST_F(LifecycleTest, AwakeThatDestroysItsObjectYieldsNull) {
  // A bystander, so that the final count of 1 shows that only the doomed object went.
  scene.CreateGameObject("go");
  GameObject& doomed = scene.CreateGameObject("doomed");
  struct SelfDestruct : Component {
    void Awake() override { Object::DestroyImmediate(&GetGameObject()); }
  };
  // Awake runs inside AddComponent, so the new component may be gone before the call returns. Null
  // tells the caller so, where a plain pointer would dangle.
  EXPECT_EQ(doomed.AddComponent<SelfDestruct>(), nullptr);
  EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST(EngineTeardown, DestroyingTheEngineRunsDisableAndDestroy) {
  Log log;
  {
    Engine engine;
    GameObject& go = engine.GetScene().CreateGameObject("go");
    go.AddComponent<Probe>(log, "p");
    engine.Step(0.1f);
  }
  EXPECT_THAT(log, ElementsAre("p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate",
                               "p.OnDisable", "p.OnDestroy"));
}

TEST(EngineTeardown, RunsInReverseOrderOfCreation) {
  // What was created later may rely on what was created before it until its own OnDestroy.
  Log log;
  {
    Engine engine;
    Scene& scene = engine.GetScene();
    GameObject& first = scene.CreateGameObject("first");
    first.AddComponent<Probe>(log, "f1");
    first.AddComponent<Probe>(log, "f2");
    GameObject& child = scene.CreateGameObject("child", &first);
    child.AddComponent<Probe>(log, "c1");
    child.AddComponent<Probe>(log, "c2");
    scene.CreateGameObject("second").AddComponent<Probe>(log, "s");
    // Created after "second" but placed under "first", so it is torn down with that older root and
    // not ahead of "second".
    scene.CreateGameObject("grandchild", &child).AddComponent<Probe>(log, "g");
    engine.Step(0.1f);
    log.clear();
  }
  // Each root is finished before the next begins. Within a tree the probes were added as f1, f2,
  // c1, c2, g, and both the disabling and the destroying pass run that list backwards, unlike
  // DestroyImmediate, which goes from the parent down.
  EXPECT_THAT(log, ElementsAre("s.OnDisable", "s.OnDestroy",  // the later root first
                               "g.OnDisable", "c2.OnDisable", "c1.OnDisable", "f2.OnDisable",
                               "f1.OnDisable", "g.OnDestroy", "c2.OnDestroy", "c1.OnDestroy",
                               "f2.OnDestroy", "f1.OnDestroy"));
}

}  // namespace
}  // namespace ruvo::engine
