#include "desktopwindow/DesktopWindow.h"

#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "room/RoomManager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/profilerwindow/ProfilerWindow.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUISlider.h"
#include "vrselector/VRSelector.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using ZvTest::IsWhite;
using ZvTest::PixelRect;

constexpr int kMenuView = MenuStateMachine::kMenuView;

// The device panel's words, each a label of its own.
constexpr const char* kDevicePanelLabels[] = {"vr_oculus_label", "vr_vive_label", "split_label",
                                              "fullscreen_label", "mic_label",     "catalogue_label"};

// The children of a part of the menu that hold a part of that name of the class
// Part (a label, say), each with it.
template <typename Part = GUIElement>
std::vector<std::pair<GUIElement*, Part*>> ChildrenHolding(const GUIElement& parent, const char* name)
{
    std::vector<std::pair<GUIElement*, Part*>> found;
    for (size_t i = 0; i < parent.GetChildCount(); ++i)
    {
        GUIElement* child = parent.GetChild(i);
        if (auto* part = dynamic_cast<Part*>(child->FindChild(name)))
            found.emplace_back(child, part);
    }
    return found;
}

class DesktopWindow : public ZvTest::DesktopWindowTest
{
protected:
    // The volume-action menu, opened as a person opens it: the Control key.
    GUIElement* OpenVolumeActionMenu()
    {
        Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(3);
        MenuStateMachine* menus = GetCore()->GetMenuStateMachine();
        if (!menus->IsVolumeActionMenuOnTop())
            return nullptr;
        return menus->GetTopState()->GetDocument();
    }

    // The volume-action menu opened, its part of that name found in it, and the menu
    // view as it shows them.
    struct MenuPart
    {
        GUIElement* element = nullptr;
        ZvTest::Picture view;
    };
    void OpenMenuPart(const char* name, MenuPart& opened)
    {
        GUIElement* menu = OpenVolumeActionMenu();
        ASSERT_NE(menu, nullptr);
        opened.element = menu->FindChild(name);
        ASSERT_NE(opened.element, nullptr) << name;
        opened.view = View(kMenuView);
    }

    PixelRect InMenuView(const GUIElement& element)
    {
        return OnSurface(element, GetCore()->GetVirtualDisplay()->GetSurface(kMenuView));
    }

    // The device panel is drawn over the whole window.
    PixelRect InWindow(const GUIElement& element)
    {
        const TQ::ScreenBufferSizes sizes = App().GetScreenViewportSize();
        GUILayoutContext surface{};
        surface.halfHeight = 1.0f;
        surface.aspect = float(sizes.framebufferWidth) / float(sizes.framebufferHeight);
        surface.widthPixels = sizes.framebufferWidth;
        surface.heightPixels = sizes.framebufferHeight;
        return OnSurface(element, surface);
    }

    glm::vec2 CentreInWindow(const GUIElement& element)
    {
        const PixelRect rect = InWindow(element);
        return glm::vec2(rect.corner) + glm::vec2(rect.size) * 0.5f;
    }
};

// The shared application is handed to each test as the session started: what the
// fixture puts back after a test (the project's colours, render and opacity points,
// a setting) no longer shows, and what it does not put back (the window's
// size) is named as left behind.
TEST_F(DesktopWindow, EachTestIsHandedTheApplicationAsTheSessionStarted)
{
    ASSERT_EQ(StateLeftBehind(), "");
    auto* project = BaseProject::ToVoxelProject(GetCore()->GetProject());
    ASSERT_NE(project, nullptr);
    RenderSchemes* schemes = project->GetRenderSchemes();
    const VoxelProject::Colors colour = project->GetColorIdForChannel(0);
    project->SetColorIdForChannel(0, colour == ChannelColors::Green ? ChannelColors::Red : ChannelColors::Green);
    ASSERT_GT(schemes->GetRenderCount(), 1);
    schemes->ActivateRender((schemes->GetCurrentRenderID() + 1) % schemes->GetRenderCount(), true);
    schemes->ApplyCurrentRender();
    schemes->GetTransferFunction()->AddAlphaPoint(0.5f, 0.5f);
    ConfigManager::SetBoolVariable("showBoundingBox", !ConfigManager::GetBoolVariable("showBoundingBox"));
    Frames(2);
    const std::string changed = StateLeftBehind();
    for (const char* part : {"channel colours", "render settings", "transfer function opacities", "settings"})
        EXPECT_NE(changed.find(part), std::string::npos) << part << " in:\n" << changed;

    RestoreSession();
    EXPECT_EQ(StateLeftBehind(), "");

    glfwSetWindowSize(m_window, kWidth / 2, kHeight / 2);
    Frames(1);
    EXPECT_NE(StateLeftBehind().find("window size"), std::string::npos);
    glfwSetWindowSize(m_window, kWidth, kHeight);
    Frames(2);
}

// A centred label's text lies inside its button: none of it beside the button's
// left edge or below its bottom edge, where the label's corner is.
TEST_F(DesktopWindow, CentredLabelsStandInsideTheirButtons)
{
    GUIElement* menu = OpenVolumeActionMenu();
    ASSERT_NE(menu, nullptr);
    const ZvTest::Picture view = View(kMenuView);
    ASSERT_GT(view.width, 0);
    for (const char* name : {"SaveButton", "ColorSwitchButton", "HelpButton", "CloseProjectButton"})
    {
        SCOPED_TRACE(name);
        GUIElement* button = menu->FindChild(name);
        ASSERT_NE(button, nullptr);
        const PixelRect r = InMenuView(*button);
        const glm::ivec2 quarter = r.size / 4;
        const int inside = view.Count(r.corner, r.size, IsWhite);
        const int left = view.Count({r.corner.x - quarter.x, r.corner.y}, {quarter.x, r.size.y + quarter.y}, IsWhite);
        const int below = view.Count({r.corner.x, r.corner.y + r.size.y}, {r.size.x, quarter.y}, IsWhite);
        EXPECT_GT(inside, 10) << "the label's text is in its button";
        EXPECT_EQ(left + below, 0) << "no text beside or below the button";
    }
}

// The device panel shows its words, the prompt follows the user's clicks, and the
// screenshot button takes a picture and says so.
TEST_F(DesktopWindow, TheDevicePanelShowsItsTextsAndTakesAScreenshot)
{
    VRSelector* selector = GetCore()->GetVRSelector();
    ASSERT_NE(selector, nullptr);
    GUIElement* panel = selector->GetPanel();
    ASSERT_NE(panel, nullptr);
    const auto textIn = [&](const ZvTest::Picture& window, const char* name, auto predicate) {
        GUIElement* element = panel->FindChild(name);
        if (!element)
            return -1;
        const PixelRect r = InWindow(*element);
        return window.Count(r.corner, r.size, predicate);
    };

    // Each word is white text on something that is not white.
    ZvTest::Picture window = Window();
    for (const char* label : kDevicePanelLabels)
    {
        const int white = textIn(window, label, IsWhite);
        const int other = textIn(window, label, [](const glm::ivec4& c) { return !IsWhite(c); });
        EXPECT_GT(white, 10) << label;
        EXPECT_GT(other, 2 * white) << label;
    }

    // VR on asks for a device; OpenVR without a headset says there is none, in red.
    Click(CentreInWindow(*panel->FindChild("vr_enable")));
    EXPECT_EQ(selector->GetMessage(), "Select VR device:");
    window = Window();
    EXPECT_GT(textIn(window, "Promt", IsWhite), 10) << "the prompt";
    Click(CentreInWindow(*panel->FindChild("vr_vive")));
    EXPECT_EQ(selector->GetMessage(), "No HMD detected");
    window = Window();
    EXPECT_GT(textIn(window, "Promt", [](const glm::ivec4& c) { return c.r > 200 && c.g < 80 && c.b < 80; }), 10)
        << "the prompt in red";

    // Back on the desktop, the screenshot button takes a picture of the screenshot's
    // size and says it saves it.
    Click(CentreInWindow(*panel->FindChild("vr_enable")));
    ASSERT_EQ(selector->GetCurrentState(), 0);
    Click(CentreInWindow(*panel->FindChild("catalogue")));
    EXPECT_EQ(selector->GetMessage(), "Saving image...");
    window = Window();
    EXPECT_GT(textIn(window, "Promt", IsWhite), 10) << "\"Saving image...\" shows";
    Frames(2);
    EXPECT_EQ(selector->GetMessage(), "Saving image...") << "the message outlasts the frame that renders the picture";
    const Raster picture = GetCore()->GetCaptureManager()->GetLastRaster();
    EXPECT_EQ(picture.GetSize().x, 2560);
    EXPECT_EQ(picture.GetSize().y, 1440);
}
} // namespace

namespace
{
bool IsAccent(const glm::ivec4& c)
{
    // The accent colour, whether the target keeps it in sRGB or linear.
    return c.r < 40 && c.g > 40 && c.b > 100 && c.b > c.g;
}

// The mean column of the knob's colour in the slider's row of the menu view.
float KnobColumn(const ZvTest::Picture& view, const PixelRect& row)
{
    double sum = 0.0;
    int count = 0;
    for (int y = std::max(row.corner.y, 0); y < std::min(row.corner.y + row.size.y, view.height); ++y)
        for (int x = std::max(row.corner.x, 0); x < std::min(row.corner.x + row.size.x, view.width); ++x)
            if (IsAccent(view.At(x, y)))
            {
                sum += x;
                ++count;
            }
    return count ? float(sum / count) : -1.0f;
}

// A slider's knob stands where its value says and follows the mouse that drags it;
// the menu of a one-time-point project keeps its movie controls hidden through the
// drag, and no frame of the open menu trips an assertion.
TEST_F(DesktopWindow, SliderKnobsStandAtTheirValuesAndFollowTheDrag)
{
    ZvTest::LogCapture log;
    GUIElement* menu = OpenVolumeActionMenu();
    ASSERT_NE(menu, nullptr);
    auto* slider = dynamic_cast<GUISlider*>(menu->FindChild("Brightness"));
    ASSERT_NE(slider, nullptr);
    GUIElement* knob = slider->GetChild(0);
    ASSERT_NE(knob, nullptr);
    GUIElement* movie = menu->FindChild("TimeSeriesSettings");
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(movie->IsVisible());

    const float range = slider->GetMax() - slider->GetMin();
    const auto expectedColumn = [&](float value) {
        const PixelRect track = InMenuView(*slider);
        const float knobWidth = float(InMenuView(*knob).size.x);
        const float t = (value - slider->GetMin()) / range;
        return float(track.corner.x) + knobWidth * 0.5f + t * (float(track.size.x) - knobWidth);
    };
    const auto knobRow = [&]() {
        const PixelRect k = InMenuView(*knob);
        const PixelRect track = InMenuView(*slider);
        return PixelRect{{track.corner.x, k.corner.y}, {track.size.x, k.size.y}};
    };
    const float before = slider->GetValue();
    EXPECT_NEAR(KnobColumn(View(kMenuView), knobRow()), expectedColumn(before), 3.0f) << "knob at value " << before;

    // Dragged a quarter of the track to the right along the slider's middle.
    const glm::vec2 knobCentre = knob->GetCentre();
    const float quarter = (2.0f * slider->GetHalfSize().x - 2.0f * knob->GetHalfSize().x) * 0.25f;
    const glm::vec2 from = WindowPointOf(kMenuView, knobCentre);
    const glm::vec2 to = WindowPointOf(kMenuView, knobCentre + glm::vec2(quarter, 0.0f));
    Drag(from, to);
    EXPECT_NEAR(slider->GetValue(), before + 0.25f * range, 0.03f * range) << "the value followed the mouse";
    Frames(1);
    EXPECT_NEAR(KnobColumn(View(kMenuView), knobRow()), expectedColumn(slider->GetValue()), 3.0f)
        << "the knob followed the mouse";
    EXPECT_FALSE(movie->IsVisible()) << "no movie controls for one time point";
    EXPECT_FALSE(log.Contains("ZVASSERT")) << log.Text();
}
} // namespace

namespace
{
// The row of render-option check boxes: every box is drawn (an icon on its plate,
// not one flat colour) with its caption below it.
TEST_F(DesktopWindow, TheRenderOptionBoxesShowWithTheirCaptions)
{
    MenuPart row;
    ASSERT_NO_FATAL_FAILURE(OpenMenuPart("CheckBoxPanel", row));
    const ZvTest::Picture& view = row.view;
    int boxes = 0;
    for (const auto& [box, caption] : ChildrenHolding<GUILabel>(*row.element, "CheckBoxLabel"))
    {
        SCOPED_TRACE(box->GetName());
        ++boxes;
        const PixelRect r = InMenuView(*box);
        std::set<uint32_t> colours;
        view.Count(r.corner, r.size, [&](const glm::ivec4& c) {
            colours.insert(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16);
            return true;
        });
        EXPECT_GE(colours.size(), 3u) << "the box is drawn, not covered";
        const PixelRect below = InMenuView(*caption);
        EXPECT_GT(view.Count(below.corner, below.size, IsWhite), 10) << "its caption below it";
        EXPECT_GE(below.corner.y, r.corner.y + r.size.y - 1);
    }
    EXPECT_GE(boxes, 5);
}
} // namespace


namespace
{
// The navigation bar below the menu stands whole inside the window, in a window and
// in full screen: its four corners project inside the view, and its labels show.
TEST_F(DesktopWindow, TheNavigationBarStandsWholeInsideTheWindow)
{
    VRSelector* selector = GetCore()->GetVRSelector();
    ASSERT_NE(selector, nullptr);
    VirtualDisplay* display = GetCore()->GetVirtualDisplay();
    MenuStateMachine* menus = GetCore()->GetMenuStateMachine();
    constexpr int kBar = MenuStateMachine::kNavigationBarView;
    for (const bool fullScreen : {false, true})
    {
        SCOPED_TRACE(fullScreen ? "full screen" : "window");
        if (fullScreen)
        {
            selector->SetFullscreen(true);
            Frames(5);
        }
        ASSERT_NE(OpenVolumeActionMenu(), nullptr);
        Frames(2);
        const TQ::ScreenBufferSizes sizes = App().GetScreenViewportSize();
        if (fullScreen)
        {
            EXPECT_GT(sizes.framebufferWidth, kWidth);
        }
        const TQ::Camera* camera = GetCore()->GetCamera();
        const glm::mat4 toClip =
            camera->GetProjection() * camera->GetView() * display->GetAnchor() * display->GetViewPlacement(kBar);
        // The bar's half-size in metres, as the display draws it: its arc of 0.612 of
        // the main screen's half-angle (0.5) on the main screen's radius (1.175 m).
        const float halfHeight = 0.12f;
        const float halfWidth = 1.175f * std::sin(0.612f * 0.5f);
        for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)})
        {
            const glm::vec4 clip = toClip * glm::vec4(corner.x * halfWidth, corner.y * halfHeight, 0.0f, 1.0f);
            ASSERT_GT(clip.w, 0.0f);
            EXPECT_LE(std::abs(clip.x / clip.w), 1.0f) << corner.x << ", " << corner.y;
            EXPECT_LE(std::abs(clip.y / clip.w), 1.0f) << corner.x << ", " << corner.y;
        }
        // The "Projects" caption is white text in the window where the bar shows it.
        GUIElement* bar = menus->GetViewPanel(kBar);
        ASSERT_NE(bar, nullptr);
        GUIElement* caption = bar->FindChild("ProjectsLabel");
        ASSERT_NE(caption, nullptr);
        const PixelRect r = OnSurface(*caption, display->GetSurface(kBar));
        const glm::vec2 middle = glm::vec2(r.corner) + glm::vec2(r.size) * 0.5f;
        const float aspect = display->GetViewAspect(kBar);
        const glm::vec2 surface(float(display->GetSurface(kBar).widthPixels),
                                float(display->GetSurface(kBar).heightPixels));
        const glm::vec2 gui((middle.x / surface.x * 2.0f - 1.0f) * aspect, 1.0f - middle.y / surface.y * 2.0f);
        const glm::vec4 clip = toClip * glm::vec4(gui.x / aspect * halfWidth, gui.y * halfHeight, 0.0f, 1.0f);
        const glm::ivec2 at(int((clip.x / clip.w * 0.5f + 0.5f) * float(sizes.framebufferWidth)),
                            int((0.5f - clip.y / clip.w * 0.5f) * float(sizes.framebufferHeight)));
        const ZvTest::Picture window = Window();
        EXPECT_GT(window.Count(at - glm::ivec2(40, 10), glm::ivec2(80, 20), IsWhite), 5) << "the caption shows";
        Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(2);
    }
    selector->SetFullscreen(false);
    glfwSetWindowSize(m_window, kWidth, kHeight);
    Frames(5);
    EXPECT_FALSE(selector->GetFullscreen());
}
} // namespace

namespace
{
// Every row title of the volume-action menu stands above its own slider, the window
// and threshold rows' as the others': its text lies in the title's line of the row,
// over the left half of the row (the right end of some rows holds a button).
TEST_F(DesktopWindow, RowTitlesStandAboveTheirSliders)
{
    MenuPart rows;
    ASSERT_NO_FATAL_FAILURE(OpenMenuPart("RootAutoGeneratedSliders", rows));
    const ZvTest::Picture& view = rows.view;
    int checked = 0;
    for (const auto& [row, title] : ChildrenHolding<GUILabel>(*rows.element, "Title"))
    {
        GUIElement* slider = row->FindChild(title->GetText());
        if (!slider)
            continue;
        SCOPED_TRACE(title->GetText());
        ++checked;
        const PixelRect r = InMenuView(*row);
        const PixelRect line = InMenuView(*title);
        const PixelRect s = InMenuView(*slider);
        EXPECT_LE(line.corner.y + line.size.y, s.corner.y + 1) << "the title's line is above the slider";
        const int over = view.Count({r.corner.x, line.corner.y}, {r.size.x / 2, line.size.y}, IsWhite);
        EXPECT_GT(over, 10) << "the title's text over its slider";
    }
    EXPECT_GE(checked, 6);
}
} // namespace

namespace
{
// The captions of the render-option boxes are each readable: none reaches the middle
// between its box and the next, and none leaves the row's panel.
TEST_F(DesktopWindow, TheRenderOptionCaptionsStandApart)
{
    MenuPart row;
    ASSERT_NO_FATAL_FAILURE(OpenMenuPart("CheckBoxPanel", row));
    const ZvTest::Picture& view = row.view;
    struct Caption
    {
        std::string name;
        float middle;
        PixelRect rect;
    };
    std::vector<Caption> captions;
    for (const auto& [box, caption] : ChildrenHolding(*row.element, "CheckBoxLabel"))
    {
        const PixelRect r = InMenuView(*box);
        captions.push_back({box->GetName(), float(r.corner.x) + float(r.size.x) * 0.5f, InMenuView(*caption)});
    }
    ASSERT_GE(captions.size(), 6u);
    std::sort(captions.begin(), captions.end(), [](const Caption& a, const Caption& b) { return a.middle < b.middle; });
    const PixelRect panel = InMenuView(*row.element);
    const int top = captions.front().rect.corner.y;
    const int height = captions.front().rect.size.y;
    for (size_t i = 0; i < captions.size(); ++i)
    {
        SCOPED_TRACE(captions[i].name);
        const int left = i == 0 ? panel.corner.x : int((captions[i - 1].middle + captions[i].middle) * 0.5f);
        const int right = i + 1 == captions.size() ? panel.corner.x + panel.size.x
                                                     : int((captions[i].middle + captions[i + 1].middle) * 0.5f);
        EXPECT_GT(right - left, 20) << "the box has a place of its own";
        // White text on either border of the caption's place runs into the next caption.
        EXPECT_EQ(view.Count({left - 1, top}, {3, height}, IsWhite), 0) << "nothing crosses the left border";
        EXPECT_EQ(view.Count({right - 1, top}, {3, height}, IsWhite), 0) << "nothing crosses the right border";
    }
    EXPECT_EQ(view.Count({panel.corner.x + panel.size.x, top}, {view.width, height}, IsWhite), 0)
        << "no caption beyond the panel";
}
} // namespace

namespace
{
bool IsReddish(const glm::ivec4& c)
{
    return c.r > c.g + 25 && c.r > c.b + 25;
}

// The message of the O key stands over the volume, drawn with the emission model that
// the volume's final copy blends over the scene: the message's red text shows where
// the volume is, in the middle of the view. The volume is made thin enough to see
// through: at the shipped opacity the test's bright box is as opaque as any bright
// feature tens of voxels deep, and would hide the room's screen behind it.
TEST_F(DesktopWindow, TheDemoModeMessageShowsOverTheVolume)
{
    auto* project = BaseProject::ToVoxelProject(GetCore()->GetProject());
    ASSERT_NE(project, nullptr);
    RenderSchemes* schemes = project->GetRenderSchemes();
    ASSERT_NE(schemes, nullptr);
    schemes->ActivateRender(0, true);
    RenderSchemes::Render& render = schemes->GetCurrentRender();
    render.EnableOption("MAXPROJECTION", false, true);
    render.EnableOption("EMISSION", true, true);
    RenderSchemes::Render::Parameter* opacity = render.FindFloatParameter("Opacity");
    ASSERT_NE(opacity, nullptr);
    opacity->value = std::log(0.08f);
    schemes->ApplyCurrentRender();
    ConfigManager::SetBoolVariable("demoMode", false);
    Frames(3);

    // The middle of the view, where the volume stands.
    const glm::ivec2 corner(kWidth / 3, kHeight * 2 / 5);
    const glm::ivec2 size(kWidth / 3, kHeight / 5);
    const ZvTest::Picture before = Window();
    EXPECT_GT(before.Count(corner, size, [](const glm::ivec4& c) { return c.r > 100; }), size.x * size.y / 2)
        << "the volume fills the middle";
    // Seen through the volume the screen's own lines leave a few reddish pixels at
    // their edges; the message adds its lines of red text.
    const int reddishBefore = before.Count(corner, size, IsReddish);
    EXPECT_LT(reddishBefore, 50);

    Tap(GLFW_KEY_O);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("demoMode"));
    const ZvTest::Picture after = Window();
    ZvTest::SavePicture(after, "demo-mode");
    EXPECT_GT(after.Count(corner, size, IsReddish), reddishBefore + 200) << "the message's text over the volume";
    // The HUD's line across the middle reads: white letters on a dark band, over the
    // bright volume as over the room.
    const glm::ivec2 band(kWidth / 8, kHeight / 2 - 18);
    const glm::ivec2 bandSize(kWidth * 3 / 4, 36);
    EXPECT_GT(after.Count(band, bandSize, ZvTest::IsWhite), 500) << "white letters";
    EXPECT_GT(after.Count(band, bandSize, [](const glm::ivec4& c) { return std::max({c.r, c.g, c.b}) < 140; }),
              bandSize.x * bandSize.y / 2)
        << "a dark band behind them";
    Tap(GLFW_KEY_O);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("demoMode"));
}
} // namespace

namespace
{
bool WaitForProfiler(bool open)
{
    for (int i = 0; i < 500 && ProfilerWindow::Instance().IsOpen() != open; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ProfilerWindow::Instance().IsOpen() == open;
}

// Alt+P in the window opens the profiler wholly inside the screen's work area, and
// Alt+P in the profiler, where the focus then is, closes it again.
TEST_F(DesktopWindow, AltPOpensTheProfilerInsideTheScreenAndClosesIt)
{
    m_key(m_window, GLFW_KEY_P, 0, GLFW_PRESS, GLFW_MOD_ALT);
    m_key(m_window, GLFW_KEY_P, 0, GLFW_RELEASE, GLFW_MOD_ALT);
    Frames(1);
    ASSERT_TRUE(WaitForProfiler(true));
    GLFWwindow* profiler = ProfilerWindow::Instance().GetWindow();
    ASSERT_NE(profiler, nullptr);

    int x = 0, y = 0, width = 0, height = 0;
    glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &x, &y, &width, &height);
    int left = 0, top = 0, w = 0, h = 0;
    glfwGetWindowPos(profiler, &left, &top);
    glfwGetWindowSize(profiler, &w, &h);
    EXPECT_GE(left, x);
    EXPECT_GE(top, y);
    EXPECT_LE(left + w, x + width) << "the profiler is " << w << " wide on a screen of " << width;
    EXPECT_LE(top + h, y + height) << "the profiler is " << h << " high on a screen of " << height;
    EXPECT_GT(w, width / 2);
    EXPECT_GT(h, height / 2);

    const GLFWkeyfun key = glfwSetKeyCallback(profiler, nullptr);
    glfwSetKeyCallback(profiler, key);
    ASSERT_NE(key, nullptr);
    key(profiler, GLFW_KEY_P, 0, GLFW_PRESS, GLFW_MOD_ALT);
    key(profiler, GLFW_KEY_P, 0, GLFW_RELEASE, GLFW_MOD_ALT);
    Frames(1);
    EXPECT_TRUE(WaitForProfiler(false)) << "Alt+P in the profiler closes it";
    ProfilerWindow::Instance().Close();
    EXPECT_EQ(ProfilerWindow::LiveWindows(), 0);
}
} // namespace

namespace
{
// The first frame at a new window size already shows the device panel laid out for
// that size, in its corner, and none of its words stacked in the top-left corner.
TEST_F(DesktopWindow, TheFirstFrameAtANewSizeShowsTheDevicePanelInPlace)
{
    GUIElement* panel = GetCore()->GetVRSelector()->GetPanel();
    ASSERT_NE(panel, nullptr);
    GUIElement* screenshot = panel->FindChild("catalogue");
    ASSERT_NE(screenshot, nullptr);

    glfwSetWindowSize(m_window, 640, 400);
    Frames(1);
    const PixelRect first = InWindow(*screenshot);
    const ZvTest::Picture window = Window();
    ZvTest::SavePicture(window, "first-frame-640x400");
    Frames(2);
    const PixelRect settled = InWindow(*screenshot);
    EXPECT_EQ(window.width, 640);
    EXPECT_NEAR(first.corner.x, settled.corner.x, 1);
    EXPECT_NEAR(first.corner.y, settled.corner.y, 1);
    EXPECT_NEAR(first.size.x, settled.size.x, 1);
    EXPECT_NEAR(first.size.y, settled.size.y, 1);
    EXPECT_GT(window.Count(settled.corner, settled.size, IsWhite), 10) << "\"Screenshot\" in its button";
    EXPECT_EQ(window.Count({0, 0}, {200, 24}, IsWhite), 0) << "no words in the top-left corner";

    glfwSetWindowSize(m_window, kWidth, kHeight);
    Frames(3);
}
} // namespace

namespace
{
// In the room at its full light, as it stands while no project is open, the device
// panel's white words stay readable over the floor: the ground of each word, what
// most of its rectangle shows, keeps the contrast that small text needs (4.5 : 1) to
// the white letters.
TEST_F(DesktopWindow, TheDevicePanelsWordsReadOverTheLitRoom)
{
    RoomManager* room = GetCore()->GetRoom();
    ASSERT_NE(room, nullptr);
    const bool automatic = ConfigManager::GetBoolVariable("useAutoRoomBrightness");
    const float brightness = ConfigManager::GetFloatVariable("roomBrightness");
    ConfigManager::SetBoolVariable("useAutoRoomBrightness", false);
    ConfigManager::SetFloatVariable("roomBrightness", 1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(room->GetBrightness(), 1.0f);
    GUIElement* panel = GetCore()->GetVRSelector()->GetPanel();
    ASSERT_NE(panel, nullptr);
    const ZvTest::Picture window = Window();
    ZvTest::SavePicture(window, "device-panel-lit-room");
    for (const char* name : kDevicePanelLabels)
    {
        SCOPED_TRACE(name);
        GUIElement* label = panel->FindChild(name);
        ASSERT_NE(label, nullptr);
        const PixelRect r = InWindow(*label);
        std::vector<double> luminances;
        window.Count(r.corner, r.size, [&](const glm::ivec4& c) {
            luminances.push_back(ZvTest::Luminance(c));
            return false;
        });
        ASSERT_FALSE(luminances.empty());
        std::nth_element(luminances.begin(), luminances.begin() + luminances.size() / 2, luminances.end());
        const double ground = luminances[luminances.size() / 2];
        EXPECT_GT(window.Count(r.corner, r.size, IsWhite), 10) << "white letters";
        EXPECT_GE((1.0 + 0.05) / (ground + 0.05), 4.5) << "the ground's luminance is " << ground;
    }
    ConfigManager::SetBoolVariable("useAutoRoomBrightness", automatic);
    ConfigManager::SetFloatVariable("roomBrightness", brightness);
    Frames(2);
}
} // namespace
