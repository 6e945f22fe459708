// Buttons calling operations named in data: the calls run in order with their authored argument, a
// copied tree calls its own copies, and every way of naming a call wrongly is a load error that says
// what is wrong.
#include <gmock/gmock.h>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Methods.h"
#include "engine/assets/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;
using ::testing::HasSubstr;

namespace {

// Notes every call as a line of text, so one comparison checks which methods ran, in what order
// and with which argument. There is one method for each case: no argument, int, string and object
// reference.
class CallRecorder : public Component {
 public:
  std::vector<std::string> calls;
  void Ping() { calls.push_back("Ping"); }
  void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
  void Say(const std::string& s) { calls.push_back("Say " + s); }
  void Show(GameObject* g) {
    calls.push_back("Show " + (g ? g->name() : std::string("null")));
    // Activating the object shows that the reference led to the real panel and not merely to
    // something with its name.
    if (g) g->SetActive(true);
  }
  // These names are what the data refers to after "CallRecorder.", and the error test expects them
  // listed in this same order.
  static void ReflectMethods(Methods<CallRecorder>& m) {
    m("Ping", &CallRecorder::Ping)("Add", &CallRecorder::Add)("Say", &CallRecorder::Say)("Show", &CallRecorder::Show);
  }
};

// Splices a JSON array of calls into a small scene with a recorder, an inactive panel and the
// button. Both tests use it, so the paths "Root/Target", "Root/Panel" and "Root/Btn" hold in each.
std::string SceneWithCalls(const std::string& calls) {
  return R"({"objects": [{"name": "Root", "components": [{"type": "Canvas"}], "children": [
    {"name": "Target", "components": [{"type": "CallRecorder"}]},
    {"name": "Panel", "active": false},
    {"name": "Btn", "components": [{"type": "Image"}, {"type": "Button", "onClick": )" + calls + "}]}]}]}";
}

class ButtonCallsTest : public crumple_test::UiTest {
 protected:
  // Scene data names the component by this string, so it has to be registered before the first
  // Build(); once for the whole suite is enough.
  static void SetUpTestSuite() { Registry::Get().Component<CallRecorder>("CallRecorder"); }
};

TEST_F(ButtonCallsTest, CallsRunInOrderWithTheirArgumentsAndCopiesCallTheirOwnTargets) {
  Build(SceneWithCalls(R"([
    {"target": {"ref": "Root/Target"}, "call": "CallRecorder.Ping"},
    {"target": {"ref": "Root/Target"}, "call": "CallRecorder.Add", "int": 3},
    {"target": {"ref": "Root/Target"}, "call": "CallRecorder.Say", "string": "hi"},
    {"target": {"ref": "Root/Target"}, "call": "CallRecorder.Show", "object": {"ref": "Root/Panel"}}])"));
  Step();
  int codeListener = 0;
  // This listener is added at run time, next to the calls that came from the scene data, and a
  // single press must reach both kinds.
  Get<Button>("Root/Btn").onClick.Add([&] { ++codeListener; });
  Get<Button>("Root/Btn").Press();
  auto& rec = Get<CallRecorder>("Root/Target");
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"Ping", "Add 3", "Say hi", "Show Panel"}));
  EXPECT_EQ(codeListener, 1) << "code listeners run after the authored calls";
  EXPECT_TRUE(GameObject::Find("Root/Panel")->activeSelf());

  GameObject* copy = Instantiate(*GameObject::Find("Root"));
  // Without a new name, the copy and the original would both answer to paths starting with "Root".
  copy->setName("Copy");
  Step();
  Get<Button>("Copy/Btn").Press();
  EXPECT_EQ(rec.calls.size(), 4u) << "the original recorder is not called by the copy";
  // Exactly four also means that the copy began with an empty list: the four entries already
  // recorded by the original were not copied along.
  EXPECT_EQ(Get<CallRecorder>("Copy/Target").calls.size(), 4u);

  // A non-interactable button calls nothing.
  Get<Button>("Root/Btn").interactable = false;
  Get<Button>("Root/Btn").Press();
  EXPECT_EQ(rec.calls.size(), 4u);
}

TEST_F(ButtonCallsTest, WronglyNamedCallsAreLoadErrors) {
  // Pairs a faulty call with the part of the message that explains it. The cases cover the method,
  // the type, the name's form, the target, the argument's kind, a missing or surplus argument, and
  // unknown keys.
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {R"({"target": {"ref": "Root/Target"}, "call": "CallRecorder.Nope"})", R"(CallRecorder has no callable method "Nope" (it has: Ping, Add, Say, Show))"},
      {R"({"target": {"ref": "Root/Target"}, "call": "Nobody.Ping"})", R"(unknown component type "Nobody")"},
      {R"({"target": {"ref": "Root/Target"}, "call": "Ping"})", R"("Ping" is not "Type.Method")"},
      {R"({"target": {"ref": "Root/Panel"}, "call": "CallRecorder.Ping"})", R"("Root/Panel" has no CallRecorder to call)"},
      {R"({"target": {"ref": "Root/Target"}, "call": "CallRecorder.Add", "string": "3"})", R"(CallRecorder.Add takes "int", not "string")"},
      {R"({"target": {"ref": "Root/Target"}, "call": "CallRecorder.Add"})", R"(CallRecorder.Add needs its argument "int")"},
      {R"({"target": {"ref": "Root/Target"}, "call": "CallRecorder.Ping", "int": 1})", R"(CallRecorder.Ping takes no argument (got "int"))"},
      {R"({"call": "CallRecorder.Ping"})", R"(a call needs a "target" object reference)"},
      {R"({"target": {"ref": "Root/Target"}, "call": "CallRecorder.Ping", "when": 1})", R"(unknown key "when" in a call)"},
  };
  for (const Case& c : cases) {
    try {
      Build(SceneWithCalls(std::string("[") + c.call + "]"));
      // Reached only if Build() did not throw. The failure is recorded without ending the test, so
      // the remaining cases still run.
      ADD_FAILURE() << "loaded: " << c.call;
    } catch (const LoadError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.call;
      EXPECT_THAT(e.what(), HasSubstr("Root/Btn")) << "the error names the object";
      EXPECT_THAT(e.what(), HasSubstr("Button.onClick")) << "and the field";
    }
  }
}

}  // namespace
