// Lifecycle order on a fixed clock: calls per frame and per fixed step, activation inside Start,
// disabled and inactive components, deferred destroy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "support/Fixture.h"

namespace {

// Runs the engine one frame at a time and compares the exact sequence of component callbacks with
// an expected list. Probe and Activator report through Note, which appends to the vector that
// g_log points at; the fixture aims it at its own log for the length of one test. Components are
// built by MakeProbe or by hand, time moves on through Step, Steps or Frame, and log is often
// cleared in between so that an expectation covers just the calls after that point. Later tests
// use the same setup for destruction, searches, scene loads and quitting.
std::vector<std::string>* g_log = nullptr;
// Does nothing while g_log is null, so callbacks raised outside the span between SetUp and
// TearDown are dropped.
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

class Probe : public engine::Component {
 public:
  // Read afresh in each callback, so changing it renames later entries but not those already
  // logged.
  std::string id = "P";
  void Awake() override { Note(id + ".Awake"); }
  void OnEnable() override { Note(id + ".OnEnable"); }
  void Start() override { Note(id + ".Start"); }
  void FixedUpdate() override { Note(id + ".FixedUpdate"); }
  void Update() override { Note(id + ".Update"); }
  void LateUpdate() override { Note(id + ".LateUpdate"); }
  void OnDisable() override { Note(id + ".OnDisable"); }
  void OnDestroy() override { Note(id + ".OnDestroy"); }
};

/// Activates another object during its own Start.
class Activator : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  void Start() override {
    Note("Activator.Start begin");
    target->SetActive(true);
    Note("Activator.Start end");
  }
};

class LifecycleTest : public crumple_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    g_log = &log;
  }
  void TearDown() override {
    // Cleared before the base class tears down, so callbacks raised there are not recorded and the
    // global does not outlive the vector it points at.
    g_log = nullptr;
    RuntimeTest::TearDown();
  }
  // SetActive comes before AddComponent because adding to an active object runs Awake and OnEnable
  // at once. With active false neither has run when id is set, so the later Awake is logged under
  // the given name.
  Probe* MakeProbe(const std::string& id, bool active = true) {
    auto* go = engine::GameObject::Create(id);
    go->SetActive(active);
    auto* p = go->AddComponent<Probe>();
    p->id = id;  // set after AddComponent: Awake already ran with the default id when active
    return p;
  }
  std::vector<std::string> log;
};

TEST_F(LifecycleTest, AddComponentOnActiveObjectWakesAndEnablesBeforeReturning) {
  auto* go = engine::GameObject::Create("A");
  go->AddComponent<Probe>();
  EXPECT_EQ(log, (std::vector<std::string>{"P.Awake", "P.OnEnable"}));
}

TEST_F(LifecycleTest, FrameOrderWithTwoFixedStepsPerFrame) {
  auto* p = MakeProbe("A");
  // Drops the P.Awake and P.OnEnable entries that MakeProbe caused.
  log.clear();
  runtime->Frame(0.04f);  // two fixed steps of 0.02
  EXPECT_EQ(log, (std::vector<std::string>{"A.Start", "A.FixedUpdate", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
  log.clear();
  // Unused time carries over: 0.01 is short of the 0.02 step, and the second 0.01 completes it.
  // Update and LateUpdate run in both frames regardless, and Start does not come back.
  runtime->Frame(0.01f);  // half a step: no fixed step this frame
  runtime->Frame(0.01f);  // and now one
  EXPECT_EQ(log, (std::vector<std::string>{"A.Update", "A.LateUpdate", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
  (void)p;
}

TEST_F(LifecycleTest, FrameDeltaIsCappedAndScaled) {
  MakeProbe("A");
  // 0.3333 / 0.02 is 16.67, so 16 steps use 0.32 s and about 0.013 s is left over.
  runtime->Frame(5.f);  // capped at 1/3 s: 16 fixed steps, remainder kept
  EXPECT_EQ(runtime->time().fixedStepCount, 16u);
  EXPECT_NEAR(engine::Time::deltaTime(), 0.3333333f, 1e-6);
  engine::Time::setTimeScale(0.f);
  log.clear();
  // Scaled by 0, this frame adds nothing to the leftover 0.013 s, which stays short of a step.
  // Update and LateUpdate still run, with a delta of 0.
  runtime->Frame(0.1f);
  EXPECT_EQ(runtime->time().fixedStepCount, 16u) << "time scale 0 pauses fixed steps";
  EXPECT_EQ(engine::Time::deltaTime(), 0.f);
  EXPECT_EQ(log, (std::vector<std::string>{"A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectGetsNoCallsUntilActivated) {
  auto* p = MakeProbe("B", false);
  Steps(2);
  EXPECT_TRUE(log.empty());
  // Awake and OnEnable run inside this call, before any frame; Start waits for the next Step.
  p->gameObject().SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"B.Awake", "B.OnEnable"}));
  log.clear();
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"B.Start", "B.FixedUpdate", "B.Update", "B.LateUpdate"}));
  log.clear();
  p->gameObject().SetActive(false);
  p->gameObject().SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"B.OnDisable", "B.OnEnable"})) << "Awake and Start run once";
}

TEST_F(LifecycleTest, DisabledComponentWakesButDoesNotStartOrUpdate) {
  auto* go = engine::GameObject::Create("C");
  go->SetActive(false);
  auto* p = go->AddComponent<Probe>();
  p->id = "C";
  // Disabled while the object is still inactive, so activation finds the component already off:
  // Awake depends on the object alone, OnEnable on the component's own flag as well.
  p->setEnabled(false);
  go->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"C.Awake"}));
  Step();
  EXPECT_EQ(log.size(), 1u);
  p->setEnabled(true);
  Step();
  // The log was not cleared, so this is the component's whole history, with a single Awake at its
  // head.
  EXPECT_EQ(log, (std::vector<std::string>{"C.Awake", "C.OnEnable", "C.Start", "C.FixedUpdate", "C.Update", "C.LateUpdate"}));
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildren) {
  auto* parent = engine::GameObject::Create("Parent");
  auto* childProbe = MakeProbe("Child");
  childProbe->transform().SetParent(&parent->transform());
  // Lets the child start first, so that the cleared log below can hold nothing but the effect of
  // the deactivation.
  Step();
  log.clear();
  parent->SetActive(false);
  // The child's own flag stays true; its effective state is false because an ancestor is off.
  EXPECT_FALSE(childProbe->gameObject().activeInHierarchy());
  EXPECT_TRUE(childProbe->gameObject().activeSelf());
  EXPECT_EQ(log, (std::vector<std::string>{"Child.OnDisable"}));
  Step();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(LifecycleTest, ObjectActivatedDuringStartStartsInTheSamePass) {
  auto* late = MakeProbe("Late", false);
  auto* go = engine::GameObject::Create("Activator");
  auto* a = go->AddComponent<Activator>();
  // Can be set after AddComponent because target is first read in Start, which waits for the next
  // frame.
  a->target = &late->gameObject();
  log.clear();
  Step();
  // Late's Awake and OnEnable fall between begin and end because SetActive runs them before it
  // returns. Its Start follows in the same pass, ahead of the first FixedUpdate.
  EXPECT_EQ(log, (std::vector<std::string>{"Activator.Start begin", "Late.Awake", "Late.OnEnable", "Activator.Start end",
                                           "Late.Start", "Late.FixedUpdate", "Late.Update", "Late.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  auto* p = MakeProbe("D");
  engine::Ref<Probe> ref(p);
  engine::Ref<engine::GameObject> goRef(&p->gameObject());
  Step();
  log.clear();
  // Only queues the object: the next frame still gives it FixedUpdate, Update and LateUpdate, and
  // then OnDisable and OnDestroy.
  engine::Object::Destroy(&p->gameObject());
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  Step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(goRef);
  EXPECT_EQ(log, (std::vector<std::string>{"D.FixedUpdate", "D.Update", "D.LateUpdate", "D.OnDisable", "D.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyWithDelayAndDestroyingAComponent) {
  auto* p = MakeProbe("E");
  engine::Ref<engine::GameObject> goRef(&p->gameObject());
  engine::Object::Destroy(&p->gameObject(), 0.1f);
  Steps(4);  // 0.08 s
  EXPECT_TRUE(goRef);
  // Six frames make 0.12 s, one frame past the 0.1 s delay, so the check does not depend on how
  // the sum of five steps rounds.
  Steps(2);
  EXPECT_FALSE(goRef);

  auto* q = MakeProbe("F");
  engine::Ref<Probe> qRef(q);
  // Taken before the component is destroyed; the pointer stays usable because Destroy is given the
  // component and not its object.
  auto* go = &q->gameObject();
  engine::Object::Destroy(q);
  Step();
  EXPECT_FALSE(qRef);
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  EXPECT_NE(engine::GameObject::Find("F"), nullptr) << "the object itself stays";
}

TEST_F(LifecycleTest, DestroyingAParentDestroysTheSubtree) {
  auto* parent = engine::GameObject::Create("Root");
  auto* child = MakeProbe("Kid");
  child->transform().SetParent(&parent->transform());
  engine::Ref<Probe> childRef(child);
  // Takes effect within the call, so no Step is needed before the checks. The child goes too,
  // although only the parent was named.
  engine::Object::DestroyImmediate(parent);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(log.back(), "Kid.OnDestroy");
}

TEST_F(LifecycleTest, SearchesByTypeAndTagFollowSceneOrder) {
  auto* a = engine::GameObject::Create("A");
  auto* b = engine::GameObject::Create("B");
  auto* c = engine::GameObject::Create("C");
  c->transform().SetParent(&a->transform());  // order: A, A/C, B
  for (auto* g : {a, b, c}) g->AddComponent<Probe>()->id = g->name();
  a->setTag("Respawn");
  b->setTag("Respawn");
  c->setTag("Respawn");
  // Creation order was A, B, C; the result instead walks the hierarchy, visiting A's child C
  // before the next root B.
  auto probes = engine::FindObjectsOfType<Probe>();
  ASSERT_EQ(probes.size(), 3u);
  EXPECT_EQ(probes[0]->id, "A");
  EXPECT_EQ(probes[1]->id, "C");
  EXPECT_EQ(probes[2]->id, "B");
  // With B inactive, the type search finds two unless its argument is true, and the tag search
  // returns just A and C although three objects carry the tag.
  b->SetActive(false);
  EXPECT_EQ(engine::FindObjectsOfType<Probe>().size(), 2u);
  EXPECT_EQ(engine::FindObjectsOfType<Probe>(true).size(), 3u);
  auto tagged = engine::GameObject::FindGameObjectsWithTag("Respawn");
  ASSERT_EQ(tagged.size(), 2u);
  EXPECT_EQ(tagged[1], c);
  EXPECT_EQ(engine::GameObject::FindWithTag("Respawn"), a);
  EXPECT_EQ(engine::GameObject::Find("A/C"), c);
}

TEST_F(LifecycleTest, ComponentLookupsOnSelfParentsAndChildren) {
  auto* root = engine::GameObject::Create("Root");
  auto* mid = engine::GameObject::Create("Mid");
  auto* leaf = engine::GameObject::Create("Leaf");
  mid->transform().SetParent(&root->transform());
  leaf->transform().SetParent(&mid->transform());
  // Mid gets no Probe of its own, so a lookup from it has to reach up to Root or down to Leaf.
  auto* rootProbe = root->AddComponent<Probe>();
  auto* leafProbe = leaf->AddComponent<Probe>();
  EXPECT_EQ(leaf->GetComponentInParent<Probe>(), leafProbe) << "self first";
  EXPECT_EQ(mid->GetComponentInParent<Probe>(), rootProbe);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), rootProbe);
  EXPECT_EQ(mid->GetComponentInChildren<Probe>(), leafProbe);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
  // Searches downward skip inactive objects by default; passing true brings Leaf back, so the
  // counts below are 1 and 2.
  leaf->SetActive(false);
  EXPECT_EQ(mid->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(mid->GetComponentInChildren<Probe>(true), leafProbe);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
}

TEST_F(LifecycleTest, KeptAliveObjectsSurviveSceneLoads) {
  auto* kept = engine::GameObject::Create("Kept");
  kept->AddComponent<Probe>()->id = "Kept";
  kept->DontDestroyOnLoad();
  auto* gone = engine::GameObject::Create("Gone");
  engine::Ref<engine::GameObject> keptRef(kept), goneRef(gone);
  ASSERT_TRUE(runtime->LoadSceneNow("Empty"));
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(goneRef);
  EXPECT_EQ(runtime->activeScene().name(), "Empty");
  // Find still reaches the kept object although the active scene is now Empty.
  EXPECT_NE(engine::GameObject::Find("Kept"), nullptr);
}

TEST_F(LifecycleTest, QuitCallsOnApplicationQuitOnLiveComponents) {
  // Counts through a pointer, so two components can share one total.
  struct Quitter : engine::Component {
    int* count = nullptr;
    void OnApplicationQuit() override { ++*count; }
  };
  int count = 0;
  engine::GameObject::Create("Q")->AddComponent<Quitter>()->count = &count;
  auto* off = engine::GameObject::Create("Off");
  off->AddComponent<Quitter>()->count = &count;
  off->SetActive(false);
  // One is the right total for two components and two calls: the inactive object is left out, and
  // a second Quit does not notify again.
  runtime->Quit();
  runtime->Quit();
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(runtime->isQuitting());
}

}  // namespace
