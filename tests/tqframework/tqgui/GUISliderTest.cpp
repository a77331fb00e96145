#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUIMultiSlider.h"
#include "tqframework/tqgui/GUISlider.h"

#include "GUITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZvTest;

namespace
{
GUIElement* Knob(float width)
{
    auto* knob = new GUIElement();
    knob->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f);
    knob->AddLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Abs, width);
    knob->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Abs, 0.0f);
    knob->AddLayoutAnchor(LayoutAnchor::Bottom, LayoutAnchor::Abs, 0.0f);
    return knob;
}

// A slider across the whole surface width (W = 2) with its centre at y = 0.8; knobs 0.2 wide (h = 0.1).
template <class S>
struct SliderFixture
{
    explicit SliderFixture(int knobs = 1, float knobWidth = 0.2f)
    {
        FillParent(root);
        slider = new S();
        slider->SetAction("slide");
        Place(*slider, 0.0f, 0.1f, 2.0f, 0.2f);
        for (int i = 0; i < knobs; ++i)
            slider->AddChild(Knob(knobWidth));
        root.AddChild(slider);
        LayOut();
        root.RegisterEvents(&manager, 1);
    }
    void LayOut() { root.UpdateLayout(GUISurface(), 0.0f, true); }
    void Scroll(float delta, float x)
    {
        Move(manager, x, 0.8f);
        GUIScrollEvent event;
        event.delta = delta;
        manager.SendEvent(event);
    }
    TQ::EventManager manager;
    GUIEventLog log{manager};
    GUIElement root;
    S* slider = nullptr;
};
} // namespace

TEST(GUISlider, DragClampsAtBothEndsAndReleaseFinishes)
{
    SliderFixture<GUISlider> f;
    f.slider->SetRange(10.0f, 20.0f);
    Move(f.manager, 0.0f, 0.8f);
    Button(f.manager, true);
    EXPECT_TRUE(f.slider->IsDragging());

    Move(f.manager, 0.0f, 0.8f);
    EXPECT_NEAR(f.slider->GetValue(), 15.0f, 1e-4f) << "the knob centre under the pointer";
    Move(f.manager, 5.0f, -3.0f);
    EXPECT_FLOAT_EQ(f.slider->GetValue(), 20.0f) << "a drag keeps its slider wherever the pointer goes";
    f.LayOut();
    EXPECT_NEAR(f.slider->GetChild(0)->GetRight(), 1.0f, 1e-5f) << "the knob sits at the right end";
    Move(f.manager, -5.0f, 0.8f);
    EXPECT_FLOAT_EQ(f.slider->GetValue(), 10.0f);
    ASSERT_FALSE(f.log.actions.empty());
    EXPECT_TRUE(f.log.actions.back().inProgress);

    Button(f.manager, false);
    EXPECT_FALSE(f.slider->IsDragging());
    EXPECT_FALSE(f.log.actions.back().inProgress);
    EXPECT_FLOAT_EQ(f.log.actions.back().value1, 10.0f);
    EXPECT_EQ(f.log.actions.back().action, "slide");

    // A release over the slider without a press still reports the value.
    const size_t before = f.log.actions.size();
    Move(f.manager, 0.5f, 0.8f);
    Button(f.manager, false);
    ASSERT_EQ(f.log.actions.size(), before + 1);
    EXPECT_FALSE(f.log.actions.back().inProgress);
}

// A scrubbing slider dragged along its band in large steps: the knob stays under
// the pointer, and the release keeps the value the drag showed last.
TEST(GUIScrubbingSlider, TheKnobStaysUnderThePointerAndTheReleaseKeepsItsValue)
{
    SliderFixture<GUIScrubbingSlider> f;
    f.slider->SetRange(0.0f, 8.0f);
    Move(f.manager, -0.8f, 0.8f);
    Button(f.manager, true);
    for (const float x : {-0.5f, -0.1f, 0.3f})
    {
        Move(f.manager, x, 0.8f);
        // Under the pointer: t = (x + 1 - 0.1) / 1.8 of the range.
        EXPECT_NEAR(f.slider->GetValue(), (x + 0.9f) / 1.8f * 8.0f, 1e-4f) << x;
    }
    const float dragged = f.slider->GetValue();
    Button(f.manager, false);
    EXPECT_NEAR(f.slider->GetValue(), dragged, 1e-5f) << "the release keeps the dragged value";
    EXPECT_NEAR(f.log.actions.back().value1, dragged, 1e-5f);
    EXPECT_FALSE(f.log.actions.back().inProgress);
}

TEST(GUISlider, WheelAndStepButtons)
{
    struct Case
    {
        const char* what;
        float increment;
        float start;
        float delta;
        float expected;
    };
    const Case cases[] = {
        {"unset increment is 1 % of [0, 200]", -1.0f, 100.0f, 1.0f, 102.0f},
        {"down", -1.0f, 100.0f, -1.0f, 98.0f},
        {"delta 0 steps down", -1.0f, 100.0f, 0.0f, 98.0f},
        {"own increment", 5.0f, 100.0f, 1.0f, 105.0f},
        {"clamped at max", 5.0f, 198.0f, 1.0f, 200.0f},
        {"clamped at min", 5.0f, 3.0f, -1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SliderFixture<GUISlider> f;
        f.slider->SetRange(0.0f, 200.0f);
        f.slider->SetIncrement(c.increment);
        f.slider->SetValue(c.start);
        f.Scroll(c.delta, 0.0f);
        EXPECT_FLOAT_EQ(f.slider->GetValue(), c.expected) << c.what;
        ASSERT_FALSE(f.log.actions.empty()) << c.what;
        EXPECT_FALSE(f.log.actions.back().inProgress) << c.what;
    }
    SliderFixture<GUISlider> f;
    f.slider->SetRange(0.0f, 200.0f);
    f.slider->SetValue(199.0f);
    f.slider->StepUp();
    EXPECT_FLOAT_EQ(f.slider->GetValue(), 200.0f);
    f.slider->StepDown();
    EXPECT_FLOAT_EQ(f.slider->GetValue(), 198.0f);
    EXPECT_TRUE(f.log.actions.empty()) << "step buttons send nothing";
}

TEST(GUISlider, DegenerateRangesGiveZeroNotNaN)
{
    {
        SliderFixture<GUISlider> f;
        f.slider->SetRange(5.0f, 5.0f);
        f.slider->SetValue(5.0f);
        f.LayOut();
        Move(f.manager, 0.3f, 0.8f);
        Button(f.manager, true);
        Move(f.manager, 0.4f, 0.8f);
        Button(f.manager, false);
        f.LayOut();
        EXPECT_FLOAT_EQ(f.slider->GetValue(), 5.0f);
        EXPECT_FALSE(std::isnan(f.slider->GetChild(0)->GetLeft())) << "max = min places the knob at t = 0";
        EXPECT_NEAR(f.slider->GetChild(0)->GetLeft(), -1.0f, 1e-5f);
    }
    {
        SliderFixture<GUISlider> f(1, 2.0f);
        f.slider->SetRange(0.0f, 10.0f);
        Move(f.manager, 0.3f, 0.8f);
        Button(f.manager, true);
        Move(f.manager, 0.4f, 0.8f);
        EXPECT_FLOAT_EQ(f.slider->GetValue(), 0.0f) << "a knob as wide as its track gives t = 0";
        for (const auto& action : f.log.actions)
            EXPECT_FALSE(std::isnan(action.value1));
    }
    {
        // Without a knob the slider still tracks and reports.
        SliderFixture<GUISlider> f(0);
        f.slider->SetRange(0.0f, 10.0f);
        Move(f.manager, 0.0f, 0.8f);
        Button(f.manager, true);
        Move(f.manager, 0.0f, 0.8f);
        EXPECT_NEAR(f.slider->GetValue(), 5.0f, 1e-4f);
    }
}

TEST(GUIDoubleSlider, WheelBandsAndOrdering)
{
    struct Case
    {
        const char* what;
        float x;
        float delta;
        float a0, b0;
        float a, b;
    };
    // Over [0, 100]: unset steps are 1; the band is the middle 5 % around x = 0.
    const Case cases[] = {
        {"left of the band moves A", -0.5f, 1.0f, 20.0f, 80.0f, 21.0f, 80.0f},
        {"right of the band moves B", 0.5f, -1.0f, 20.0f, 80.0f, 20.0f, 79.0f},
        {"the band moves nothing", 0.02f, 1.0f, 20.0f, 80.0f, 20.0f, 80.0f},
        {"the band's other side", -0.02f, -1.0f, 20.0f, 80.0f, 20.0f, 80.0f},
        {"A stops at B", -0.5f, 1.0f, 50.0f, 50.5f, 50.5f, 50.5f},
        {"B stops at A", 0.5f, -1.0f, 49.5f, 50.0f, 49.5f, 49.5f},
        {"A stops at min", -0.5f, -1.0f, 0.5f, 80.0f, 0.0f, 80.0f},
        {"B stops at max", 0.5f, 1.0f, 20.0f, 99.5f, 20.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        SliderFixture<GUIDoubleSlider> f(2);
        f.slider->SetRange(0.0f, 100.0f);
        f.slider->SetValueA(c.a0);
        f.slider->SetValueB(c.b0);
        f.Scroll(c.delta, c.x);
        EXPECT_FLOAT_EQ(f.slider->GetValueA(), c.a) << c.what;
        EXPECT_FLOAT_EQ(f.slider->GetValueB(), c.b) << c.what;
        ASSERT_EQ(f.log.actions.size(), 1u) << c.what << ": the wheel always reports";
        EXPECT_FLOAT_EQ(f.log.actions[0].value1, c.a) << c.what;
        EXPECT_FLOAT_EQ(f.log.actions[0].value2, c.b) << c.what;
    }

    // Own steps for each direction; the step buttons clamp to the range only.
    SliderFixture<GUIDoubleSlider> f(2);
    f.slider->SetRange(0.0f, 100.0f);
    f.slider->SetMaxDecrement(2.0f);
    f.slider->SetMinIncrement(4.0f);
    f.slider->SetValueA(10.0f);
    f.slider->SetValueB(90.0f);
    f.Scroll(-1.0f, 0.5f);
    EXPECT_FLOAT_EQ(f.slider->GetValueB(), 88.0f);
    f.Scroll(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(f.slider->GetValueB(), 92.0f) << "an unset step falls back to minIncrement on the wheel";
    f.slider->SetValueA(91.0f);
    f.slider->StepUpA();
    EXPECT_FLOAT_EQ(f.slider->GetValueA(), 95.0f) << "step buttons do not clamp against B";
    EXPECT_FLOAT_EQ(f.slider->GetHighValue(), f.slider->GetValueB());
}

TEST(GUIDoubleSlider, DragMovesTheNearerKnob)
{
    SliderFixture<GUIDoubleSlider> f(2);
    f.slider->SetRange(0.0f, 100.0f);
    f.slider->SetValueA(0.0f);
    f.slider->SetValueB(100.0f);
    f.LayOut();
    Move(f.manager, 0.7f, 0.8f);
    Button(f.manager, true);
    Move(f.manager, 0.0f, 0.8f);
    Button(f.manager, false);
    EXPECT_FLOAT_EQ(f.slider->GetValueA(), 0.0f);
    EXPECT_NEAR(f.slider->GetValueB(), 50.0f, 1e-3f);
    ASSERT_FALSE(f.log.actions.empty());
    EXPECT_FALSE(f.log.actions.back().inProgress);
}

TEST(GUIMultiSlider, KnobsAndTheirReports)
{
    SliderFixture<GUIMultiSlider> f(0);
    f.slider->SetRange(0.0f, 10.0f);
    f.slider->AddKnob(Knob(0.2f), 2.0f);
    f.LayOut();
    // One knob: the second value is reported as 0.
    Move(f.manager, 0.0f, 0.8f);
    Button(f.manager, true);
    Move(f.manager, 0.0f, 0.8f);
    Button(f.manager, false);
    ASSERT_FALSE(f.log.actions.empty());
    EXPECT_NEAR(f.log.actions.back().value1, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(f.log.actions.back().value2, 0.0f);

    // Two knobs: the nearer one follows the pointer.
    f.slider->AddKnob(Knob(0.2f), 9.0f);
    f.LayOut();
    Move(f.manager, 0.7f, 0.8f);
    Button(f.manager, true);
    Move(f.manager, 0.9f, 0.8f);
    Button(f.manager, false);
    EXPECT_NEAR(f.slider->GetValue(0), 5.0f, 1e-4f);
    EXPECT_NEAR(f.slider->GetValue(1), 10.0f, 1e-4f);
    EXPECT_NEAR(f.log.actions.back().value2, 10.0f, 1e-4f);

    f.slider->RemoveKnob(0);
    EXPECT_EQ(f.slider->GetKnobCount(), 1);
    EXPECT_EQ(f.slider->GetChildCount(), 2u) << "the caller removes the knob element";
    EXPECT_FLOAT_EQ(f.slider->GetValue(5), 0.0f);
}
