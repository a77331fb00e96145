#include "support/FakeMenuHost.h"
#include "support/FakeMenuVolumeProject.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/gl/AssetMenus.h"
#include "support/gl/GLTest.h"

#include "foundation/voxels/renderschemes/TransferFunction.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/transferfunction/TransferFunctionMenuState.h"
#include "menustates/transferfunction/TransferFunctionPresets.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIMultiSlider.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
namespace fs = boost::filesystem;
using Action = TQ::BasicEvents::GUIAction;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path.string(), std::ios::binary) << text;
}

// A presets document with the given number of presets named "p0", "p1", ...
std::string PresetsText(int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"p" : "\"p") + std::to_string(i) +
                "\":{\"colors\":[{\"step\":0,\"color\":[1,0,0]}],\"opacity\":[{\"step\":0.5,\"value\":0.25}]}";
    return text + "}";
}

class TransferFunctionMenuStateTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetMenus(ZV_ASSETS_DIR);
        m_project.transferFunction = &m_function;
        m_project.histogram.assign(256, glm::vec4(0.1f));
        m_host.volumeProject = &m_project;
    }
    void TearDown() override
    {
        m_machine.ClearStates();
        GUILoader::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }

    TransferFunctionMenuState* Open()
    {
        TransferFunctionMenuState* state = m_machine.PushState<TransferFunctionMenuState>();
        if (state->GetDocument())
        {
            GUILayoutContext context;
            context.aspect = 1.5f;
            context.widthPixels = 600;
            context.heightPixels = 400;
            state->GetDocument()->UpdateLayout(context, 0.0f, true);
        }
        return state;
    }
    static void Send(TransferFunctionMenuState& state, const std::string& name, const std::string& argument = "",
                     glm::vec2 value = glm::vec2(0.0f), bool inProgress = true)
    {
        Action action;
        action.action = name;
        action.argument = argument;
        action.value1 = value.x;
        action.value2 = value.y;
        action.inProgress = inProgress;
        state.EventReceiver_OnEvent(action);
    }
    // The pointer position over the histogram at normalised (x, y).
    static glm::vec2 OnHistogram(TransferFunctionMenuState& state, float x, float y)
    {
        const GUIElement* histogram = state.GetDocument()->FindChild("TransferFunctionHistogram");
        const glm::vec2 c = histogram->GetCentre();
        const glm::vec2 s = histogram->GetHalfSize();
        return {c.x - s.x + 2.0f * s.x * x, c.y - s.y + 2.0f * s.y * y};
    }
    static std::string AnchorArgument(TransferFunctionMenuState& state, const std::string& name)
    {
        GUIElement* anchor = state.GetDocument()->FindChild(name);
        auto* button = anchor ? dynamic_cast<GUIWidget*>(anchor->FindChild("SliderButton")) : nullptr;
        return button ? button->GetArgument() : "<none>";
    }
    fs::path UserFile() const { return m_dir.Path() / "state" / "Zovista" / TransferFunctionPresets::kUserFile; }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir.Path() / "state").string()};
    TransferFunction m_function;
    ZvTest::FakeMenuVolumeProject m_project;
    ZvTest::FakeMenuHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};

TEST_F(TransferFunctionMenuStateTest, PressAddsAPointHoldingDragsItAndTheReleaseSharesOnce)
{
    m_host.clientState = 2;
    TransferFunctionMenuState* state = Open();
    ASSERT_NE(state->GetDocument(), nullptr);
    m_host.sentAlphaPoints.clear();

    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.5f, 0.5f), true);
    ASSERT_EQ(m_function.GetAlphaPoints().size(), 1u);
    EXPECT_NEAR(m_function.GetAlphaPoints()[0].first, 0.5f, 1e-4f);
    EXPECT_NEAR(m_function.GetAlphaPoints()[0].second, 0.5f, 1e-4f);
    EXPECT_TRUE(m_function.IsLocked());
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.55f, 0.6f), true);
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.6f, 0.7f), true);
    ASSERT_EQ(m_function.GetAlphaPoints().size(), 1u);
    EXPECT_NEAR(m_function.GetAlphaPoints()[0].first, 0.6f, 1e-4f);
    EXPECT_NEAR(m_function.GetAlphaPoints()[0].second, 0.7f, 1e-4f);
    EXPECT_TRUE(m_host.sentAlphaPoints.empty()) << "a drag in progress is not shared";
    // During the drag the other panels make room.
    EXPECT_EQ(m_host.visibleViews.count(1), 0u);

    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.6f, 0.7f), false);
    EXPECT_FALSE(m_function.IsLocked());
    ASSERT_EQ(m_host.sentAlphaPoints.size(), 1u);
    EXPECT_EQ(m_host.sentAlphaPoints[0], m_function.GetAlphaPoints());
    EXPECT_EQ(m_host.visibleViews.count(1), 1u);
}

TEST_F(TransferFunctionMenuStateTest, RemoveModeDeletesOnReleaseAndTurnsItselfOff)
{
    m_function.SetPoints({}, {{0.2f, 0.2f}, {0.8f, 0.8f}});
    TransferFunctionMenuState* state = Open();
    Send(*state, "removeOpacityAnchor");
    ASSERT_TRUE(state->IsRemoveMode());
    EXPECT_TRUE(state->GetDocument()->FindChild("RemoveOpacityAnchorLabel")->IsVisible());

    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.81f, 0.8f), true);
    EXPECT_EQ(m_function.GetAlphaPoints().size(), 2u) << "nothing happens before the release";
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.81f, 0.8f), false);
    EXPECT_EQ(m_function.GetAlphaPoints(), (std::vector<TransferFunction::AlphaPoint>{{0.2f, 0.2f}}));
    EXPECT_FALSE(state->IsRemoveMode());
    EXPECT_FALSE(state->GetDocument()->FindChild("RemoveOpacityAnchorLabel")->IsVisible());

    // Without points the switch stays off.
    m_function.SetPoints({}, {});
    Send(*state, "removeOpacityAnchor");
    EXPECT_FALSE(state->IsRemoveMode());
}

// The histogram reports a click by its release alone: a click away from every point
// adds one there; the release that ends a drag adds none.
TEST_F(TransferFunctionMenuStateTest, AClickAwayFromThePointsAddsOne)
{
    m_function.SetPoints({}, {});
    TransferFunctionMenuState* state = Open();
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.3f, 0.6f), false);
    ASSERT_EQ(m_function.GetAlphaPoints().size(), 1u);
    EXPECT_NEAR(m_function.GetAlphaPoints()[0].first, 0.3f, 1e-4f);
    EXPECT_NEAR(m_function.GetAlphaPoints()[0].second, 0.6f, 1e-4f);

    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.7f, 0.2f), true);
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.75f, 0.2f), true);
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.75f, 0.2f), false);
    EXPECT_EQ(m_function.GetAlphaPoints().size(), 2u) << "the drag's press added one; its release none";
}

TEST_F(TransferFunctionMenuStateTest, TheEarlierOfTwoEquallyNearPointsIsMoved)
{
    m_function.SetPoints({}, {{0.46f, 0.5f}, {0.54f, 0.5f}});
    TransferFunctionMenuState* state = Open();
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.5f, 0.5f), false);
    const std::vector<TransferFunction::AlphaPoint> points = m_function.GetAlphaPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].first, 0.5f, 1e-4f);
    EXPECT_NEAR(points[1].first, 0.54f, 1e-6f);
}

TEST_F(TransferFunctionMenuStateTest, ClosingMidDragUnlocksTheFunctionAndBringsTheViewsBack)
{
    TransferFunctionMenuState* state = Open();
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.3f, 0.3f), true);
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.32f, 0.3f), true);
    ASSERT_TRUE(m_function.IsLocked());
    ASSERT_EQ(m_host.visibleViews.count(4), 0u);
    Send(*state, "transferFunction_exit");
    m_machine.Update(0.0f);
    EXPECT_FALSE(m_function.IsLocked());
    EXPECT_EQ(m_host.visibleViews.count(1), 1u);
    EXPECT_EQ(m_host.visibleViews.count(4), 1u);
}

// The editor leaves the stack mid-drag and its project closes before the next frame
// frees it: the function is unlocked while it is there and never touched after.
TEST_F(TransferFunctionMenuStateTest, AProjectClosedRightAfterTheEditorLeftIsNotTouchedAgain)
{
    auto function = std::make_unique<TransferFunction>();
    m_project.transferFunction = function.get();
    TransferFunctionMenuState* state = Open();
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.3f, 0.3f), true);
    Send(*state, "dragHistogram", "", OnHistogram(*state, 0.32f, 0.3f), true);
    ASSERT_TRUE(function->IsLocked());
    m_machine.PopState();
    EXPECT_FALSE(function->IsLocked());
    m_host.volumeProject = nullptr;
    function.reset();
    m_machine.Update(0.0f);
}

TEST_F(TransferFunctionMenuStateTest, RemovingAColourAnchorRenamesTheOnesAfterIt)
{
    m_function.SetPoints({{0.0f, {1, 0, 0}}, {0.5f, {0, 1, 0}}, {1.0f, {0, 0, 1}}}, {});
    TransferFunctionMenuState* state = Open();
    ASSERT_EQ(state->GetAnchorCount(), 3);
    // The anchors stand at their points' positions along the bar.
    const GUIElement* bar = state->GetDocument()->FindChild("ColorSlider");
    const float x0 = state->GetDocument()->FindChild("0")->GetCentre().x;
    const float x1 = state->GetDocument()->FindChild("1")->GetCentre().x;
    const float x2 = state->GetDocument()->FindChild("2")->GetCentre().x;
    EXPECT_LT(x0, bar->GetLeft() + 0.1f * bar->GetHalfSize().x);
    EXPECT_NEAR(x1, bar->GetCentre().x, 0.05f * bar->GetHalfSize().x);
    EXPECT_GT(x2, bar->GetRight() - 0.1f * bar->GetHalfSize().x);
    Send(*state, "openEditColorMenu", "1");
    Send(*state, "removeColor");
    EXPECT_EQ(state->GetAnchorCount(), 2);
    EXPECT_EQ(m_function.GetColorPoints().size(), 2u);
    EXPECT_EQ(state->GetDocument()->FindChild("2"), nullptr);
    EXPECT_EQ(AnchorArgument(*state, "1"), "1");
    EXPECT_EQ(static_cast<GUIMultiSlider*>(state->GetDocument()->FindChild("ColorSlider"))->GetKnobCount(), 2);
    // Anchor "1" now stands for the former third point.
    const glm::vec4 shown = state->GetDocument()->FindChild("1")->FindChild("SliderButtonBackground")->GetProxy().GetColor();
    EXPECT_NEAR(shown.b, 1.0f, 1e-3f);
    EXPECT_NEAR(shown.g, 0.0f, 1e-3f);
    Send(*state, "openEditColorMenu", "1");
    Send(*state, "editColor");
    EXPECT_EQ(m_function.GetColorPoints()[1].second, glm::vec3(1, 0, 0)) << "the picker starts on red";
    // An index that is not a number leaves the edit index alone.
    Send(*state, "openEditColorMenu", "one");
    Send(*state, "removeColor");
    EXPECT_EQ(m_function.GetColorPoints().size(), 1u);
    m_machine.Update(0.0f); // the retired anchors go
}

TEST_F(TransferFunctionMenuStateTest, PickedColourComesFromViewZerosTargetAndIsAddedInLinearLight)
{
    FBO target;
    ASSERT_EQ(target.Init(64, 32, false, false, true, false), 0);
    target.Bind();
    glClearColor(0.5f, 0.25f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    target.Unbind();
    m_host.frameBuffer = &target;
    m_host.surfaceSize = {64, 32};

    TransferFunctionMenuState* state = Open();
    Send(*state, "openColorMenu");
    const GUIElement* picker = state->GetDocument()->FindChild("ColorPicker");
    Action drag;
    drag.action = "dragColor";
    drag.value1 = picker->GetCentre().x + 10.0f; // clamped into the picker
    drag.value2 = picker->GetCentre().y;
    drag.pointerIndex = 1;
    state->EventReceiver_OnEvent(drag);
    EXPECT_EQ(m_host.hiddenCursors, std::vector<int>{1});
    const glm::vec3 picked = state->GetPickedColor();
    EXPECT_NEAR(picked.r, 0.5f, 0.01f);
    EXPECT_NEAR(picked.g, 0.25f, 0.01f);
    EXPECT_NEAR(picked.b, 1.0f, 0.01f);

    Send(*state, "addColor");
    ASSERT_EQ(m_function.GetColorPoints().size(), 1u);
    const TransferFunction::ColorPoint added = m_function.GetColorPoints()[0];
    EXPECT_FLOAT_EQ(added.first, 1.0f);
    EXPECT_NEAR(added.second.r, std::pow(picked.r, 2.2f), 1e-5f);
    EXPECT_NEAR(added.second.g, std::pow(picked.g, 2.2f), 1e-5f);
    EXPECT_EQ(state->GetAnchorCount(), 1);
    EXPECT_EQ(AnchorArgument(*state, "0"), "0");
}

TEST_F(TransferFunctionMenuStateTest, UserPresetsAreSeededOnceFromTheDefaults)
{
    Open();
    m_machine.ClearStates();
    ASSERT_TRUE(fs::is_regular_file(UserFile()));
    Json::Value defaults;
    ASSERT_TRUE(TransferFunctionPresets::ReadDefaults(defaults));
    EXPECT_GE(defaults.size(), 3u);
    EXPECT_EQ(ReadText(UserFile()), ReadText(fs::path(ZV_ASSETS_DIR) / TransferFunctionPresets::kDefaultsFile));

    WriteText(UserFile(), PresetsText(1));
    TransferFunctionMenuState* state = Open();
    EXPECT_EQ(state->GetPresets().getMemberNames(), std::vector<std::string>{"p0"});

    // A file that does not parse is left as it is; the menu lists the shipped presets.
    m_machine.ClearStates();
    WriteText(UserFile(), "{ not json");
    state = Open();
    EXPECT_EQ(ReadText(UserFile()), "{ not json");
    EXPECT_EQ(state->GetPresets().size(), defaults.size());
}

TEST_F(TransferFunctionMenuStateTest, PresetPagesHoldSixNames)
{
    const struct
    {
        int presets;
        int lastPage;
        size_t onLastPage;
    } cases[] = {{6, 0, 6}, {7, 1, 1}, {13, 2, 1}};
    for (const auto& c : cases)
    {
        m_machine.ClearStates();
        WriteText(UserFile(), PresetsText(c.presets));
        TransferFunctionMenuState* state = Open();
        Send(*state, "previousPresetPage");
        EXPECT_EQ(state->GetPresetPage(), 0);
        for (int i = 0; i < 4; ++i)
            Send(*state, "nextPresetPage");
        EXPECT_EQ(state->GetPresetPage(), c.lastPage) << c.presets << " presets";
        EXPECT_EQ(state->GetDocument()->FindChild("PresetWindow")->GetChildCount(), c.onLastPage);
    }
}

TEST_F(TransferFunctionMenuStateTest, ApplyingSavingAndClearingPresets)
{
    WriteText(UserFile(), PresetsText(2));
    m_function.SetPoints({{0.3f, {0, 1, 0}}}, {{0.1f, 0.9f}});
    TransferFunctionMenuState* state = Open();
    Send(*state, "applyPreset", "p1");
    EXPECT_EQ(state->GetPresetName(), "p1");
    EXPECT_EQ(m_function.GetColorPoints(), (std::vector<TransferFunction::ColorPoint>{{0.0f, {1, 0, 0}}}));
    EXPECT_EQ(m_function.GetAlphaPoints(), (std::vector<TransferFunction::AlphaPoint>{{0.5f, 0.25f}}));
    EXPECT_EQ(state->GetAnchorCount(), 1);

    // A name the defaults do not have leaves the user's function as it is.
    m_function.SetPoints({{0.3f, {0, 1, 0}}}, {{0.1f, 0.9f}});
    Send(*state, "applyDefaultPreset");
    EXPECT_EQ(m_function.GetAlphaPoints(), (std::vector<TransferFunction::AlphaPoint>{{0.1f, 0.9f}}));

    m_function.SetPoints({{0.25f, {0.5f, 0.25f, 1.0f}}}, {{0.5f, 0.75f}});
    Send(*state, "savePreset");
    const std::string saved = ReadText(UserFile());
    // Tab-indented, members in key order: "color" before "step", "step" before "value".
    const std::string expected = "{\n"
                                 "\t\"p0\" : \n\t{\n"
                                 "\t\t\"colors\" : \n\t\t[\n\t\t\t{\n"
                                 "\t\t\t\t\"color\" : [ 1, 0, 0 ],\n\t\t\t\t\"step\" : 0\n"
                                 "\t\t\t}\n\t\t],\n"
                                 "\t\t\"opacity\" : \n\t\t[\n\t\t\t{\n"
                                 "\t\t\t\t\"step\" : 0.5,\n\t\t\t\t\"value\" : 0.25\n"
                                 "\t\t\t}\n\t\t]\n\t},\n"
                                 "\t\"p1\" : \n\t{\n"
                                 "\t\t\"colors\" : \n\t\t[\n\t\t\t{\n"
                                 "\t\t\t\t\"color\" : [ 0.5, 0.25, 1.0 ],\n\t\t\t\t\"step\" : 0.25\n"
                                 "\t\t\t}\n\t\t],\n"
                                 "\t\t\"opacity\" : \n\t\t[\n\t\t\t{\n"
                                 "\t\t\t\t\"step\" : 0.5,\n\t\t\t\t\"value\" : 0.75\n"
                                 "\t\t\t}\n\t\t]\n\t}\n"
                                 "}\n";
    EXPECT_EQ(saved, expected);
    EXPECT_TRUE(fs::is_regular_file(UserFile().string() + ".bak"));

    Send(*state, "clearPreset");
    EXPECT_TRUE(state->GetPresetName().empty());
    EXPECT_TRUE(m_function.GetColorPoints().empty());
    EXPECT_TRUE(m_function.GetAlphaPoints().empty());
    EXPECT_EQ(state->GetAnchorCount(), 0);
}

TEST_F(TransferFunctionMenuStateTest, EditsAreSharedWhileConnectedOrRecordedIntoANarration)
{
    const struct
    {
        int client;
        int narration;
        bool held;
        bool shared;
    } cases[] = {
        {2, 0, false, true},  // a finished edit in a session
        {2, 0, true, false},  // a drag in progress
        {2, 2, false, false}, // a playing narration owns the function
        {2, 3, false, false}, // and so does a paused one
        {0, 1, true, true},   // a recording narration takes every change
        {3, 0, false, false}, // active but not connected
        {0, 0, false, false},
    };
    m_function.SetPoints({}, {{0.5f, 0.5f}});
    TransferFunctionMenuState* state = Open();
    for (const auto& c : cases)
    {
        m_host.clientState = c.client;
        m_host.playerState = c.narration;
        m_host.sentAlphaPoints.clear();
        m_host.sentColorPoints.clear();
        Send(*state, "dragHistogram", "", OnHistogram(*state, 0.5f, 0.5f), c.held);
        EXPECT_EQ(m_host.sentAlphaPoints.size(), c.shared ? 1u : 0u)
            << "client " << c.client << " narration " << c.narration << " held " << c.held;
        EXPECT_EQ(m_host.sentColorPoints.size(), m_host.sentAlphaPoints.size());
        Send(*state, "dragHistogram", "", OnHistogram(*state, 0.5f, 0.5f), false); // ends the drag
    }
}

TEST_F(TransferFunctionMenuStateTest, ColourTableAscendsAndIsWhiteWithoutColourPoints)
{
    m_function.SetPoints({}, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    TransferFunctionMenuState* state = Open();
    const auto& table = state->GetColorTable();
    EXPECT_EQ(glm::vec3(table[0]), glm::vec3(1.0f));
    EXPECT_EQ(glm::vec3(table[200]), glm::vec3(1.0f));
    EXPECT_LT(table[10].a, table[200].a) << "opacity grows along the table";

    m_function.SetPoints({{0.0f, {1, 0, 0}}, {1.0f, {0, 0, 1}}}, {{0.0f, 1.0f}, {1.0f, 1.0f}});
    Send(*state, "colorSliderChange", "0", glm::vec2(0.0f), false); // refreshes the table
    EXPECT_GT(table[0].r, 0.9f);
    EXPECT_LT(table[0].b, 0.1f);
    EXPECT_GT(table[254].b, 0.9f);
    EXPECT_EQ(table[255], table[254]);
}

TEST_F(TransferFunctionMenuStateTest, ColourBarDragsMoveThePointAndShareEveryStep)
{
    m_host.clientState = 2;
    m_function.SetPoints({{0.0f, {1, 0, 0}}, {1.0f, {0, 0, 1}}}, {});
    TransferFunctionMenuState* state = Open();
    m_host.sentColorPoints.clear();
    Send(*state, "colorSliderChange", "1", glm::vec2(0.6f, 0.0f), true);
    EXPECT_FLOAT_EQ(m_function.GetColorPoints()[1].first, 0.6f);
    EXPECT_FALSE(state->GetDocument()->FindChild("PresetOptions")->IsVisible() &&
                 state->GetDocument()->FindChild("AddColorButton")->IsVisible());
    EXPECT_EQ(m_host.visibleViews.count(4), 0u);
    Send(*state, "colorSliderChange", "1", glm::vec2(0.7f, 0.0f), false);
    EXPECT_FLOAT_EQ(m_function.GetColorPoints()[1].first, 0.7f);
    EXPECT_EQ(m_host.sentColorPoints.size(), 2u);
    EXPECT_EQ(m_host.visibleViews.count(4), 1u);
    // An argument that is not a number changes nothing.
    Send(*state, "colorSliderChange", "1x", glm::vec2(0.1f, 0.0f), false);
    EXPECT_FLOAT_EQ(m_function.GetColorPoints()[1].first, 0.7f);
}

// No bins, or the all-zero bins that a volume's analysis holds before its first
// histogram: the menu asks for one and shows it when it arrives.
TEST_F(TransferFunctionMenuStateTest, AMissingHistogramIsAskedForAndShownWhenItArrives)
{
    for (const size_t bins : {size_t(0), size_t(256)})
    {
        SCOPED_TRACE(bins);
        m_machine.ClearStates();
        m_project.histogramRequests = 0;
        m_project.histogram.assign(bins, glm::vec4(0.0f));
        m_host.clientState = 2;
        TransferFunctionMenuState* state = Open();
        EXPECT_EQ(m_project.histogramRequests, 1);
        m_host.sentAlphaPoints.clear();
        state->Update(0.016f);
        EXPECT_TRUE(m_host.sentAlphaPoints.empty());
        m_project.histogram.assign(256, glm::vec4(0.5f));
        state->Update(0.016f);
        EXPECT_EQ(m_host.sentAlphaPoints.size(), 1u);
        state->Update(0.016f);
        EXPECT_EQ(m_host.sentAlphaPoints.size(), 1u);
        EXPECT_EQ(m_project.histogramRequests, 1);
    }

    // Without a project the menu shows nothing.
    m_machine.ClearStates();
    m_host.volumeProject = nullptr;
    EXPECT_EQ(Open()->GetDocument(), nullptr);
}

TEST(TransferFunctionPresetsTest, NumbersAreReadFromTheirTextAndBadPointsAreSkipped)
{
    const struct
    {
        const char* opacity;
        std::vector<TransferFunction::AlphaPoint> expected;
    } cases[] = {
        {R"([{"step":0.5,"value":0.25}])", {{0.5f, 0.25f}}},
        {R"([{"step":"0.5","value":" 0.25"}])", {{0.5f, 0.25f}}},
        {R"([{"step":"1e3","value":"2"}])", {{1000.0f, 2.0f}}},
        {R"([{"step":"half","value":0.25},{"step":0.1,"value":0.2}])", {{0.1f, 0.2f}}},
        {R"([{"step":"1e99","value":0.25}])", {}},
        {R"([{"step":1e300,"value":0.25}])", {}},
        {R"([{"step":"0.5x","value":0.25}])", {}},
        {R"([{"step":true,"value":0.25},{"value":0.3},7])", {}},
    };
    for (const auto& c : cases)
    {
        Json::Value presets;
        ASSERT_TRUE(TransferFunctionPresets::Parse(std::string(R"({"a":{"colors":[],"opacity":)") + c.opacity + "}}",
                                                   presets))
            << c.opacity;
        std::vector<TransferFunction::ColorPoint> colors;
        std::vector<TransferFunction::AlphaPoint> alphas;
        EXPECT_TRUE(TransferFunctionPresets::ReadPoints(presets, "a", colors, alphas));
        EXPECT_EQ(alphas, c.expected) << c.opacity;
    }
    Json::Value presets;
    ASSERT_TRUE(TransferFunctionPresets::Parse(R"({"a":{"colors":[{"step":0,"color":[1,"0.5"]},
        {"step":"0.2","color":["1","0.5",0]}]}})", presets));
    std::vector<TransferFunction::ColorPoint> colors;
    std::vector<TransferFunction::AlphaPoint> alphas;
    EXPECT_TRUE(TransferFunctionPresets::ReadPoints(presets, "a", colors, alphas));
    EXPECT_EQ(colors, (std::vector<TransferFunction::ColorPoint>{{0.2f, {1.0f, 0.5f, 0.0f}}}));
    EXPECT_FALSE(TransferFunctionPresets::ReadPoints(presets, "missing", colors, alphas));
    EXPECT_FALSE(TransferFunctionPresets::Parse("[1, 2]", presets));
}

TEST(TransferFunctionPresetsTest, FailedSaveKeepsTheOldFile)
{
    ZvTest::TempDir dir;
    const fs::path path = dir.Path() / "presets.json";
    WriteText(path, "old");
    fs::create_directories(path.string() + ".tmp"); // the new text has nowhere to go
    Json::Value presets(Json::objectValue);
    presets["a"] = TransferFunctionPresets::MakePreset({}, {{0.5f, 0.5f}});
    EXPECT_FALSE(TransferFunctionPresets::SaveTo(presets, path));
    EXPECT_EQ(ReadText(path), "old");

    fs::remove(path.string() + ".tmp");
    EXPECT_TRUE(TransferFunctionPresets::SaveTo(presets, path));
    EXPECT_EQ(ReadText(path.string() + ".bak"), "old");
    Json::Value reread;
    ASSERT_TRUE(TransferFunctionPresets::Parse(ReadText(path), reread));
    EXPECT_EQ(reread, presets);
}
} // namespace
