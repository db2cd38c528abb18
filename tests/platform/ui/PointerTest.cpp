// Presses and clicks: the topmost raycast target under the pointer decides who gets them.
#include "UiFixture.h"

#include "platform/core/Scene.h"

using namespace platform;
using ui_test::UiTest;

namespace {

// A game component that the scene binds interface events to.
class Counter : public Behaviour {
    // Makes the class known to the type system; the members it can reach by name are the ones
    // listed in DescribeType below.
    ZINTOR_REFLECT(Counter)
public:
    int hits = 0;
    int added = 0;
    // One entry per call, so a test can check the number and the order of the reports and not just
    // the last state.
    std::vector<bool> values;
    void Hit() { ++hits; }
    void Add(int n) { added += n; }
    void Value(bool on) { values.push_back(on); }
};

// The strings given here are what a scene binding looks a method up by. The bindings in the last
// test name "Hit", "Add" and "Value", so a renamed entry must be renamed there too.
void Counter::DescribeType(TypeBuilder<Counter>& t) {
    t.Base<Behaviour>();
    t.Method("Hit", &Counter::Hit).Method("Add", &Counter::Add).Method("Value", &Counter::Value);
}

class PointerTest : public UiTest {};

TEST_F(PointerTest, PressAndReleaseOnTheSameButtonClickItOnce) {
    UIButton& b = Button("Play", {0.f, -200.f});
    Tap({0.f, -200.f});
    EXPECT_EQ(Clicks(b), 1);
    // The default button is 300 by 120 units around (0, -200), so it spans x -150 to 150 and y
    // -260 to -140. This point is 10 units inside both edges.
    Tap({140.f, -150.f}); // near its corner
    EXPECT_EQ(Clicks(b), 2);
    Tap({0.f, 200.f}); // elsewhere
    EXPECT_EQ(Clicks(b), 2);
}

TEST_F(PointerTest, PressAndReleaseMustLandOnTheSameButton) {
    UIButton& a = Button("A", {0.f, -200.f});
    UIButton& b = Button("B", {0.f, 200.f});
    // Press, move and release are sent one by one instead of through Tap, with a frame after each,
    // so that the state in between can be checked.
    input_->PressAt(Screen({0.f, -200.f}));
    StepFrames(1);
    EXPECT_TRUE(a.pressed());
    input_->MoveTo(Screen({0.f, 200.f}));
    StepFrames(1);
    EXPECT_FALSE(a.pressed()) << "shown released while the pointer is off it";
    input_->Release();
    StepFrames(2);
    EXPECT_EQ(Clicks(a), 0);
    EXPECT_EQ(Clicks(b), 0) << "the release alone is no click";

    // Off and back on before the release still clicks.
    input_->PressAt(Screen({0.f, -200.f}));
    StepFrames(1);
    // The middle lies on neither button: A ends at y -140 and B starts at y 140. The pointer
    // leaves A while the press stays held.
    input_->MoveTo(Screen({0.f, 0.f}));
    StepFrames(1);
    input_->MoveTo(Screen({0.f, -200.f}));
    StepFrames(1);
    EXPECT_TRUE(a.pressed());
    input_->Release();
    StepFrames(2);
    EXPECT_EQ(Clicks(a), 1);
}

TEST_F(PointerTest, ARaycastTargetAboveAButtonSwallowsThePress) {
    UIButton& b = Button("Play", {0.f, 0.f});
    // Created after the button under the same canvas, so it is the later sibling and lies above
    // it.
    UIRect& blocker = Element("Blocker", {0.f, 0.f}, {0.f, 0.f});
    blocker.SetAnchorMin({0.f, 0.f});
    // The anchors sit in the parent's opposite corners, so with a size of zero added to that span
    // the blocker covers the whole canvas.
    blocker.SetAnchorMax({1.f, 1.f});
    auto& image = blocker.gameObject().AddComponent<UIImage>();
    image.SetColor(Color::Clear()); // invisible, still in the way
    Tap({0.f, 0.f});
    EXPECT_EQ(Clicks(b), 0);

    image.SetRaycastTarget(false);
    Tap({0.f, 0.f});
    EXPECT_EQ(Clicks(b), 1) << "not a raycast target: the press goes through";
    // Put back to a raycast target, so that only the inactive object can explain why the next
    // press gets through.
    image.SetRaycastTarget(true);
    blocker.gameObject().SetActive(false);
    Tap({0.f, 0.f});
    EXPECT_EQ(Clicks(b), 2) << "an inactive blocker blocks nothing";
}

TEST_F(PointerTest, PartsOfAButtonClickTheButtonAndATextDoesNotBlock) {
    UIButton& b = Button("Play", {0.f, 0.f}, {300.f, 300.f});
    // Covers y 0 to 100 in the button's upper half. It has an image but no button of its own, so a
    // press on it has to find its way to the parent.
    UIRect& icon = Element("Icon", {0.f, 50.f}, {100.f, 100.f}, &b.gameObject());
    icon.gameObject().AddComponent<UIImage>();
    // Covers y -120 to -40, clear of the icon, so the second tap meets nothing but the text and
    // the button's own image.
    UIRect& label = Element("Label", {0.f, -80.f}, {280.f, 80.f}, &b.gameObject());
    label.gameObject().AddComponent<UIText>().SetText("PLAY");
    Tap({0.f, 50.f});
    EXPECT_EQ(Clicks(b), 1) << "the icon belongs to the button";
    Tap({0.f, -80.f});
    EXPECT_EQ(Clicks(b), 2) << "a text is no raycast target";
}

TEST_F(PointerTest, NonInteractableDisabledAndInactiveButtonsIgnorePresses) {
    UIButton& b = Button("Play", {0.f, 0.f});
    // Button() adds the image before the button, so the lookup finds one. Its tint is how the
    // button shows its state.
    UIImage& image = *b.gameObject().GetComponent<UIImage>();
    b.SetInteractable(false);
    // No frame is stepped between the change and this check: the tint follows at once.
    EXPECT_EQ(image.tint(), b.disabledColor);
    Tap({0.f, 0.f});
    EXPECT_EQ(Clicks(b), 0);
    // Made interactable between the press and the release: no click either.
    input_->PressAt(Screen({0.f, 0.f}));
    StepFrames(1);
    // The press landed while the button could not be used, so it was never taken, and becoming
    // interactable later does not revive it.
    b.SetInteractable(true);
    input_->Release();
    StepFrames(2);
    EXPECT_EQ(Clicks(b), 0);
    EXPECT_EQ(image.tint(), b.normalColor);

    // Switches off the component alone; the object and its image stay active.
    b.SetEnabled(false);
    Tap({0.f, 0.f});
    EXPECT_EQ(Clicks(b), 0);
    b.SetEnabled(true);
    b.gameObject().SetActive(false);
    Tap({0.f, 0.f});
    EXPECT_EQ(Clicks(b), 0);
    b.gameObject().SetActive(true);
    // The closing tap counts, which shows that the misses above came from the switched-off states
    // and not from a badly placed button.
    Tap({0.f, 0.f});
    EXPECT_EQ(Clicks(b), 1);

    // Made non-interactable while held: the release does nothing.
    input_->PressAt(Screen({0.f, 0.f}));
    StepFrames(1);
    // The pressed tint proves that the press was taken, so the count staying at 1 below is due to
    // the change made while it was held.
    EXPECT_EQ(image.tint(), b.pressedColor);
    b.SetInteractable(false);
    input_->Release();
    StepFrames(2);
    EXPECT_EQ(Clicks(b), 1);
}

TEST_F(PointerTest, FrontCanvasesComeFirst) {
    UIButton& back = Button("Back", {0.f, 0.f});
    // Both buttons sit at the same point, so only the canvas order can decide: 10 beats 5.
    canvas_->GetComponent<Canvas>()->SetSortOrder(5);
    auto& front = scene().CreateObject("Front");
    front.AddComponent<Canvas>().SetSortOrder(10);
    UIButton& top = Button("Top", {0.f, 0.f}, {300.f, 120.f}, &front);
    Tap({0.f, 0.f});
    EXPECT_EQ(Clicks(top), 1);
    EXPECT_EQ(Clicks(back), 0);

    // The order numbers stay 10 and 5, yet the back button now wins: being a background canvas
    // outweighs a higher sort order.
    front.GetComponent<Canvas>()->SetBackground(true); // behind the world, so behind every foreground one
    Tap({0.f, 0.f});
    EXPECT_EQ(Clicks(back), 1);
    EXPECT_EQ(Clicks(top), 1);
}

TEST_F(PointerTest, ADestroyedButtonMidPressIsForgotten) {
    UIButton& b = Button("Play", {0.f, 0.f});
    input_->PressAt(Screen({0.f, 0.f}));
    StepFrames(1);
    EXPECT_EQ(events_->pressed(), &b);
    // The button is not touched after this. The test asks the dispatch instead, which must have
    // let go of its pointer.
    scene().Destroy(b.gameObject());
    input_->Release();
    StepFrames(2);
    EXPECT_EQ(events_->pressed(), nullptr);
}

TEST_F(PointerTest, TogglesFlipAndReportTheirState) {
    UIRect& r = Element("Mute", {0.f, 0.f}, {120.f, 120.f});
    r.gameObject().AddComponent<UIImage>();
    UIRect& check = Element("Check", {0.f, 0.f}, {80.f, 80.f}, &r.gameObject());
    auto& checkImage = check.gameObject().AddComponent<UIImage>();
    // The check mark covers the middle of the box, right where the taps land. Off the raycast, it
    // leaves the toggle's own image as the target.
    checkImage.SetRaycastTarget(false);
    auto& toggle = r.gameObject().AddComponent<UIToggle>();
    toggle.graphic = Ref<UIGraphic>(&checkImage);
    std::vector<bool> reported;
    toggle.onValueChanged.AddListener([&](bool on) { reported.push_back(on); });
    // Brings the graphic assigned above in line with the state without calling the listener, so
    // the reported list is still empty at the first tap.
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_FALSE(checkImage.enabled()) << "the on-graphic shows only when on";

    Tap({0.f, 0.f});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(checkImage.enabled());
    Tap({0.f, 0.f});
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));

    // The toggle was left off, so this is a real change and adds one entry. The silent call two
    // lines down turns it off again but adds none, which gives three entries in all.
    toggle.SetIsOn(true);
    toggle.SetIsOn(true); // no change, no report
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_EQ(reported, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(checkImage.enabled());

    toggle.SetInteractable(false);
    Tap({0.f, 0.f});
    EXPECT_FALSE(toggle.isOn());
}

TEST_F(PointerTest, SceneBindingsOfButtonsAndTogglesCallTheirTargets) {
    TypeOf<Counter>();
    const MemberInfo* onClick = TypeOf<UIButton>().FindMember("onClick");
    const MemberInfo* onValue = TypeOf<UIToggle>().FindMember("onValueChanged");
    const MemberInfo* isOn = TypeOf<UIToggle>().FindMember("isOn");
    // The descriptions below store these pointers, so the test stops here if a member is not
    // found.
    ASSERT_NE(onClick, nullptr);
    ASSERT_NE(onValue, nullptr);
    ASSERT_NE(isOn, nullptr);
    EXPECT_EQ(onClick->kind, MemberKind::Event);

    auto bindings = [](std::vector<BindingDesc> list) {
        ValueDesc v;
        v.kind = ValueDesc::Kind::Bindings;
        v.bindings = std::move(list);
        return std::make_shared<ValueDesc>(std::move(v));
    };
    ObjectDesc game;
    game.name = "Game";
    game.Add<Counter>();
    ObjectDesc ui;
    ui.name = "Menu";
    ui.Add<Canvas>();
    ObjectDesc& button = ui.AddChild("Play");
    button.Add<UIRect>().Set("sizeDelta", glm::vec2(300.f, 120.f)).Set("anchoredPosition", glm::vec2(0.f, -300.f));
    button.Add<UIImage>();
    ComponentDesc& bc = button.Add<UIButton>();
    // The first binding has no stored argument and the second carries 5, so one click makes hits 1
    // and added 5.
    bc.fields.push_back({onClick,
                         bindings({{"/Game", &TypeOf<Counter>(), "Hit", std::nullopt, {}},
                                   {"/Game", &TypeOf<Counter>(), "Add", Value::Of(5), {}}})});
    // The Play button is filled in completely before this second child is added, so its reference
    // is not used afterwards.
    ObjectDesc& sound = ui.AddChild("Sound");
    sound.Add<UIRect>().Set("sizeDelta", glm::vec2(120.f, 120.f)).Set("anchoredPosition", glm::vec2(0.f, 300.f));
    sound.Add<UIImage>();
    ComponentDesc& tc = sound.Add<UIToggle>();
    tc.Set("isOn", true); // set while building: reports nothing
    tc.fields.push_back({onValue, bindings({{"/Game", &TypeOf<Counter>(), "Value", std::nullopt, {}}})});
    // The array holds copies, so both descriptions must be complete by this line; later changes to
    // game or ui would not reach the scene.
    const ObjectDesc roots[] = {game, ui};
    scene().Instantiate(roots);

    Counter& counter = *scene().Find("/Game")->GetComponent<Counter>();
    UIToggle& toggle = *scene().Find("/Menu/Sound")->GetComponent<UIToggle>();
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(counter.values.empty());
    Tap({0.f, -300.f});
    EXPECT_EQ(counter.hits, 1);
    EXPECT_EQ(counter.added, 5);
    // The toggle was built switched on, so this tap turns it off and the single reported value is
    // false.
    Tap({0.f, 300.f});
    EXPECT_EQ(counter.values, (std::vector<bool>{false})) << "the event's own argument";
}

} // namespace
