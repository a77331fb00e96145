#include "learningmodules/ControllerExercise.h"

#include "learningmodules/FakeExerciseHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Button = TQ::VR::IController::Button;
using TQ::VR::IController;
using ZvTest::FakeExerciseHost;
using ZvTest::HeldButtonsController;

constexpr const char* kWindowsMR = "WindowsMR: 0x045E/0x066A/0/1";

std::vector<ControllerExercise::ButtonAction> Actions(std::initializer_list<Button> buttons)
{
    std::vector<ControllerExercise::ButtonAction> actions;
    for (Button button : buttons)
    {
        ControllerExercise::ButtonAction action;
        action.button = button;
        actions.push_back(action);
    }
    return actions;
}

TEST(ControllerExerciseTest, RecognisesExactlyTheTwoWindowsMixedRealityModels)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"WindowsMR: 0x045E/0x066A/0/1", true},
        {"WindowsMR: 0x045E/0x066A/0/2", true},
        {"WindowsMR: 0x045E/0x066A/0/3", false},
        {"windowsmr: 0x045E/0x066A/0/1", false},
        {"WindowsMR: 0x045E/0x066A/0/1 ", false},
        {"WindowsMR: 0x045E/0x066A/0/", false},
        {"", false},
        {"Vive. Controller MV", false},
    };
    for (const auto& [model, expected] : cases)
        EXPECT_EQ(IsWindowsMRController(model), expected) << "'" << model << "'";
}

TEST(ControllerExerciseTest, ThePromptNamesTheButtonsAsTheHeadsetInUseLabelsThem)
{
    struct Case
    {
        const char* what;
        int headset;
        std::string model0;
        std::string model1;
        std::vector<Button> buttons;
        std::string prompt;
    };
    const Button outOfRange = static_cast<Button>(7);
    const std::vector<Case> cases = {
        {"Vive", FakeExerciseHost::kHeadsetOpenVR, "", "", {IController::Trigger, IController::Grip},
         "Press Trigger + Grip"},
        {"Oculus", FakeExerciseHost::kHeadsetOculus, "", "", {IController::Trigger, IController::Grip},
         "Press Trigger + A/X"},
        {"WMR on controller 1", FakeExerciseHost::kHeadsetOpenVR, "", kWindowsMR,
         {IController::Trigger, IController::Grip}, "Press Trigger + B/Y"},
        {"WMR on controller 0 only", FakeExerciseHost::kHeadsetOpenVR, kWindowsMR, "Vive",
         {IController::Grip, IController::Secondary}, "Press B/Y + B/Y"},
        {"additional button on Oculus", FakeExerciseHost::kHeadsetOculus, "", "", {IController::Secondary},
         "Press A/X"},
        // No name, but the separator stays.
        {"additional button on Vive", FakeExerciseHost::kHeadsetOpenVR, "", "",
         {IController::Trigger, IController::Secondary}, "Press Trigger + "},
        {"the other names", FakeExerciseHost::kHeadsetNone, "", "", {IController::Menu, IController::Pad},
         "Press Menu + Touchpad"},
        {"no buttons", FakeExerciseHost::kHeadsetOpenVR, "", "", {}, "Press "},
        {"an id from a damaged file", FakeExerciseHost::kHeadsetOpenVR, "", "", {IController::Trigger, outOfRange},
         "Press Trigger + "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeExerciseHost host;
        host.headsetState = c.headset;
        host.modelNames[0] = c.model0;
        host.modelNames[1] = c.model1;
        std::vector<ControllerExercise::ButtonAction> actions;
        for (Button button : c.buttons)
            actions.push_back({1, button, true});
        ControllerExercise exercise(nullptr, "given prompt", "", 4, actions);
        exercise.Init(&host);
        EXPECT_EQ(exercise.GetPrompt(), c.prompt);
        // Without an explanation the results report the built prompt.
        EXPECT_EQ(exercise.GetResults().explanation, c.prompt);
        EXPECT_EQ(exercise.GetResults().possiblePoints, 4);

        exercise.Update(0.016f);
        EXPECT_EQ(host.LastMessage().text, c.prompt);
        EXPECT_EQ(host.LastMessage().milliseconds, 500);
        EXPECT_FLOAT_EQ(host.LastMessage().scale, HUD::kDefaultScale);
    }
}

TEST(ControllerExerciseTest, AnExplanationIsReportedInPlaceOfThePrompt)
{
    FakeExerciseHost host;
    ControllerExercise exercise(&host, "", "Squeeze the trigger", 1, Actions({IController::Trigger}));
    exercise.Init(&host);
    EXPECT_EQ(exercise.GetResults().explanation, "Squeeze the trigger");
}

// A chord is complete only when every listed button is held at once on one controller.
TEST(ControllerExerciseTest, CompletesWhenTheWholeChordIsHeldOnOneController)
{
    struct Case
    {
        const char* what;
        int headset;
        std::string model1;
        std::vector<Button> required;
        std::vector<Button> heldOnPressing;
        std::vector<Button> heldOnOther;
        bool completes;
    };
    const std::vector<Case> cases = {
        {"Vive, whole chord", FakeExerciseHost::kHeadsetOpenVR, "", {IController::Trigger, IController::Grip},
         {IController::Trigger, IController::Grip}, {}, true},
        {"Vive, half the chord", FakeExerciseHost::kHeadsetOpenVR, "", {IController::Trigger, IController::Grip},
         {IController::Trigger}, {}, false},
        {"Vive, chord split over the hands", FakeExerciseHost::kHeadsetOpenVR, "",
         {IController::Trigger, IController::Grip}, {IController::Trigger}, {IController::Grip}, false},
        {"Vive, chord on the other controller", FakeExerciseHost::kHeadsetOpenVR, "",
         {IController::Trigger, IController::Grip}, {}, {IController::Trigger, IController::Grip}, true},
        {"Oculus, the grip is the additional button", FakeExerciseHost::kHeadsetOculus, "",
         {IController::Trigger, IController::Grip}, {IController::Trigger, IController::Secondary}, {}, true},
        {"Oculus, the grip itself does not count", FakeExerciseHost::kHeadsetOculus, "",
         {IController::Trigger, IController::Grip}, {IController::Trigger, IController::Grip}, {}, false},
        // The pressing controller is hand 0; the model of controller 0 is not WMR.
        {"WMR model on the other hand only", FakeExerciseHost::kHeadsetOpenVR, kWindowsMR, {IController::Grip},
         {IController::Secondary}, {}, false},
        {"WMR model on the other hand, held there", FakeExerciseHost::kHeadsetOpenVR, kWindowsMR,
         {IController::Grip}, {}, {IController::Secondary}, true},
        {"no buttons: any press", FakeExerciseHost::kHeadsetOpenVR, "", {}, {}, {}, true},
        {"an id from a damaged file is never held", FakeExerciseHost::kHeadsetOpenVR, "",
         {IController::Trigger, static_cast<Button>(9)}, {IController::Trigger}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeExerciseHost host;
        host.headsetState = c.headset;
        host.modelNames[1] = c.model1;
        ControllerExercise exercise(&host, "", "", 6, {});
        std::vector<ControllerExercise::ButtonAction> actions;
        for (Button button : c.required)
            actions.push_back({1, button, true});
        exercise.SetButtonActions(actions);
        exercise.Init(&host);

        auto pressing = std::make_shared<HeldButtonsController>(false);
        auto other = std::make_shared<HeldButtonsController>(true);
        for (Button button : c.heldOnPressing)
            pressing->Hold({button});
        for (Button button : c.heldOnOther)
            other->Hold({button});
        // Touching is not holding.
        if (c.heldOnPressing.empty() && !c.required.empty())
            pressing->Touch(c.required.front());

        // The press always goes on to the tools.
        EXPECT_FALSE(exercise.OnPress(pressing, other, IController::Trigger));
        EXPECT_EQ(exercise.GetIsCompleted(), c.completes);
        EXPECT_EQ(exercise.GetResults().earnedPoints, c.completes ? 6 : 0);
    }
}

TEST(ControllerExerciseTest, APressWithoutTheOtherControllerChecksOnlyThePressingOne)
{
    FakeExerciseHost host;
    ControllerExercise exercise(&host, "", "", 1, Actions({IController::Menu}));
    exercise.Init(&host);
    auto pressing = std::make_shared<HeldButtonsController>();
    EXPECT_FALSE(exercise.OnPress(pressing, nullptr, IController::Menu));
    EXPECT_FALSE(exercise.GetIsCompleted());
    pressing->Hold({IController::Menu});
    EXPECT_FALSE(exercise.OnPress(pressing, nullptr, IController::Menu));
    EXPECT_TRUE(exercise.GetIsCompleted());
    // A press without any controller changes nothing and does not fail.
    EXPECT_FALSE(exercise.OnPress(nullptr, nullptr, IController::Menu));
}
} // namespace
