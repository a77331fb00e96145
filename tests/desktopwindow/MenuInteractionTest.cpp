#include "desktopwindow/DesktopWindow.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "foundation/voxels/renderschemes/TransferFunction.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "foundation/swcmanager/SWCManager.h"
#include "inworld/HUD.h"
#include "toolchain/Toolchain.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/profilerwindow/ProfilerWindow.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUISlider.h"
#include "vrselector/VRSelector.h"

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using ZvTest::PixelRect;

constexpr int kMenu = MenuStateMachine::kMenuView;

bool IsGreen(const glm::ivec4& c)
{
    return c.g > 80 && c.g > c.r + 40 && c.g > c.b + 40;
}

// The menus as a person reaches them: the Control key and clicks on what the menu
// view shows, found through the display's cursor.
class MenuInteraction : public ZvTest::DesktopWindowTest
{
protected:
    MenuStateMachine* Menus() { return GetCore()->GetMenuStateMachine(); }

    GUIElement* OpenVolumeActionMenu()
    {
        Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(3);
        return Menus()->IsVolumeActionMenuOnTop() ? Menus()->GetTopState()->GetDocument() : nullptr;
    }

    GUIElement* TopDocument() { return Menus()->GetTopState()->GetDocument(); }

    // Drags from the middle of one element of a view to the middle of another point.
    void DragIn(int view, glm::vec2 from, glm::vec2 to, int steps = 12)
    {
        const glm::vec2 a = WindowPointOf(view, from);
        const glm::vec2 b = WindowPointOf(view, to);
        Drag(a, b, steps);
    }

    // The emission model, which shows the tiny project's voxels bright in the middle.
    void ShowEmission()
    {
        auto* project = BaseProject::ToVoxelProject(GetCore()->GetProject());
        ASSERT_NE(project, nullptr);
        RenderSchemes* schemes = project->GetRenderSchemes();
        schemes->ActivateRender(0, true);
        RenderSchemes::Render& render = schemes->GetCurrentRender();
        render.EnableOption("MAXPROJECTION", false, true);
        render.EnableOption("EMISSION", true, true);
        schemes->ApplyCurrentRender();
        Frames(3);
    }

    static constexpr glm::ivec2 kMiddleCorner{kWidth * 2 / 5, kHeight * 2 / 5};
    static constexpr glm::ivec2 kMiddleSize{kWidth / 5, kHeight / 5};
};

// The end of channel 1's wire, dragged onto the green row and let go there, gives the
// channel that colour: the volume turns green.
TEST_F(MenuInteraction, AWireDraggedOntoGreenTurnsTheVolumeGreen)
{
    ASSERT_NO_FATAL_FAILURE(ShowEmission());
    const ZvTest::Picture before = Window();
    ZvTest::SavePicture(before, "colour-before");
    ASSERT_EQ(before.Count(kMiddleCorner, kMiddleSize, IsGreen), 0) << "the volume is not green yet";

    GUIElement* menu = OpenVolumeActionMenu();
    ASSERT_NE(menu, nullptr);
    ClickOn(kMenu, *menu->FindChild("ColorSwitchButton"));
    ASSERT_TRUE(Menus()->IsTopStateOfType(4)) << "the colour switch is open";
    GUIElement* document = TopDocument();
    ASSERT_NE(document, nullptr);
    GUIElement* end = document->FindChild("Channel#1EndPoint");
    GUIElement* green = document->FindChild("ColorRow3");
    ASSERT_TRUE(end && green);
    DragIn(kMenu, end->GetCentre(), green->GetCentre());
    Frames(2);
    ZvTest::SavePicture(View(kMenu), "colour-menu");

    auto* project = BaseProject::ToVoxelProject(GetCore()->GetProject());
    EXPECT_EQ(static_cast<int>(project->GetColorIdForChannel(0)), 3) << "channel 1 is green";
    EXPECT_NEAR(end->GetCentre().y, green->GetCentre().y, green->GetHalfSize().y) << "the end rests on the green row";

    Tap(GLFW_KEY_LEFT_CONTROL);
    Frames(3);
    const ZvTest::Picture after = Window();
    ZvTest::SavePicture(after, "colour-after");
    EXPECT_GT(after.Count(kMiddleCorner, kMiddleSize, IsGreen), kMiddleSize.x * kMiddleSize.y / 2)
        << "the volume is green";
}

// With "Transfer function" checked the histogram of the project is drawn within a
// second, and a click on it adds an opacity point.
TEST_F(MenuInteraction, TheTransferFunctionHistogramShowsAndAClickAddsAPoint)
{
    GUIElement* menu = OpenVolumeActionMenu();
    ASSERT_NE(menu, nullptr);
    GUIElement* colourMap = menu->FindChild("COLORMAP");
    if (GUIElement* panel = menu->FindChild("LUTPanel"); panel && !panel->IsVisible() && colourMap)
        ClickOn(kMenu, *colourMap);
    GUIElement* box = menu->FindChild("TFCheckBox");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(menu->FindChild("LUTPanel")->IsVisible()) << "the colour map's panel shows";
    ClickOn(kMenu, *box);
    ASSERT_TRUE(Menus()->IsTopStateOfType(5)) << "the transfer-function menu is open";

    auto* project = BaseProject::ToVoxelProject(GetCore()->GetProject());
    TransferFunction* transfer = project->GetRenderSchemes()->GetTransferFunction();
    GUIElement* histogram = TopDocument()->FindChild("TransferFunctionHistogram");
    ASSERT_NE(histogram, nullptr);

    // The histogram's bars: light grey pixels in the lower half of the element (the
    // opacity curve is blue, the background nearly black).
    const auto bars = [&](const ZvTest::Picture& view) {
        const PixelRect r = OnSurface(*histogram, GetCore()->GetVirtualDisplay()->GetSurface(kMenu));
        return view.Count({r.corner.x, r.corner.y + r.size.y / 2}, {r.size.x, r.size.y / 2},
                          [](const glm::ivec4& c) {
                              return c.r > 100 && std::abs(c.r - c.g) < 30 && std::abs(c.g - c.b) < 30;
                          });
    };
    const auto start = std::chrono::steady_clock::now();
    int shown = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1) && shown < 50)
    {
        Frames(1);
        shown = bars(View(kMenu));
    }
    ZvTest::SavePicture(View(kMenu), "transfer-function");
    EXPECT_GE(shown, 50) << "the histogram is drawn within a second";

    const size_t points = transfer->GetAlphaPoints().size();
    ClickOn(kMenu, *histogram);
    EXPECT_EQ(transfer->GetAlphaPoints().size(), points + 1) << "a click adds an opacity point";
    ZvTest::SavePicture(View(kMenu), "transfer-function-point");
}

// The left tool list and both tool menus stand whole inside the window, in a window
// and in full screen, and the tool list stands in front of the left tool menu.
TEST_F(MenuInteraction, TheToolListAndTheToolMenusStandInsideTheWindow)
{
    VRSelector* selector = GetCore()->GetVRSelector();
    VirtualDisplay* display = GetCore()->GetVirtualDisplay();
    for (const bool fullScreen : {false, true})
    {
        SCOPED_TRACE(fullScreen ? "full screen" : "window");
        if (fullScreen)
        {
            selector->SetFullscreen(true);
            Frames(5);
        }
        ASSERT_NE(OpenVolumeActionMenu(), nullptr);
        // The left tool bar's first tool opens the left tool menu, its "..." the tool list.
        GUIElement* leftBar = Menus()->GetViewPanel(MenuStateMachine::kToolbarLeftView);
        ASSERT_NE(leftBar, nullptr);
        if (!display->IsViewVisible(MenuStateMachine::kToolmenuLeftView))
            ClickOnSide(MenuStateMachine::kToolbarLeftView, *leftBar->FindChild("Tool1Button"));
        Frames(10);
        ASSERT_TRUE(display->IsViewVisible(MenuStateMachine::kToolmenuLeftView));
        ClickOnSide(MenuStateMachine::kToolbarLeftView, *leftBar->FindChild("ToolListDropdownButton1"));
        ASSERT_TRUE(display->IsViewVisible(MenuStateMachine::kToolListView)) << "the tool list opens";
        EXPECT_FALSE(display->GetIsToolListPrimary()) << "for the left hand";
        ZvTest::SavePicture(Window(), fullScreen ? "tool-list-full-screen" : "tool-list-window");
        if (!fullScreen)
        {
            // Each tile's name stands out from its tile: many of the pixels of the
            // label's rectangle are far from the colour most of them have.
            GUIElement* list = Menus()->GetViewPanel(MenuStateMachine::kToolListView);
            ASSERT_NE(list, nullptr);
            GUIElement* tiles = list->FindChild("ToolList");
            ASSERT_NE(tiles, nullptr);
            const GUILayoutContext surface = display->GetSurface(MenuStateMachine::kToolListView);
            const ZvTest::Picture view = View(MenuStateMachine::kToolListView);
            ZvTest::SavePicture(view, "tool-list-tiles");
            int labels = 0;
            int readable = 0;
            for (size_t i = 0; i < tiles->GetChildCount(); ++i)
            {
                const GUIElement* label = tiles->GetChild(i)->FindChild("ToolButtomLabel");
                const auto* text = dynamic_cast<const GUILabel*>(label);
                if (!text || text->GetText().empty())
                    continue;
                ++labels;
                const PixelRect r = OnSurface(*label, surface);
                std::map<int, int> greys;
                view.Count(r.corner, r.size, [&greys](const glm::ivec4& c) { return ++greys[c.g / 8] > 0; });
                const int tile = std::max_element(greys.begin(), greys.end(), [](auto& a, auto& b) {
                                     return a.second < b.second;
                                 })->first * 8;
                const int apart = view.Count(r.corner, r.size, [tile](const glm::ivec4& c) { return std::abs(c.g - tile) > 40; });
                readable += apart > 10 ? 1 : 0;
            }
            EXPECT_GT(labels, 10);
            EXPECT_EQ(readable, labels) << "the names read on their tiles";
        }

        const TQ::Camera* camera = GetCore()->GetCamera();
        const glm::mat4 toView = camera->GetView() * display->GetAnchor();
        const glm::mat4 toClip = camera->GetProjection() * toView;
        const struct
        {
            const char* name;
            int view;
            int slot;
        } views[] = {
            {"tool list", MenuStateMachine::kToolListView, VirtualDisplay::kToolListSlot},
            {"left tool menu", MenuStateMachine::kToolmenuLeftView, MenuStateMachine::kToolmenuLeftView},
            {"right tool menu", MenuStateMachine::kToolmenuRightView, MenuStateMachine::kToolmenuRightView},
        };
        for (const auto& v : views)
        {
            SCOPED_TRACE(v.name);
            const glm::vec2 half = display->GetViewHalfSize(v.view);
            const glm::mat4 placement = display->GetViewPlacement(v.slot);
            for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)})
            {
                const glm::vec4 clip = toClip * placement * glm::vec4(corner * half, 0.0f, 1.0f);
                ASSERT_GT(clip.w, 0.0f);
                EXPECT_LE(std::abs(clip.x / clip.w), 1.0f) << corner.x << ", " << corner.y;
                EXPECT_LE(std::abs(clip.y / clip.w), 1.0f) << corner.x << ", " << corner.y;
            }
        }
        // In front of the tool menu it covers: on the side of the menu's face, where
        // the eye is.
        const glm::mat4 menu = display->GetViewPlacement(MenuStateMachine::kToolmenuLeftView);
        const glm::vec4 list = glm::inverse(menu) * display->GetViewPlacement(VirtualDisplay::kToolListSlot) *
                               glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        const glm::vec4 eye = glm::inverse(toView * menu) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_GT(list.z, 0.0f);
        EXPECT_GT(eye.z, 0.0f);

        Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(2);
    }
    selector->SetFullscreen(false);
    glfwSetWindowSize(m_window, kWidth, kHeight);
    Frames(5);
}

// A dragged knob keeps the value it was dragged to on release, in the project too:
// Opacity's (a slider) and the lower of Threshold's two (a double slider, which
// drags its knobs its own way). While Opacity is dragged the volume stays drawn and
// follows the value.
TEST_F(MenuInteraction, ADraggedKnobKeepsItsValueAndTheVolumeFollows)
{
    ASSERT_NO_FATAL_FAILURE(ShowEmission());
    auto* project = BaseProject::ToVoxelProject(GetCore()->GetProject());
    ASSERT_NE(project, nullptr);
    // The volume's middle in the window, to the side of the menu display.
    const auto volume = [&](const ZvTest::Picture& window) {
        return window.Count(kMiddleCorner, kMiddleSize, [](const glm::ivec4& c) { return c.r > 60; });
    };
    for (const char* name : {"Opacity", "Threshold"})
    {
        SCOPED_TRACE(name);
        const bool opacity = std::string(name) == "Opacity";
        GUIElement* menu = OpenVolumeActionMenu();
        ASSERT_NE(menu, nullptr);
        GUIElement* element = menu->FindChild(name);
        auto* slider = dynamic_cast<GUISlider*>(element);
        auto* pair = dynamic_cast<GUIDoubleSlider*>(element);
        ASSERT_TRUE(slider || pair);
        GUIElement* knob = element->GetChild(0);
        ASSERT_NE(knob, nullptr);
        const auto value = [&] { return slider ? slider->GetValue() : pair->GetValueA(); };
        // The value the project holds: Opacity's, or whichever of Threshold's pair is
        // nearest to the value given.
        RenderSchemes::Render& render = project->GetRenderSchemes()->GetCurrentRender();
        const auto stored = [&](float near) {
            float held = -1.0f;
            for (const auto& parameter : render.GetFloatVect())
                if (parameter.name == name)
                    held = parameter.value;
            for (const auto& parameter : render.GetVect2())
                if (parameter.name == name)
                    held = std::abs(parameter.value.x - near) < std::abs(parameter.value.y - near) ? parameter.value.x
                                                                                                  : parameter.value.y;
            return held;
        };
        const float before = value();
        // A quarter of the track to the right, or to the left from the right half.
        const float track = 2.0f * element->GetHalfSize().x - 2.0f * knob->GetHalfSize().x;
        const float at = (knob->GetCentre().x - (element->GetCentre().x - 0.5f * track)) / track;
        const float step = at > 0.5f ? -0.25f * track : 0.25f * track;

        int shownBefore = 0;
        if (opacity)
        {
            Menus()->SetMenusOpen(false);
            Frames(2);
            shownBefore = volume(Window());
            Menus()->SetMenusOpen(true);
            Frames(2);
        }
        const glm::vec2 from = WindowPointOf(kMenu, knob->GetCentre());
        const glm::vec2 to = WindowPointOf(kMenu, knob->GetCentre() + glm::vec2(step, 0.0f));
        MoveTo(from);
        Frames(1);
        Press();
        Frames(1);
        for (int i = 1; i <= 10; ++i)
        {
            MoveTo(from + (to - from) * (float(i) / 10.0f));
            Frames(1);
        }
        const float dragged = value();
        const float moved = std::abs(dragged - before);
        EXPECT_GT(moved, 0.0f) << "the knob followed the pointer";
        if (slider)
        {
            const float range = slider->GetMax() - slider->GetMin();
            EXPECT_NEAR(dragged, before + step / track * range, 0.05f * range) << "the knob followed the pointer";
        }
        const ZvTest::Picture during = Window();
        ZvTest::SavePicture(during, std::string("drag-") + name);
        Release();
        Frames(3);
        EXPECT_NEAR(value(), dragged, 0.04f * moved) << "the release keeps the dragged value";
        EXPECT_NEAR(stored(dragged), dragged, 0.04f * moved) << "the project holds the dragged value";

        // During the drag the menu gives way to the volume behind it, drawn with the new value.
        if (opacity)
        {
            EXPECT_GT(volume(during), 0) << "the volume stays drawn during the drag";
            EXPECT_NE(volume(during), shownBefore) << "and follows the value";
        }
        Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(2);
    }
}

// A training topic whose presentation is not installed says so in the window.
TEST_F(MenuInteraction, AMissingTrainingSaysSoInTheWindow)
{
    GUIElement* menu = OpenVolumeActionMenu();
    ASSERT_NE(menu, nullptr);
    ClickOn(kMenu, *menu->FindChild("HelpButton"));
    ASSERT_TRUE(Menus()->IsTopStateOfType(6)) << "the help menu is open";
    GUIElement* topic = TopDocument()->FindChild("Introduction");
    ASSERT_NE(topic, nullptr);
    Frames(3);
    // The message stands for seconds of the frames' own clock: it is read at once.
    Click(WindowPointOf(kMenu, topic->GetCentre()));
    VirtualDisplay* display = GetCore()->GetVirtualDisplay();
    ASSERT_TRUE(display->IsViewVisible(MenuStateMachine::kPromptView)) << "a message shows";
    GUIElement* prompt = Menus()->GetViewPanel(MenuStateMachine::kPromptView);
    auto* title = dynamic_cast<GUILabel*>(prompt ? prompt->FindChild("promptTitle") : nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_NE(title->GetText().find("Introduction"), std::string::npos) << title->GetText();
    EXPECT_NE(title->GetText().find("not installed"), std::string::npos) << title->GetText();
    const ZvTest::Picture view = View(MenuStateMachine::kPromptView);
    ZvTest::SavePicture(view, "training-message");
    EXPECT_GT(view.Count({0, 0}, {view.width, view.height}, ZvTest::IsWhite), 100) << "its text is drawn";
}
} // namespace

namespace
{
bool IsLit(const glm::ivec4& c)
{
    return c.r + c.g + c.b > 150;
}

// An element of a document by a path of names: "Tile/ButtonLabel" is the element
// "ButtonLabel" inside the first element named "Tile".
GUIElement* FindPath(GUIElement* document, const std::string& path)
{
    GUIElement* element = document;
    size_t begin = 0;
    while (element && begin <= path.size())
    {
        const size_t end = std::min(path.find('/', begin), path.size());
        element = element->FindChild(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return element;
}

// The horizontal extent of the lit pixels of a rectangle, in pixels; 0 when none.
int LitWidth(const ZvTest::Picture& view, const PixelRect& r)
{
    int left = view.width;
    int right = -1;
    for (int y = std::max(r.corner.y, 0); y < std::min(r.corner.y + r.size.y, view.height); ++y)
        for (int x = std::max(r.corner.x, 0); x < std::min(r.corner.x + r.size.x, view.width); ++x)
            if (IsLit(view.At(x, y)))
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

// The rows of lit pixels in a rectangle: the height its text takes.
int LitHeight(const ZvTest::Picture& view, const PixelRect& r)
{
    int rows = 0;
    for (int y = std::max(r.corner.y, 0); y < std::min(r.corner.y + r.size.y, view.height); ++y)
        rows += view.Count({r.corner.x, y}, {r.size.x, 1}, IsLit) > 0 ? 1 : 0;
    return rows;
}

// The smaller things a user saw wrong, each where the window shows it: the settings
// pages' step buttons draw their "‹", the alphabet bar's two columns of letters stand
// apart, the tool icons sit on their tiles, a project's name under its grid tile and
// in the slot of two-project selection is its whole name, no click logs an unknown
// event (the navigation bar's "Export" asks for nothing), and the words of the menus
// read in the window at its size (a row's own look at the window's pixels).
TEST_F(MenuInteraction, SmallThingsShowInTheWindow)
{
    // The window's pixels of a rectangle of a view (GUI units: centre and half size).
    // The left tool menu stands in the window's left fifth, the others over its middle.
    const auto inWindow = [this](int view, glm::vec2 centre, glm::vec2 half) {
        const glm::vec2 start = view == MenuStateMachine::kToolmenuLeftView ? glm::vec2(kWidth * 0.15f, kHeight * 0.5f)
                                                                            : glm::vec2(kWidth * 0.5f, kHeight * 0.5f);
        const glm::vec2 a = WindowPointOf(view, centre + glm::vec2(-half.x, half.y), start);
        const glm::vec2 b = WindowPointOf(view, centre + glm::vec2(half.x, -half.y), start);
        const glm::ivec2 corner(glm::min(a, b));
        return PixelRect{corner, glm::ivec2(glm::max(a, b)) - corner};
    };
    const auto elementInWindow = [&](int view, const GUIElement& element) {
        return inWindow(view, element.GetCentre(), element.GetHalfSize());
    };
    const auto element = [this](const char* name) {
        GUIElement* found = FindPath(TopDocument(), name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };

    // A project whose name is longer than a grid tile's name once was.
    const std::string longName = "ZovistaSample";
    const auto project = ZvTest::WriteTinyProject(Folder(), longName);
    ASSERT_TRUE(GetCore()->GetVolumeLibrary()->ImportProject(project));

    const struct
    {
        const char* what;
        const char* navigation;        // the navigation bar's button that opens the menu
        std::vector<const char*> clicks; // elements of that menu to press first, in order
        const char* first;             // the element whose text is checked (a path), or none
        const char* second;            // an element that must not overlap the first, or none
        bool icons = false;            // each child of the first shows its "icon" on its own rectangle
        const char* point = nullptr;   // an element the pointer rests on (a grid tile shows its name then)
        std::string text;              // the first's whole text, or none
        std::vector<const char*> undo; // presses that leave the menu's settings as found
        std::function<void()> look = {}; // reads the window for what the row shows
    } cases[] = {
        {"the step button's glyph", "SettingsButton", {"button_octreeTab"}, "skybox_prev_buttonLabel", nullptr, false,
         nullptr, {}, {}},
        {"letters of the alphabet bar", "ProjectsButton", {}, "A", "B", false, nullptr, {}, {}},
        {"tool icons on their tiles", "ToolsButton", {}, "ToolList", nullptr, true, nullptr, {}, {}},
        {"a grid tile's whole name", "ProjectsButton", {"ButtonIconCheckBox"}, "ZovistaSample/ButtonLabel", nullptr,
         false, "ZovistaSample", longName, {"ButtonIconCheckBox"}},
        {"the project's name in its slot", "ProjectsButton", {"ButtonSelectMultiple", "ZovistaSample"},
         "FirstProjectLabel", nullptr, false, nullptr, longName, {"ButtonSelectMultiple"}},
        {"the navigation bar's Export", "Export", {}, nullptr, nullptr, false, nullptr, {}, {}},
        // The volume-action menu's words stand as tall in the window as a reader needs
        // (they once took about 5 pixels): a mask's check box label and a button's.
        {"the volume-action menu's labels", nullptr, {}, nullptr, nullptr, false, nullptr, {}, {},
         [&] {
             GUIElement* label = element("MaskOctreePreviewLabel");
             ASSERT_NE(label, nullptr);
             const PixelRect r = elementInWindow(kMenu, *label);
             const ZvTest::Picture window = Window();
             ZvTest::SavePicture(window, "small-window-labels");
             EXPECT_GE(LitHeight(window, r), 6) << "the mask's label is tall enough to read";
         }},
        // The volume-action menu's own buttons read in the window as well: their words
        // once took about 4 pixels, five buttons sharing one row of the column. The
        // middle of each label is read, away from the save button's dot; the pointer
        // rests elsewhere, so that no button is lit by it.
        {"the volume-action menu's buttons", nullptr, {}, nullptr, nullptr, false, nullptr, {}, {},
         [&] {
             std::vector<std::pair<const char*, PixelRect>> labels;
             for (const char* name : {"SaveLabel", "ColorSwitchLabel", "TabletLabel", "HelpLabel", "CloseProjectLabel"})
             {
                 GUIElement* label = element(name);
                 ASSERT_NE(label, nullptr);
                 const PixelRect r = elementInWindow(kMenu, *label);
                 labels.emplace_back(name, PixelRect{{r.corner.x + r.size.x / 5, r.corner.y}, {r.size.x * 3 / 5, r.size.y}});
             }
             MoveTo({2.0f, 2.0f});
             Frames(2);
             const ZvTest::Picture window = Window();
             ZvTest::SavePicture(window, "small-window-buttons");
             for (const auto& [name, r] : labels)
                 EXPECT_GE(LitHeight(window, r), 7) << name << " is tall enough to read";
         }},
        // Nothing of the room shows through a panel: between two rows of the mask list,
        // where the room's TV stands behind the menu with its lines of text, the panel
        // is one even colour.
        {"the room's TV behind the menu", nullptr, {}, nullptr, nullptr, false, nullptr, {}, {},
         [&] {
             GUIElement* label = element("MaskOctreePreviewLabel");
             GUIElement* above = element("MaskOctreePreviewCheckbox");
             GUIElement* below = element("ThresholdedMasksCheckbox");
             ASSERT_TRUE(label && above && below);
             const float top = above->GetCentre().y - above->GetHalfSize().y;
             const float bottom = below->GetCentre().y + below->GetHalfSize().y;
             const float inset = 0.15f * (top - bottom);
             const PixelRect r = inWindow(kMenu, {label->GetCentre().x, 0.5f * (top + bottom)},
                                          {label->GetHalfSize().x, 0.5f * (top - bottom) - inset});
             const ZvTest::Picture window = Window();
             ZvTest::SavePicture(window, "small-window-tv");
             std::vector<int> sums;
             window.Count(r.corner, r.size, [&sums](const glm::ivec4& c) { return sums.push_back(c.r + c.g + c.b), true; });
             ASSERT_FALSE(sums.empty());
             std::nth_element(sums.begin(), sums.begin() + sums.size() / 2, sums.end());
             const int ground = sums[sums.size() / 2];
             const int marks = window.Count(r.corner, r.size, [ground](const glm::ivec4& c) { return c.r + c.g + c.b > ground + 30; });
             EXPECT_LE(marks, r.size.x * r.size.y / 100) << "marks on the panel where the TV stands behind it";
         }},
        // The save prompt's words read in the window: "Press Yes to save ..." once ran
        // together at the size it was drawn.
        {"the save prompt's text", nullptr, {"SaveButton"}, nullptr, nullptr, false, nullptr, {}, {},
         [&] {
             constexpr int kPrompt = MenuStateMachine::kPromptView;
             ASSERT_TRUE(GetCore()->GetVirtualDisplay()->IsViewVisible(kPrompt)) << "the prompt shows";
             GUIElement* prompt = Menus()->GetViewPanel(kPrompt);
             ASSERT_NE(prompt, nullptr);
             auto* text = dynamic_cast<GUILabel*>(prompt->FindChild("promptLabel"));
             ASSERT_NE(text, nullptr);
             ASSERT_NE(text->GetText().find("<b>Yes</b>"), std::string::npos) << text->GetText();
             const PixelRect r = elementInWindow(kPrompt, *text);
             const ZvTest::Picture window = Window();
             ZvTest::SavePicture(window, "small-window-prompt");
             EXPECT_GE(LitHeight(window, r), 6) << "the prompt's text is tall enough to read";
             ClickOn(kPrompt, *prompt->FindChild("Option1Button"));
             EXPECT_FALSE(GetCore()->GetVirtualDisplay()->IsViewVisible(kPrompt)) << "\"No\" closes it";
         }},
        // The cut-plane menu's slab width names its unit in letters the font has: a
        // project without a unit once showed "1.00 ??".
        {"the slab width's unit", nullptr, {}, nullptr, nullptr, false, nullptr, {}, {},
         [&] {
             constexpr int kLeftMenu = MenuStateMachine::kToolmenuLeftView;
             Menus()->SelectTool(false, "CutplaneTool");
             Frames(3);
             GUIElement* menu = Menus()->GetViewPanel(kLeftMenu);
             auto* value = dynamic_cast<GUILabel*>(menu ? menu->FindChild("slab_width_value") : nullptr);
             ASSERT_NE(value, nullptr);
             const ZvTest::Picture view = View(kLeftMenu);
             ZvTest::SavePicture(view, "small-slab-width");
             EXPECT_EQ(value->GetText().find('?'), std::string::npos) << value->GetText();
             EXPECT_NE(value->GetText().find("units"), std::string::npos) << value->GetText();
             const PixelRect r = OnSurface(*value, GetCore()->GetVirtualDisplay()->GetSurface(kLeftMenu));
             EXPECT_GE(LitWidth(view, r), 4 * int(value->GetText().size())) << "the whole text is drawn";
             Menus()->SelectTool(false, "transformTool");
             Frames(2);
         }},
        // The device panel's choices of a headset, shown after "VR" is pressed, keep
        // their white words readable: the ground of each word keeps the contrast small
        // text needs (4.5 : 1) to white.
        {"the device panel's choices", nullptr, {}, nullptr, nullptr, false, nullptr, {}, {},
         [&] {
             // The panel takes the mouse while the menus are closed.
             Tap(GLFW_KEY_LEFT_CONTROL);
             Frames(2);
             VRSelector* selector = GetCore()->GetVRSelector();
             GUIElement* panel = selector->GetPanel();
             ASSERT_NE(panel, nullptr);
             const TQ::ScreenBufferSizes sizes = App().GetScreenViewportSize();
             GUILayoutContext screen{};
             screen.halfHeight = 1.0f;
             screen.aspect = float(sizes.framebufferWidth) / float(sizes.framebufferHeight);
             screen.widthPixels = sizes.framebufferWidth;
             screen.heightPixels = sizes.framebufferHeight;
             const auto press = [&](const char* name) {
                 const PixelRect r = OnSurface(*panel->FindChild(name), screen);
                 Click(glm::vec2(r.corner) + glm::vec2(r.size) * 0.5f);
                 Frames(2);
             };
             press("vr_enable");
             ASSERT_EQ(selector->GetCurrentState(), 1) << "the headsets to choose from show";
             MoveTo({0.0f, 0.0f});
             Frames(2);
             const ZvTest::Picture window = Window();
             ZvTest::SavePicture(window, "small-device-choices");
             for (const char* name : {"vr_oculus_label", "vr_vive_label"})
             {
                 const PixelRect r = OnSurface(*panel->FindChild(name), screen);
                 std::vector<double> luminances;
                 window.Count(r.corner, r.size, [&](const glm::ivec4& c) {
                     luminances.push_back(ZvTest::Luminance(c));
                     return false;
                 });
                 ASSERT_FALSE(luminances.empty());
                 std::nth_element(luminances.begin(), luminances.begin() + luminances.size() / 2, luminances.end());
                 const double ground = luminances[luminances.size() / 2];
                 EXPECT_GT(window.Count(r.corner, r.size, ZvTest::IsWhite), 10) << name << ": white letters";
                 EXPECT_GE((1.0 + 0.05) / (ground + 0.05), 4.5) << name << ": the ground's luminance is " << ground;
             }
             press("vr_enable");
             EXPECT_EQ(selector->GetCurrentState(), 0);
         }},
        // The profiler, opened with Alt+P, shows its "Stats" whole: no other panel's
        // title bar (the log's once lay over it) crosses the panel's place below its own.
        {"the profiler's Stats", nullptr, {}, nullptr, nullptr, false, nullptr, {}, {},
         [&] {
             ProfilerWindow& profiler = ProfilerWindow::Instance();
             m_key(m_window, GLFW_KEY_P, 0, GLFW_PRESS, GLFW_MOD_ALT);
             m_key(m_window, GLFW_KEY_P, 0, GLFW_RELEASE, GLFW_MOD_ALT);
             Frames(1);
             for (int i = 0; i < 500 && !profiler.IsOpen(); ++i)
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             ASSERT_TRUE(profiler.IsOpen());
             // "Stats" stands at (25, 34), 650 x 227, with a title bar of about 20 pixels.
             const auto titleBar = [](const glm::ivec4& c) {
                 const auto near = [&c](int r, int g, int b) {
                     return std::abs(c.r - r) < 10 && std::abs(c.g - g) < 10 && std::abs(c.b - b) < 10;
                 };
                 return near(61, 92, 61) || near(36, 77, 33);
             };
             // The profiler draws in a thread of its own: its panels stand where they
             // belong once its first frames are shown, later on a loaded machine.
             ZvTest::Picture shown = ZvTest::ShownWindow(profiler.GetWindow());
             const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             while ((shown.width <= 700 || shown.Count({25, 34}, {650, 18}, titleBar) <= 1000) &&
                    std::chrono::steady_clock::now() < giveUp)
             {
                 std::this_thread::sleep_for(std::chrono::milliseconds(200));
                 shown = ZvTest::ShownWindow(profiler.GetWindow());
             }
             // A few frames more, so that every panel is drawn where it stands.
             std::this_thread::sleep_for(std::chrono::milliseconds(500));
             shown = ZvTest::ShownWindow(profiler.GetWindow());
             ZvTest::SavePicture(shown, "small-profiler");
             profiler.Close();
             ASSERT_GT(shown.width, 700);
             EXPECT_GT(shown.Count({25, 34}, {650, 18}, titleBar), 1000) << "Stats' own title bar";
             EXPECT_LT(shown.Count({25, 60}, {650, 200}, titleBar), 50) << "another panel's title bar over Stats";
         }},
        // The multiplayer page's own title, "Session", stands apart from the tool menu's
        // name, "Multiplayer", above it: over the columns of "Session" rows of the
        // panel's ground lie between the two (the name's letters once reached it).
        {"the multiplayer page's title", nullptr, {}, nullptr, nullptr, false, nullptr, {}, {},
         [&] {
             constexpr int kLeftMenu = MenuStateMachine::kToolmenuLeftView;
             Menus()->SelectTool(false, "MultiplayerTool");
             Frames(3);
             GUIElement* menu = Menus()->GetViewPanel(kLeftMenu);
             GUIElement* name = menu ? menu->FindChild("ToolNameLeft") : nullptr;
             GUIElement* title = menu ? menu->FindChild("MultiplayerToolTitle") : nullptr;
             ASSERT_TRUE(name && title);
             const PixelRect a = elementInWindow(kLeftMenu, *name);
             const PixelRect b = elementInWindow(kLeftMenu, *title);
             const ZvTest::Picture window = Window();
             ZvTest::SavePicture(window, "small-multiplayer-title");
             Menus()->SelectTool(false, "transformTool");
             Frames(2);
             // The columns that the title's letters take.
             int left = window.width;
             int right = -1;
             for (int y = b.corner.y; y < b.corner.y + b.size.y; ++y)
                 for (int x = b.corner.x; x < b.corner.x + b.size.x; ++x)
                     if (IsLit(window.At(x, y)))
                     {
                         left = std::min(left, x);
                         right = std::max(right, x);
                     }
             ASSERT_LE(left, right) << "the title is drawn";
             // Over those columns, from the name's rectangle to the title's: the longest run
             // of dark rows with lit rows on both sides.
             const int top = std::min(a.corner.y, b.corner.y);
             const int bottom = std::max(a.corner.y + a.size.y, b.corner.y + b.size.y);
             int gap = 0;
             int run = 0;
             bool litBefore = false;
             for (int y = top; y < bottom; ++y)
             {
                 if (window.Count({left, y}, {right - left + 1, 1}, IsLit) == 0)
                 {
                     ++run;
                     continue;
                 }
                 if (litBefore)
                     gap = std::max(gap, run);
                 litBefore = true;
                 run = 0;
             }
             EXPECT_GE(gap, 3) << "dark rows between the tool's name and the page's title";
         }},
        // The colour tables of "Colour map" show their names, and the one chosen shows
        // it is: a mark in the accent colour along its bottom, and none on the others.
        {"the colour tables' names and choice", nullptr, {"COLORMAP"}, nullptr, nullptr, false, nullptr, {},
         {"COLORMAP"},
         [&] {
             const auto tiles = [&] { return element("LUTList"); };
             ASSERT_NE(tiles(), nullptr);
             ASSERT_GE(tiles()->GetChildCount(), 2u);
             ClickOn(kMenu, *tiles()->GetChild(1));
             Frames(2);
             const GUILayoutContext surface = GetCore()->GetVirtualDisplay()->GetSurface(kMenu);
             const ZvTest::Picture view = View(kMenu);
             ZvTest::SavePicture(view, "small-palettes");
             const auto accent = [](const glm::ivec4& c) { return c.b > 100 && c.b > c.r + 60; };
             for (size_t i = 0; i < 2; ++i)
             {
                 SCOPED_TRACE(i);
                 GUIElement* tile = tiles()->GetChild(i);
                 auto* name = dynamic_cast<GUILabel*>(tile->FindChild("PaletteName"));
                 GUIElement* mark = tile->FindChild("PaletteCheckedMark");
                 ASSERT_TRUE(name && mark);
                 EXPECT_FALSE(name->GetText().empty());
                 const PixelRect n = OnSurface(*name, surface);
                 EXPECT_GE(LitWidth(view, n), 4 * int(name->GetText().size())) << name->GetText() << " is drawn";
                 EXPECT_EQ(tile->IsChecked(), i == 1);
                 const PixelRect m = OnSurface(*mark, surface);
                 const int marked = view.Count(m.corner, m.size, accent);
                 if (i == 1)
                     EXPECT_GT(marked, m.size.x * m.size.y / 2) << "the chosen table's mark";
                 else
                     EXPECT_EQ(marked, 0) << "a mark on a table not chosen";
             }
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZvTest::LogCapture log;
        // Each case from the volume-action menu, as the test starts: a second press of
        // the button of the menu on show would close it.
        while (!Menus()->IsProjectViewOnTop() && !Menus()->HasSingleState())
            Menus()->PopState();
        if (Menus()->AreMenusOpen())
            Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(2);
        ASSERT_NE(OpenVolumeActionMenu(), nullptr);
        GUIElement* bar = Menus()->GetViewPanel(MenuStateMachine::kNavigationBarView);
        ASSERT_NE(bar, nullptr);
        if (c.navigation)
        {
            ASSERT_NE(bar->FindChild(c.navigation), nullptr);
            ClickOnSide(MenuStateMachine::kNavigationBarView, *bar->FindChild(c.navigation));
            Frames(2);
        }
        for (const char* name : c.clicks)
        {
            ASSERT_NE(TopDocument()->FindChild(name), nullptr) << name;
            ClickOn(kMenu, *TopDocument()->FindChild(name));
            Frames(2);
        }
        EXPECT_FALSE(log.Contains("Unknown event")) << log.Text();
        if (c.look)
            c.look();
        if (!c.first)
            continue;
        GUIElement* first = FindPath(TopDocument(), c.first);
        ASSERT_NE(first, nullptr);
        if (c.point)
        {
            ASSERT_NE(TopDocument()->FindChild(c.point), nullptr) << c.point;
            WindowPointOf(kMenu, TopDocument()->FindChild(c.point)->GetCentre());
            Frames(2);
        }
        const GUILayoutContext surface = GetCore()->GetVirtualDisplay()->GetSurface(kMenu);
        const ZvTest::Picture view = View(kMenu);
        ZvTest::SavePicture(view, std::string("small-") + (c.navigation ? c.navigation : "menu") + (c.clicks.empty() ? "" : c.clicks[0]));
        const PixelRect a = OnSurface(*first, surface);
        EXPECT_GT(view.Count(a.corner, a.size, IsLit), 5) << "its text is drawn";
        if (!c.text.empty())
        {
            auto* label = dynamic_cast<GUILabel*>(first);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->GetText(), c.text);
            // Drawn across the room its letters take, not one digit's or a cut name's.
            EXPECT_GE(LitWidth(view, a), 4 * int(c.text.size())) << "the whole text is drawn";
        }
        if (c.second)
        {
            GUIElement* second = TopDocument()->FindChild(c.second);
            ASSERT_NE(second, nullptr);
            const PixelRect b = OnSurface(*second, surface);
            EXPECT_LE(a.corner.x + a.size.x, b.corner.x) << "side by side, apart";
            EXPECT_GT(view.Count(b.corner, b.size, IsLit), 5);
        }
        for (size_t i = 0; c.icons && i < first->GetChildCount(); ++i)
        {
            GUIElement* icon = first->GetChild(i)->FindChild("icon");
            ASSERT_NE(icon, nullptr);
            const PixelRect r = OnSurface(*icon, surface);
            EXPECT_GT(view.Count(r.corner, r.size, ZvTest::IsWhite), r.size.x * r.size.y / 20)
                << first->GetChild(i)->GetName() << "'s icon on its tile";
        }
        for (const char* name : c.undo)
        {
            ASSERT_NE(TopDocument()->FindChild(name), nullptr) << name;
            ClickOn(kMenu, *TopDocument()->FindChild(name));
            Frames(2);
        }
    }
    GetCore()->GetVolumeLibrary()->DeleteEntry(longName);
}

// A project another process adds to the library while the window runs (a
// conversion, which lists what it made) is among the Projects the next time the
// main menu opens: the menu reads the library's index again.
TEST_F(MenuInteraction, AProjectListedByAnotherProcessShowsInProjects)
{
    const std::string name = "ConvertedMeanwhile";
    const auto project = ZvTest::WriteTinyProject(Folder(), name);
    ASSERT_FALSE(GetCore()->GetVolumeLibrary()->HasEntry(name));
    {
        // The other process's library, on the same index file.
        VolumeLibrary other;
        other.ReloadLibrary();
        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = project.string();
        other.PutEntry(entry);
    }
    ASSERT_NE(OpenVolumeActionMenu(), nullptr);
    GUIElement* bar = Menus()->GetViewPanel(MenuStateMachine::kNavigationBarView);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->FindChild("ProjectsButton"), nullptr);
    ClickOnSide(MenuStateMachine::kNavigationBarView, *bar->FindChild("ProjectsButton"));
    Frames(3);
    EXPECT_TRUE(GetCore()->GetVolumeLibrary()->HasEntry(name));
    EXPECT_NE(TopDocument()->FindChild(name), nullptr) << "its tile is in the list";
    GetCore()->GetVolumeLibrary()->DeleteEntry(name);
    // Back on the volume-action menu the session started with.
    while (!Menus()->IsProjectViewOnTop() && !Menus()->HasSingleState())
        Menus()->PopState();
    Frames(2);
}

// With the colour map on, the volume-action menu lists the colour tables as tiles,
// each showing its own colours.
TEST_F(MenuInteraction, PaletteTilesShowTheirColourTables)
{
    GUIElement* menu = OpenVolumeActionMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->FindChild("COLORMAP"), nullptr);
    auto* project = BaseProject::ToVoxelProject(GetCore()->GetProject());
    ASSERT_NE(project, nullptr);
    const bool wasOn = project->GetRenderSchemes()->GetCurrentRender().IsOptionEnabled("COLORMAP");
    if (!wasOn)
        ClickOn(kMenu, *menu->FindChild("COLORMAP"));
    Frames(2);
    ASSERT_TRUE(project->GetRenderSchemes()->GetCurrentRender().IsOptionEnabled("COLORMAP"));
    menu = TopDocument();
    GUIElement* list = menu->FindChild("LUTList");
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetChildCount(), 2u);
    const GUILayoutContext surface = GetCore()->GetVirtualDisplay()->GetSurface(kMenu);
    const ZvTest::Picture view = View(kMenu);
    ZvTest::SavePicture(view, "palettes");
    int coloured = 0;
    std::set<std::tuple<int, int, int>> means;
    for (size_t i = 0; i < std::min<size_t>(list->GetChildCount(), 3); ++i)
    {
        const PixelRect tile = OnSurface(*list->GetChild(i), surface);
        coloured += view.Count(tile.corner, tile.size, [](const glm::ivec4& c) {
            return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60;
        });
        glm::ivec3 sum(0);
        int n = 0;
        view.Count(tile.corner, tile.size, [&](const glm::ivec4& c) {
            sum += glm::ivec3(c);
            ++n;
            return false;
        });
        ASSERT_GT(n, 0);
        means.insert({sum.r / n / 8, sum.g / n / 8, sum.b / n / 8});
    }
    EXPECT_GT(coloured, 500) << "the tiles show colours, not grey";
    EXPECT_GT(means.size(), 1u) << "the tiles differ from each other";

    // The colour map is left as the test found it.
    if (!wasOn)
        ClickOn(kMenu, *TopDocument()->FindChild("COLORMAP"));
    Frames(2);
}
} // namespace

namespace
{
// Pixels of a rectangle that differ clearly between two pictures of the window.
int ChangedPixels(const ZvTest::Picture& a, const ZvTest::Picture& b, glm::ivec2 corner, glm::ivec2 size)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int changed = 0;
    for (int y = corner.y; y < std::min(corner.y + size.y, a.height); ++y)
        for (int x = corner.x; x < std::min(corner.x + size.x, a.width); ++x)
        {
            const glm::ivec4 d = glm::abs(a.At(x, y) - b.At(x, y));
            changed += d.r + d.g + d.b > 60 ? 1 : 0;
        }
    return changed;
}

// Opening projects from the main menu, one after the other, as a person switches
// between them: Projects, a tile, "No" to saving the settings. After each opening,
// Control closes the menus and Control again shows the volume-action menu in the
// window.
TEST_F(MenuInteraction, ControlShowsTheVolumeActionMenuAfterEachProjectOpenedFromTheMainMenu)
{
    const std::vector<std::string> names = {"FirstOpened", "SecondOpened"};
    // The library as found, whatever the test stops at.
    const std::shared_ptr<void> unlist(nullptr, [this, names](void*) {
        for (const std::string& name : names)
            GetCore()->GetVolumeLibrary()->DeleteEntry(name);
    });
    for (const std::string& name : names)
        ASSERT_TRUE(GetCore()->GetVolumeLibrary()->ImportProject(ZvTest::WriteTinyProject(Folder(), name)));
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        ASSERT_NE(OpenVolumeActionMenu(), nullptr);
        GUIElement* bar = Menus()->GetViewPanel(MenuStateMachine::kNavigationBarView);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->FindChild("ProjectsButton"), nullptr);
        ClickOnSide(MenuStateMachine::kNavigationBarView, *bar->FindChild("ProjectsButton"));
        Frames(2);
        ASSERT_TRUE(Menus()->IsTopStateOfType(MenuStateMachine::kMainMenuType));
        ASSERT_NE(TopDocument()->FindChild(name), nullptr) << "its tile";
        ClickOn(kMenu, *TopDocument()->FindChild(name));
        GUIElement* prompt = Menus()->GetViewPanel(MenuStateMachine::kPromptView);
        ASSERT_NE(prompt, nullptr);
        ASSERT_TRUE(GetCore()->GetVirtualDisplay()->IsViewVisible(MenuStateMachine::kPromptView)) << "the save prompt";
        ASSERT_NE(prompt->FindChild("Option2Button"), nullptr);
        ClickOn(MenuStateMachine::kPromptView, *prompt->FindChild("Option2Button"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(GetCore()->GetCurrentProject() && GetCore()->GetCurrentProject()->IsOpen() &&
                 GetCore()->GetCurrentProject()->GetProjectName() == name) &&
               std::chrono::steady_clock::now() < end)
            Frames(1);
        ASSERT_NE(GetCore()->GetCurrentProject(), nullptr);
        ASSERT_EQ(GetCore()->GetCurrentProject()->GetProjectName(), name);
        Frames(3);

        if (Menus()->AreMenusOpen())
            Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(3);
        ASSERT_FALSE(Menus()->AreMenusOpen());
        const ZvTest::Picture closed = Window();
        Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(3);
        EXPECT_TRUE(Menus()->AreMenusOpen());
        EXPECT_TRUE(Menus()->IsVolumeActionMenuOnTop());
        EXPECT_TRUE(GetCore()->GetVirtualDisplay()->IsViewVisible(kMenu)) << "the menu's view is shown";
        const ZvTest::Picture open = Window();
        ZvTest::SavePicture(open, "control-after-opening-" + name);
        // The menu stands in the middle of the window, over the volume; the bars and tool
        // panels that open with it stand around it.
        EXPECT_GT(ChangedPixels(closed, open, kMiddleCorner, kMiddleSize), kMiddleSize.x * kMiddleSize.y / 2)
            << "the menu shows in the middle of the window";
        Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(2);
    }

    // The session's project back, as it started: opened by its path.
    ASSERT_TRUE(App().OpenProjectByPath((Folder() / "tiny").string()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(GetCore()->GetCurrentProject() && GetCore()->GetCurrentProject()->IsOpen() &&
             GetCore()->GetCurrentProject()->GetProjectName() == "tiny") &&
           std::chrono::steady_clock::now() < end)
        Frames(1);
    Frames(3);
}
} // namespace

namespace
{
bool IsKnobBlue(const glm::ivec4& c)
{
    return c.b > 150 && c.b > c.r + 80;
}

bool IsOnTheDarkBox(const glm::ivec4& c)
{
    return c.r + c.g + c.b < 150;
}

bool StandsInside(const GUIElement& inner, const GUIElement& outer)
{
    const glm::vec2 lo = inner.GetCentre() - inner.GetHalfSize();
    const glm::vec2 hi = inner.GetCentre() + inner.GetHalfSize();
    const glm::vec2 olo = outer.GetCentre() - outer.GetHalfSize();
    const glm::vec2 ohi = outer.GetCentre() + outer.GetHalfSize();
    constexpr float kSlack = 1e-4f;
    return lo.x >= olo.x - kSlack && lo.y >= olo.y - kSlack && hi.x <= ohi.x + kSlack && hi.y <= ohi.y + kSlack;
}

// The menus of a project of two channels, opened as the session's project is; the
// session's own project is opened again at the end.
class TwoChannelMenu : public MenuInteraction
{
protected:
    void SetUp() override
    {
        MenuInteraction::SetUp();
        const auto path = ZvTest::WriteTinyProject(Folder(), kName, glm::ivec3(16), 2);
        ASSERT_NO_FATAL_FAILURE(Open(path, 2));
    }
    void TearDown() override
    {
        while (!Menus()->IsProjectViewOnTop() && !Menus()->HasSingleState())
            Menus()->PopState();
        Frames(1);
        if (Menus()->AreMenusOpen())
            Tap(GLFW_KEY_LEFT_CONTROL);
        EXPECT_NO_FATAL_FAILURE(Open(Folder() / "tiny", 1));
        GetCore()->GetVolumeLibrary()->DeleteEntry(kName);
        MenuInteraction::TearDown();
    }

    void Open(const boost::filesystem::path& path, int channels)
    {
        ASSERT_TRUE(App().OpenProjectByPath(path.string()));
        const std::string name = path.filename().string();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto opened = [&] {
            VoxelProject* project = GetCore()->GetCurrentProject();
            return project && project->IsOpen() && project->GetProjectName() == name &&
                   project->GetChannelCount() == channels;
        };
        while (!opened() && std::chrono::steady_clock::now() < end)
            Frames(1);
        ASSERT_TRUE(opened()) << name;
        Frames(3);
    }

    static constexpr const char* kName = "TwoChannels";
};

// With two channels and the colour map on, every slider row stands inside the slider
// box, above the colour tables: each thumb and value shows on the box, and a click
// on the "Transfer function" box opens the editor.
TEST_F(TwoChannelMenu, EverySliderRowStandsInsideTheSliderBoxAboveTheColourTables)
{
    GUIElement* menu = OpenVolumeActionMenu();
    ASSERT_NE(menu, nullptr);
    RenderSchemes* schemes = GetCore()->GetCurrentProject()->GetRenderSchemes();
    if (!schemes->GetCurrentRender().IsOptionEnabled("COLORMAP"))
        ClickOn(kMenu, *menu->FindChild("COLORMAP"));
    Frames(2);
    ASSERT_TRUE(schemes->GetCurrentRender().IsOptionEnabled("COLORMAP"));
    menu = TopDocument();
    GUIElement* box = menu->FindChild("SliderBox");
    GUIElement* tables = menu->FindChild("LUTPanel");
    ASSERT_TRUE(box && tables && tables->IsVisible());
    const GUILayoutContext surface = GetCore()->GetVirtualDisplay()->GetSurface(kMenu);
    const ZvTest::Picture view = View(kMenu);
    ZvTest::SavePicture(view, "two-channel-rows");

    std::vector<GUIElement*> rows;
    GUIElement* sliders = menu->FindChild("RootAutoGeneratedSliders");
    ASSERT_NE(sliders, nullptr);
    for (size_t i = 0; i < sliders->GetChildCount(); ++i)
        if (sliders->GetChild(i)->GetName() != "ChannelControls")
            rows.push_back(sliders->GetChild(i));
    GUIElement* channelRows = menu->FindChild("ChannelSliders");
    ASSERT_NE(channelRows, nullptr);
    for (size_t i = 0; i < channelRows->GetChildCount(); ++i)
        rows.push_back(channelRows->GetChild(i));
    ASSERT_EQ(rows.size(), 6u) << "Opacity, Performance and the channel's four";
    const float tablesTop = tables->GetCentre().y + tables->GetHalfSize().y;
    for (GUIElement* row : rows)
    {
        auto* title = dynamic_cast<GUILabel*>(row->FindChild("Title"));
        ASSERT_NE(title, nullptr);
        SCOPED_TRACE(title->GetText());
        EXPECT_TRUE(StandsInside(*row, *box)) << "inside the slider box";
        EXPECT_GE(row->GetCentre().y - row->GetHalfSize().y, tablesTop) << "above the colour tables";
        for (const char* name : {"SliderKnob", "SliderKnobA", "SliderKnobB"})
            if (GUIElement* knob = row->FindChild(name))
            {
                const PixelRect r = OnSurface(*knob, surface);
                EXPECT_GT(view.Count(r.corner, r.size, IsKnobBlue), r.size.x * r.size.y / 3) << name << " shows";
            }
        for (const char* name : {"SliderValue", "SliderValueMin", "SliderValueMax"})
            if (GUIElement* value = row->FindChild(name))
            {
                // White digits on the dark box, under nothing.
                const PixelRect r = OnSurface(*value, surface);
                EXPECT_GT(view.Count(r.corner, r.size, ZvTest::IsWhite), 5) << name << "'s digits show";
                EXPECT_GT(view.Count(r.corner, r.size, IsOnTheDarkBox), r.size.x * r.size.y / 2) << name << " is on the box";
            }
    }

    ClickOn(kMenu, *menu->FindChild("TFCheckBox"));
    EXPECT_TRUE(Menus()->IsTopStateOfType(5)) << "the transfer-function editor opens";
}
} // namespace

namespace
{
// The skeleton proofreading tool, picked from the tool list while its setting is off,
// says on the head-up display what to turn on.
TEST_F(MenuInteraction, TheProofreadingToolPickedWhileItIsOffSaysWhatToTurnOn)
{
    ASSERT_FALSE(ConfigManager::GetBoolVariable(SWCManager::kProofreadingSetting));
    VirtualDisplay* display = GetCore()->GetVirtualDisplay();
    Toolchain* toolchain = App().GetToolchain();
    ASSERT_NE(toolchain, nullptr);
    const std::string tools[2] = {toolchain->GetActiveToolName(false), toolchain->GetActiveToolName(true)};
    ASSERT_NE(OpenVolumeActionMenu(), nullptr);
    GUIElement* leftBar = Menus()->GetViewPanel(MenuStateMachine::kToolbarLeftView);
    ASSERT_NE(leftBar, nullptr);
    if (!display->IsViewVisible(MenuStateMachine::kToolmenuLeftView))
        ClickOnSide(MenuStateMachine::kToolbarLeftView, *leftBar->FindChild("Tool1Button"));
    Frames(10);
    ClickOnSide(MenuStateMachine::kToolbarLeftView, *leftBar->FindChild("ToolListDropdownButton1"));
    ASSERT_TRUE(display->IsViewVisible(MenuStateMachine::kToolListView)) << "the tool list opens";
    GUIElement* list = Menus()->GetViewPanel(MenuStateMachine::kToolListView);
    GUIElement* tile = list ? list->FindChild("Skeleton proofreading") : nullptr;
    ASSERT_NE(tile, nullptr);
    MoveTo({2.0f, 2.0f});
    Frames(2);
    const auto lit = [](const ZvTest::Picture& picture) {
        return picture.Count({0, 0}, {picture.width, picture.height}, ZvTest::IsWhite);
    };
    const int before = lit(Window());
    ClickOnSide(MenuStateMachine::kToolListView, *tile, VirtualDisplay::kToolListSlot);
    Frames(3);
    EXPECT_TRUE(toolchain->GetActiveToolName(false) == "ProofreadTool" ||
                toolchain->GetActiveToolName(true) == "ProofreadTool")
        << "the tool is picked";
    const std::string said = GetCore()->GetHUD()->GetMessageText();
    EXPECT_NE(said.find("\"skeletonProofreading\" to True"), std::string::npos) << said;
    MoveTo({2.0f, 2.0f});
    Frames(2);
    const ZvTest::Picture after = Window();
    ZvTest::SavePicture(after, "proofreading-off");
    EXPECT_GT(lit(after), before + 200) << "the message is drawn";
    // Its letters stand inside the window: none at the window's left or right edge.
    const auto atEdge = [&after](int x) { return after.Count({x, 0}, {4, after.height}, ZvTest::IsWhite); };
    EXPECT_EQ(atEdge(0), 0);
    EXPECT_EQ(atEdge(after.width - 4), 0);

    Tap(GLFW_KEY_LEFT_CONTROL);
    Frames(2);
    for (const bool hand : {false, true})
        if (toolchain->GetActiveToolName(hand) != tools[hand ? 1 : 0])
            Menus()->SelectTool(hand, tools[hand ? 1 : 0]);
    Frames(2);
}
} // namespace

namespace
{
// In full screen no volume is drawn over the volume-action menu: with the volume
// bright behind it, the menu's panel shows the same pixels as with the volume dark,
// while around the panel the volume shows.
TEST_F(MenuInteraction, InFullScreenNoVolumeIsDrawnOverTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(ShowEmission());
    VRSelector* selector = GetCore()->GetVRSelector();
    selector->SetFullscreen(true);
    Frames(5);
    ASSERT_NE(OpenVolumeActionMenu(), nullptr);
    MoveTo({2.0f, 2.0f});
    Frames(3);
    RenderSchemes* schemes = GetCore()->GetCurrentProject()->GetRenderSchemes();
    const auto brightness = [&](float value) {
        for (auto& parameter : schemes->GetCurrentRender().GetFloatVect())
            if (parameter.name == "Brightness")
                parameter.value = value;
        schemes->ApplyCurrentRender();
        Frames(3);
    };
    const ZvTest::Picture lit = Window();
    ZvTest::SavePicture(lit, "full-screen-menu");
    brightness(0.0f);
    const ZvTest::Picture dark = Window();
    ZvTest::SavePicture(dark, "full-screen-menu-dark-volume");
    ASSERT_EQ(lit.width, dark.width);

    // The main menu's panel in the window: its view's corners through the camera,
    // a few pixels inside them.
    VirtualDisplay* display = GetCore()->GetVirtualDisplay();
    const TQ::Camera* camera = GetCore()->GetCamera();
    const glm::mat4 toClip = camera->GetProjection() * camera->GetView() * display->GetAnchor() *
                             display->GetViewPlacement(kMenu);
    const glm::vec2 half = display->GetViewHalfSize(kMenu);
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)})
    {
        const glm::vec4 clip = toClip * glm::vec4(corner * half, 0.0f, 1.0f);
        const glm::vec2 at((clip.x / clip.w * 0.5f + 0.5f) * float(lit.width),
                           (0.5f - clip.y / clip.w * 0.5f) * float(lit.height));
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
    }
    const glm::ivec2 corner = glm::ivec2(lo) + 6;
    const glm::ivec2 size = glm::ivec2(hi - lo) - 12;
    ASSERT_GT(size.x, lit.width / 4);
    ASSERT_GT(size.y, lit.height / 4);
    int changed = 0;
    int around = 0;
    for (int y = 0; y < lit.height; ++y)
        for (int x = 0; x < lit.width; ++x)
        {
            const glm::ivec4 a = lit.At(x, y);
            const glm::ivec4 b = dark.At(x, y);
            const bool differs = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
            const bool inside = x >= corner.x && x < corner.x + size.x && y >= corner.y && y < corner.y + size.y;
            (inside ? changed : around) += differs ? 1 : 0;
        }
    EXPECT_GT(around, 1000) << "the volume shows around the menu";
    EXPECT_EQ(changed, 0) << "no volume inside the menu's panel";

    Tap(GLFW_KEY_LEFT_CONTROL);
    Frames(2);
    selector->SetFullscreen(false);
    glfwSetWindowSize(m_window, kWidth, kHeight);
    Frames(5);
}
} // namespace

