// Data files: loading scenes, templates and resources; references by path; Instantiate remapping;
// error messages that name the file, the object path and the field; nothing half-loaded.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "engine/assets/Assets.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/Find.h"
#include "support/Fixture.h"

namespace {

// Exercises scene, template and resource loading with small reflected types whose fields cover
// numbers, text, an enum, vectors, a curve, a nested struct, lists and references. The fixture
// registers these types by name once per suite, which lets the JSON create them. Tests then load
// either the stored scene "Things" or JSON text written to a temporary scene, and check the
// resulting objects, the returned error or the log. Many expected values repeat what the stored
// data holds, so the two must be changed together.
enum class Mode { Calm, Wild };

// A plain struct rather than a component, so loading has to descend into a nested object. Errors
// inside it carry the whole route, as in "Thing.Engine.Gears[1]".
struct Tuning {
  float Torque = 100.f;
  engine::AnimationCurve Curve;
  std::vector<int> Gears;
  static void Reflect(engine::Fields<Tuning>& f) { f("Torque", &Tuning::Torque)("Curve", &Tuning::Curve)("Gears", &Tuning::Gears); }
};

class Thing : public engine::Component {
 public:
  float Speed = 1.f;
  std::string Label;
  Mode Behaviour = Mode::Calm;
  engine::Vector3 Offset{0.f};
  engine::Quaternion Turn{1, 0, 0, 0};
  engine::Color Tint;
  Tuning Engine;
  // Target is tested with an object inside the owner's own tree, Partner with one outside it.
  // Instantiate must redirect the first to the copy and leave the second alone.
  engine::Ref<engine::Transform> Target;
  engine::Ref<Thing> Partner;
  std::vector<engine::Ref<engine::GameObject>> Spawns;
  engine::Ref<Thing> Template;
  engine::LayerMask Mask;
  int awakeCount = 0;  // run-time state: never copied
  void Awake() override { ++awakeCount; }
  // The strings are the JSON keys, and they also appear in error messages. awakeCount is
  // deliberately absent: a field not listed here is neither loaded nor copied by Instantiate.
  static void Reflect(engine::Fields<Thing>& f) {
    f("Speed", &Thing::Speed)("Label", &Thing::Label)("Behaviour", &Thing::Behaviour)("Offset", &Thing::Offset)(
        "Turn", &Thing::Turn)("Tint", &Thing::Tint)("Engine", &Thing::Engine)("Target", &Thing::Target)(
        "Partner", &Thing::Partner)("Spawns", &Thing::Spawns)("Template", &Thing::Template)("Mask", &Thing::Mask);
  }
};

class SpecialThing : public Thing {
 public:
  bool Extra = false;
  // Inherit pulls in the base list, so "Speed" is accepted on a SpecialThing as well; without it
  // that key would be unknown for this type.
  static void Reflect(engine::Fields<SpecialThing>& f) { f.Inherit<Thing>()("Extra", &SpecialThing::Extra); }
};

class TestSettings : public engine::ScriptableObject {
 public:
  int Level = 0;
  engine::Ref<Thing> Car;
  static void Reflect(engine::Fields<TestSettings>& f) { f("Level", &TestSettings::Level)("Car", &TestSettings::Car); }
};

}  // namespace

// A specialization of an engine template can't be declared inside the unnamed namespace, so that
// namespace is closed above and reopened below. These strings are the accepted JSON spellings, and
// their order is the order in the "expected one of: Calm, Wild" message.
template <>
struct engine::EnumNames<Mode> {
  static constexpr std::pair<Mode, const char*> values[] = {{Mode::Calm, "Calm"}, {Mode::Wild, "Wild"}};
};

namespace {

class DataTest : public crumple_test::RuntimeTest {
 protected:
  // Runs once, before the first test of the suite, because scenes find component types by these
  // registered strings.
  static void SetUpTestSuite() {
    engine::Registry::Get().Component<Thing>("Thing").Component<SpecialThing>("SpecialThing").Resource<TestSettings>("TestSettings");
  }
  /// Loads a scene from JSON text written to a scratch file below the test data's scenes/scratch/.
  /// (Test programs run in parallel: the file name carries the process id, and the file is removed.)
  bool LoadText(const std::string& name, const std::string& json, std::string* error = nullptr) {
    std::string scene = "scratch_" + name + "_" + std::to_string(::getpid());
    std::string path = crumple_test::TestData("scenes/" + scene + ".json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it. A named stream would still hold buffered text during the
    // load.
    std::ofstream(path) << json;
    bool ok = runtime->LoadSceneNow(scene, error);
    std::remove(path.c_str());
    return ok;
  }
  // Uses EXPECT because ASSERT can't be used in a function that returns a value. If the load
  // unexpectedly succeeds, the failure is recorded and the caller still gets the string to
  // compare.
  std::string ErrorOf(const std::string& json) {
    std::string error;
    EXPECT_FALSE(LoadText("bad", json, &error));
    return error;
  }
};

TEST_F(DataTest, LoadsFieldsOfEveryKindAndResolvesReferencesByPath) {
  ASSERT_TRUE(runtime->LoadSceneNow("Things"));
  auto* car = engine::GameObject::Find("Car");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->tag(), "Player");
  EXPECT_EQ(car->layer(), 8);
  auto* t = car->GetComponent<Thing>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Speed, 12.5f);
  EXPECT_EQ(t->Label, "hello");
  EXPECT_EQ(t->Behaviour, Mode::Wild);
  EXPECT_TRUE(engine::Vec3::Equal(t->Offset, {1, 2, 3}));
  EXPECT_NEAR(engine::Quat::EulerAngles(t->Turn).y, 90.f, 1e-3);
  EXPECT_EQ(t->Tint, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(t->Engine.Torque, 250.f);
  EXPECT_FLOAT_EQ(t->Engine.Curve.Evaluate(0.5f), 0.5f);
  EXPECT_EQ(t->Engine.Gears, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(t->Target.get(), &engine::GameObject::Find("Car/COM")->transform());
  // "Other" carries a SpecialThing, so this also shows that a lookup by the base type finds a
  // derived component.
  EXPECT_EQ(t->Partner.get(), engine::GameObject::Find("Other")->GetComponent<Thing>()) << "a reference to a later object";
  ASSERT_EQ(t->Spawns.size(), 2u);
  // Layers are stored as bits: layers 8 and 12 give 256 + 4096 = 4352.
  EXPECT_EQ(t->Mask.value, (1 << 8) | (1 << 12));
  EXPECT_TRUE(t->Template);
  EXPECT_FALSE(t->Template->gameObject().isLive()) << "templates never run";
  EXPECT_EQ(t->awakeCount, 1);
  auto* special = engine::GameObject::Find("Other")->GetComponent<SpecialThing>();
  ASSERT_NE(special, nullptr);
  EXPECT_TRUE(special->Extra);
  EXPECT_EQ(special->Speed, 3.f) << "inherited fields";
  EXPECT_FALSE(engine::GameObject::Find("Other/Hidden")) << "inactive objects are not found";
}

TEST_F(DataTest, TemplateInstancesWithOverridesAndInternalReferences) {
  ASSERT_TRUE(runtime->LoadSceneNow("Things"));
  auto* parked = engine::GameObject::Find("Parked");
  ASSERT_NE(parked, nullptr);
  EXPECT_TRUE(engine::Vec3::Equal(parked->transform().position(), {6, 0, 0}));
  auto* root = parked->GetComponent<Thing>();
  EXPECT_EQ(root->Speed, 99.f) << "override";
  EXPECT_EQ(root->Label, "template") << "template value kept";
  auto* wheel = parked->transform().Find("Wheel");
  ASSERT_NE(wheel, nullptr);
  // Compares addresses, so a reference still aimed at the template's own Wheel would fail even
  // though the names match.
  EXPECT_EQ(root->Target.get(), wheel) << "a reference inside the template points into this instance";
  EXPECT_FALSE(wheel->gameObject().activeSelf()) << "header override";
}

TEST_F(DataTest, InstantiateCopiesFieldsAndRemapsInternalReferences) {
  ASSERT_TRUE(runtime->LoadSceneNow("Things"));
  auto* src = engine::GameObject::Find("Car");
  auto* original = src->GetComponent<Thing>();
  // A marker value: if the counter were copied, Awake would raise the copy's to 43 instead of 1.
  original->awakeCount = 42;
  auto* copy = engine::Instantiate(*src, engine::Vector3(0, 5, 0), engine::Quat::identity);
  auto* c = copy->GetComponent<Thing>();
  EXPECT_NE(c, original);
  EXPECT_EQ(c->Speed, 12.5f);
  EXPECT_EQ(c->Engine.Gears, original->Engine.Gears);
  EXPECT_EQ(c->Target.get(), copy->transform().Find("COM")) << "inside the copied tree: remapped";
  EXPECT_EQ(c->Partner.get(), original->Partner.get()) << "outside the tree: kept";
  EXPECT_EQ(c->awakeCount, 1) << "run-time state is not copied; Awake ran on instantiation";
  EXPECT_TRUE(engine::Vec3::Equal(copy->transform().position(), {0, 5, 0}));

  // A template instantiated at run time.
  auto* fromTemplate = engine::Instantiate(original->Template->gameObject());
  // The template itself is not live, but its instance must be, with Target pointing at the
  // instance's own Wheel.
  EXPECT_TRUE(fromTemplate->isLive());
  EXPECT_EQ(fromTemplate->GetComponent<Thing>()->Target.get(), fromTemplate->transform().Find("Wheel"));
}

TEST_F(DataTest, ResourcesLoadByNameOnceAndReferToTemplates) {
  auto* s = engine::Resources::Load<TestSettings>("TestSettings");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Level, 7);
  EXPECT_TRUE(s->Car);
  // Same pointer, not just equal contents: the second load must return the object already loaded.
  EXPECT_EQ(engine::Resources::Load<TestSettings>("TestSettings"), s);
  engine::LogCapture capture;
  EXPECT_EQ(engine::Resources::Load<TestSettings>("Missing"), nullptr);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "resources/Missing.json"));
}

struct BadCase {
  const char* json;
  const char* expected;  // fragment of the error message
};

TEST_F(DataTest, ErrorsNameTheFileTheObjectAndTheField) {
  // The first two rows share one input because the process id sits in the middle of the file name;
  // one checks the text before it, the other the text after it. Indices in messages count from
  // zero, so in [1, 2.5] the faulty element is Gears[1].
  const BadCase cases[] = {
      {R"({"objects": [{"name": "Car", "components": [{"type": "Thing", "Sped": 3}]}]})",
       "scenes/scratch_bad_" /* the file */},
      {R"({"objects": [{"name": "Car", "components": [{"type": "Thing", "Sped": 3}]}]})",
       ".json: Car: Thing: unknown field \"Sped\" in Thing (did you mean \"Speed\"?)"},
      {R"({"objects": [{"name": "Car", "children": [{"name": "Body", "components": [{"type": "Thing", "Speed": "fast"}]}]}]})",
       "Car/Body: Thing.Speed: expected a number, got a string"},
      {R"({"objects": [{"name": "Car", "components": [{"type": "Thing", "Engine": {"Gears": [1, 2.5]}}]}]})",
       "Car: Thing.Engine.Gears[1]: expected a whole number"},
      {R"({"objects": [{"name": "Car", "components": [{"type": "Thingy"}]}]})", "unknown component type \"Thingy\""},
      {R"({"objects": [{"name": "Car", "components": [{"type": "Thing", "Target": {"ref": "Car/Nope"}}]}]})",
       "Car: Thing.Target: no object \"Car/Nope\" in this file"},
      {R"({"objects": [{"name": "Car", "components": [{"type": "Thing", "Behaviour": "Angry"}]}]})",
       "unknown value \"Angry\" (expected one of: Calm, Wild)"},
      {R"({"objects": [{"name": "Car", "tag": "NoSuchTag"}]})", "Car: tag: unknown tag \"NoSuchTag\""},
      {R"({"objects": [{"prefab": "test/missing"}]})", "prefabs/test/missing.json: file not found"},
      {R"({"objects": [{"prefab": "../../etc/passwd"}]})", "is not a safe path"},
      {R"({"objects": [{"name": "Car"}], "extra": 1})", "unknown top-level key \"extra\""},
      {R"({"objects": [{"name": "A"}, {"name": "A"}, {"name": "B", "components": [{"type": "Thing", "Target": {"ref": "A"}}]}]})",
       "ambiguous"},
      {R"({"objects": [ {"name": "Car",)", "not valid JSON"},
  };
  // Matches a fragment rather than the whole message, and uses EXPECT so that one failing row
  // doesn't hide the rest.
  for (const auto& c : cases) {
    std::string error = ErrorOf(c.json);
    EXPECT_NE(error.find(c.expected), std::string::npos) << "input: " << c.json << "\nerror: " << error;
  }
}

TEST_F(DataTest, ABrokenSceneLeavesTheLoadedSceneAsItWasAndRunsNothing) {
  ASSERT_TRUE(runtime->LoadSceneNow("Things"));
  // Counted before the failed load, so that a leftover Thing from "Good" or a lost one from
  // "Things" would show up as a difference.
  int before = static_cast<int>(engine::FindObjectsOfType<Thing>().size());
  engine::LogCapture capture;
  // The first object is fine, the second broken: nothing of the new scene may run.
  EXPECT_FALSE(LoadText("bad", R"({"objects": [{"name": "Good", "components": [{"type": "Thing"}]},
                                               {"name": "Bad", "components": [{"type": "Thing", "Speed": null}]}]})"));
  EXPECT_EQ(runtime->activeScene().name(), "Things");
  EXPECT_EQ(static_cast<int>(engine::FindObjectsOfType<Thing>().size()), before);
  EXPECT_EQ(engine::GameObject::Find("Good"), nullptr);
  // LoadText was given no error string here, so the failure is checked through the log.
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "was not loaded"));
}

TEST_F(DataTest, BackgroundLoadReportsProgressAndSwitchesWhenAllowed) {
  auto op = runtime->LoadSceneAsync("Things");
  // With activation held back, progress stops at 0.9 and the scene's objects stay out of reach;
  // the last tenth is the switch itself.
  op->allowSceneActivation = false;
  // Polls for at most 500 frames, sleeping a millisecond in each to give the background work time.
  // The bound turns a stuck load into a failed expectation below instead of a hang.
  for (int i = 0; i < 500 && op->progress() < 0.9f; ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(engine::GameObject::Find("Car"), nullptr);
  op->allowSceneActivation = true;
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  EXPECT_NE(engine::GameObject::Find("Car"), nullptr);
  EXPECT_EQ(runtime->activeScene().name(), "Things");
}

TEST_F(DataTest, ReloadingTheActiveSceneByBuildIndexStartsItAfresh) {
  runtime->SetBuildList({"Empty", "Things"});
  // Index 1 is "Things" in the list above. The load is requested here and takes effect during the
  // next Step.
  runtime->LoadScene(1);
  Step();
  auto* car = engine::GameObject::Find("Car");
  ASSERT_NE(car, nullptr);
  // A Ref turns false once its object is destroyed, whereas the raw pointer would dangle. That is
  // how the test tells a fresh Car from the old one still standing.
  engine::Ref<engine::GameObject> old(car);
  runtime->LoadScene(runtime->activeScene().buildIndex());
  Step();
  EXPECT_FALSE(old);
  EXPECT_NE(engine::GameObject::Find("Car"), nullptr);
}

}  // namespace
