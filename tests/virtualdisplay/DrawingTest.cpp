#include "DisplayFixture.h"

#include "configsettings/ConfigManager.h"
#include "sharedconstants/RadialDirections.h"
#include "support/ScriptedVRDevice.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/FlipMenuSphere.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqscene/SceneNode.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace VirtualDisplayViews;
using ZvTest::MakeScriptedController;
using ZvTest::Rgba;

constexpr int kTarget = 256;
constexpr uint32_t kBackground = Rgba(0, 0, 0, 255);

// Each view's own solid colour.
uint32_t ColourOf(int view)
{
    static const uint32_t colours[kViewCount] = {
        Rgba(255, 0, 0),   Rgba(0, 255, 0),   Rgba(0, 0, 255),     Rgba(255, 255, 0), Rgba(255, 0, 255),
        Rgba(0, 255, 255), Rgba(255, 255, 255), Rgba(255, 128, 0), Rgba(128, 0, 255), Rgba(0, 128, 255),
        Rgba(128, 255, 0), Rgba(255, 0, 128), Rgba(0, 0, 0),       Rgba(0, 0, 0),
    };
    return colours[view];
}

glm::vec4 AsColour(uint32_t rgba)
{
    return glm::vec4(float(rgba & 0xFF), float((rgba >> 8) & 0xFF), float((rgba >> 16) & 0xFF),
                     float((rgba >> 24) & 0xFF)) /
           255.0f;
}

// A camera that sees a view slanted: from in front of its centre, moved aside and up,
// far enough back to take in the whole rectangle.
struct Viewer
{
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};

    Viewer(const glm::mat4& world, glm::vec2 halfSize)
    {
        const glm::vec3 centre(world[3]);
        const glm::vec3 x(world[0]);
        const glm::vec3 y(world[1]);
        const glm::vec3 n = glm::normalize(glm::vec3(world[2]));
        const float extent = std::max(halfSize.x * glm::length(x), halfSize.y * glm::length(y));
        const float distance = 2.5f * extent / std::tan(glm::radians(30.0f));
        eye = centre + distance * n + 0.35f * distance * glm::normalize(x) + 0.2f * distance * glm::normalize(y);
        view = glm::lookAt(eye, centre, glm::normalize(y));
        projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.01f * distance, 10.0f * distance);
    }

    glm::vec2 Project(const glm::vec3& p) const
    {
        const glm::vec4 clip = projection * view * glm::vec4(p, 1.0f);
        return (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * float(kTarget);
    }

    // The ray from the eye through the centre of a pixel.
    ZvTest::Ray Through(glm::ivec2 pixel) const
    {
        const glm::vec2 ndc = (glm::vec2(pixel) + 0.5f) / float(kTarget) * 2.0f - 1.0f;
        const glm::mat4 inverse = glm::inverse(projection * view);
        glm::vec4 far = inverse * glm::vec4(ndc, 1.0f, 1.0f);
        far /= far.w;
        return {eye, glm::normalize(glm::vec3(far) - eye)};
    }

    TQ::Camera Camera() const
    {
        TQ::Camera camera;
        camera.SetMatrices(view, projection);
        return camera;
    }
};

class DrawingTest : public ZvTest::DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ConfigManager::SetFloatVariable("menuBrightness", 1.0f);
        // The display stays where it was built rather than before the host's camera.
        m_display->SetHandleObjectTransform(glm::mat4(1.0f));
        m_target.SetStencil(true);
        ASSERT_EQ(m_target.Init(kTarget, kTarget, true, false, true, false), 0);
        for (int view = 0; view < kViewCount; ++view)
            Fill(view, ColourOf(view));
        m_first = MakeScriptedController("first");
        m_second = MakeScriptedController("second");
    }

    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        m_target.Release();
        DisplayTest::TearDown();
    }

    void Fill(int view, uint32_t colour)
    {
        m_display->Bind(view);
        const glm::vec4 c = AsColour(colour);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
        m_display->UnBind();
    }

    // Draws the display into the target as the scene pass leaves the state: the
    // stencil test on, cleared, written only where the display asks.
    void DrawInto(const Viewer& viewer, bool menuOpen, bool skipStencil = false, bool depthTest = true)
    {
        m_target.Bind();
        glViewport(0, 0, kTarget, kTarget);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearStencil(0);
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilMask(0);
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        const TQ::Camera camera = viewer.Camera();
        m_display->Draw(&camera, menuOpen, skipStencil);
        glDisable(GL_DEPTH_TEST);
        m_target.BindRead();
    }

    uint32_t Pixel(glm::vec2 at) const { return ReadPixel(int(std::floor(at.x)), int(std::floor(at.y))); }

    // The view's rectangle as the hit test sees it (Part of the pointing half).
    glm::vec2 HalfSize(int view) const
    {
        const float w = m_display->GetPanelSize().x;
        const float a = m_display->GetAngle();
        switch (view)
        {
        case kMainScreen: return {std::sin(a) * w, m_display->GetPanelSize().y};
        case kStrip: return {std::sin(0.612f * a) * w, 0.12f};
        case kStripRight:
        case kStripLeft: return {std::sin(0.4f * a) * w, 0.08f};
        case kToolMenuRight:
        case kToolMenuLeft: return {std::sin(0.4f * a) * w, 0.4f};
        case kPrompt: return {std::sin(0.65f * a) * w, m_display->GetPromptHeight()};
        case kToolList: return {0.52f * a * w, 0.4f};
        case kWrist: return {std::sin(m_display->GetWristAngle()) * m_display->GetWristSize().x,
                             m_display->GetWristSize().y};
        default: return {0.0f, 0.0f};
        }
    }

    // The world matrix of a radial menu panel when fully grown.
    glm::mat4 RadialPanel(bool first) const
    {
        return m_display->GetRadialTransform(first) * glm::scale(glm::mat4(1.0f), glm::vec3(0.65f)) *
               m_display->GetViewPlacement(VirtualDisplay::kRadialSlot);
    }

    // A camera on the view's centre, for views shown or not; radial views use their panel.
    Viewer ViewerOf(int view)
    {
        m_display->UpdatePlacement(true);
        if (view == kRadialFirst || view == kRadialSecond)
            return Viewer(RadialPanel(view == kRadialFirst), glm::vec2(std::sin(0.1f) * 0.8f, 0.08f));
        return Viewer(ViewMatrix(view), HalfSize(view));
    }

    // Shows only the view (with both controllers set, so the wrist and radial views can be).
    void ShowOnly(int view)
    {
        HideAll();
        m_display->SetControllers(m_first, m_second);
        m_display->SetViewVisible(view, true);
    }

    bool CentreShows(int view, bool menuOpen)
    {
        const Viewer viewer = ViewerOf(view);
        const glm::vec3 centre(view == kRadialFirst || view == kRadialSecond ? RadialPanel(view == kRadialFirst)[3]
                                                                             : ViewMatrix(view)[3]);
        DrawInto(viewer, menuOpen);
        return Pixel(viewer.Project(centre)) == ColourOf(view);
    }

    FBO m_target;
    std::shared_ptr<ZvTest::ScriptedController> m_first;
    std::shared_ptr<ZvTest::ScriptedController> m_second;
};

// Seen slanted, every view fills exactly the rectangle that the pointer's hit test
// finds: a pixel just inside each edge shows the view and its ray hits the view, a
// pixel just outside shows what is behind and its ray misses it.
TEST_F(DrawingTest, EachViewCoversExactlyTheRectangleThatThePointerHits)
{
    for (int view : {kMainScreen, kStrip, kToolMenuRight, kStripLeft, kPrompt, kToolList, kWrist})
    {
        SCOPED_TRACE(view);
        ShowOnly(view);
        const Viewer viewer = ViewerOf(view);
        const glm::mat4 world = ViewMatrix(view);
        const glm::vec2 half = HalfSize(view);
        DrawInto(viewer, true);

        const glm::vec2 corners[4] = {
            viewer.Project(glm::vec3(world * glm::vec4(-half.x, -half.y, 0, 1))),
            viewer.Project(glm::vec3(world * glm::vec4(half.x, -half.y, 0, 1))),
            viewer.Project(glm::vec3(world * glm::vec4(half.x, half.y, 0, 1))),
            viewer.Project(glm::vec3(world * glm::vec4(-half.x, half.y, 0, 1))),
        };
        const glm::vec2 centre = viewer.Project(glm::vec3(world[3]));
        for (int edge = 0; edge < 4; ++edge)
        {
            SCOPED_TRACE(edge);
            const glm::vec2 a = corners[edge];
            const glm::vec2 b = corners[(edge + 1) % 4];
            const glm::vec2 middle = (a + b) * 0.5f;
            glm::vec2 inward = glm::normalize(glm::vec2(a.y - b.y, b.x - a.x));
            if (glm::dot(inward, centre - middle) < 0.0f)
                inward = -inward;
            const glm::ivec2 inside(glm::floor(middle + 2.5f * inward));
            const glm::ivec2 outside(glm::floor(middle - 2.5f * inward));
            ASSERT_TRUE(inside.x > 0 && inside.y > 0 && inside.x < kTarget && inside.y < kTarget);
            ASSERT_TRUE(outside.x > 0 && outside.y > 0 && outside.x < kTarget && outside.y < kTarget);
            EXPECT_EQ(ReadPixel(inside.x, inside.y), ColourOf(view));
            EXPECT_EQ(ReadPixel(outside.x, outside.y), kBackground);
            EXPECT_EQ(Hit(viewer.Through(inside)).view, view);
            EXPECT_LT(Hit(viewer.Through(outside)).distance, 0.0f);
        }
    }
}

// The main screen, its strip, the right tool menu and the prompt drawn together:
// each shows where the pointer finds it.
TEST_F(DrawingTest, TheOpenMenusShowWhereThePointerFindsThem)
{
    HideAll();
    for (int view : {kMainScreen, kStrip, kToolMenuRight, kPrompt})
        m_display->SetViewVisible(view, true);
    m_display->UpdatePlacement(true);
    const Viewer viewer(ViewMatrix(kMainScreen), glm::vec2(1.2f, 0.75f));
    DrawInto(viewer, true);

    struct Spot
    {
        int view;
        glm::vec2 local; // a point of the view that no other view covers
    };
    for (const Spot& spot : {Spot{kMainScreen, {0.0f, -0.3f}}, Spot{kStrip, {0.0f, 0.0f}},
                             Spot{kToolMenuRight, {0.0f, 0.0f}}, Spot{kPrompt, {0.0f, 0.0f}}})
    {
        SCOPED_TRACE(spot.view);
        const glm::vec2 at = viewer.Project(glm::vec3(ViewMatrix(spot.view) * glm::vec4(spot.local, 0, 1)));
        EXPECT_EQ(Pixel(at), ColourOf(spot.view));
        // While the prompt shows only it can be pointed at.
        m_display->SetViewVisible(kPrompt, spot.view == kPrompt);
        EXPECT_EQ(Hit(viewer.Through(glm::ivec2(glm::floor(at)))).view, spot.view);
        m_display->SetViewVisible(kPrompt, true);
    }
}

// Views 0 to 5 fade in over 500 ms after TrigerFadeOut; the prompt, the tool list,
// the wrist menu and the radial menus do not fade.
TEST_F(DrawingTest, FadeOutHidesTheScreenViewsForHalfASecond)
{
    struct Case
    {
        int view;
        bool fades;
    };
    const Case cases[] = {{kMainScreen, true},  {kStrip, true},  {kStripRight, true}, {kToolMenuLeft, true},
                          {kPrompt, false},     {kToolList, false}, {kWrist, false},  {kRadialFirst, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.view);
        ShowOnly(c.view);
        m_display->TrigerFadeOut();
        const uint64_t start = m_now;
        EXPECT_EQ(CentreShows(c.view, true), !c.fades);
        m_now = start + 250;
        const Viewer viewer = ViewerOf(c.view);
        DrawInto(viewer, true);
        if (c.fades)
        {
            // Half way, half the colour over the black background.
            const glm::vec3 centre(ViewMatrix(c.view)[3]);
            const glm::vec4 seen = AsColour(Pixel(viewer.Project(centre)));
            const glm::vec4 full = AsColour(ColourOf(c.view));
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(seen[i], 0.5f * full[i], 0.02f);
        }
        m_now = start + 500;
        EXPECT_TRUE(CentreShows(c.view, true));
    }
}

// With the main menu closed only the prompt, the wrist and the radial menus show; a
// locked right tool menu brings itself and its strip back, and lets the tool list
// show. Every panel drawn counts one draw call of two triangles.
TEST_F(DrawingTest, AClosedMenuShowsOnlyThePromptTheWristTheRadialMenusAndLockedSides)
{
    struct Case
    {
        int view;
        bool unlocked; // shown with nothing locked
        bool locked;   // shown with view 4 locked
    };
    const Case cases[] = {
        {kMainScreen, false, false},  {kStrip, false, false},        {kStripRight, false, true},
        {kStripLeft, false, false},   {kToolMenuRight, false, true}, {kToolMenuLeft, false, false},
        {kToolList, false, true},     {kPrompt, true, true},         {kWrist, true, true},
        {kRadialFirst, true, true},   {kRadialSecond, true, true},
    };
    for (bool lock : {false, true})
    {
        m_display->SetViewLocked(kToolMenuRight, lock);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.view) + (lock ? " locked" : ""));
            ShowOnly(c.view);
            FrameStatistics::GetInstance().Update(0.0f);
            const bool shown = CentreShows(c.view, false);
            FrameStatistics::GetInstance().Update(0.0f);
            EXPECT_EQ(shown, lock ? c.locked : c.unlocked);
            EXPECT_EQ(FrameStatistics::GetInstance().GetLastDrawCalls(), shown ? 1 : 0);
            EXPECT_EQ(FrameStatistics::GetInstance().GetLastTriangles(), shown ? 2 : 0);
        }
    }
    // The same views all show with the main menu open.
    m_display->SetViewLocked(kToolMenuRight, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.view);
        ShowOnly(c.view);
        EXPECT_TRUE(CentreShows(c.view, true));
    }
    // The spare surface is never drawn.
    ShowOnly(kSpare);
    FrameStatistics::GetInstance().Update(0.0f);
    DrawInto(ViewerOf(kMainScreen), true);
    FrameStatistics::GetInstance().Update(0.0f);
    EXPECT_EQ(FrameStatistics::GetInstance().GetLastDrawCalls(), 0);
    // Without the second controller the wrist and the second radial menu do not show.
    for (int view : {kWrist, kRadialSecond})
    {
        ShowOnly(view);
        m_display->SetControllers(m_first, nullptr);
        EXPECT_FALSE(CentreShows(view, true)) << view;
    }
}

// The prompt marks the stencil, so the main screen, drawn after it, leaves it alone;
// skipping the stencil draws the main screen over it.
TEST_F(DrawingTest, ThePromptHidesTheMainScreenBehindItUnlessTheStencilIsSkipped)
{
    HideAll();
    m_display->SetViewVisible(kMainScreen, true);
    m_display->SetViewVisible(kPrompt, true);
    const Viewer viewer = ViewerOf(kMainScreen);
    const glm::vec2 prompt = viewer.Project(glm::vec3(ViewMatrix(kPrompt)[3]));
    const glm::vec2 mainOnly = viewer.Project(glm::vec3(ViewMatrix(kMainScreen) * glm::vec4(0.0f, -0.35f, 0, 1)));

    // Without the depth test, only the stencil decides what stays.
    DrawInto(viewer, true, false, false);
    EXPECT_EQ(Pixel(prompt), ColourOf(kPrompt));
    EXPECT_EQ(Pixel(mainOnly), ColourOf(kMainScreen));
    DrawInto(viewer, true, true, false);
    EXPECT_EQ(Pixel(prompt), ColourOf(kMainScreen));
    EXPECT_EQ(Pixel(mainOnly), ColourOf(kMainScreen));
}

// A radial panel grows from nothing to 0.65 of its placement's size over 200 ms,
// about the controller's radial frame.
TEST_F(DrawingTest, ARadialMenuGrowsToItsSizeOverTheFirst200Milliseconds)
{
    ShowOnly(kRadialFirst);
    const Viewer viewer = ViewerOf(kRadialFirst);
    const float half = std::sin(0.1f) * 0.8f;
    m_display->StartScaleTimer(true);
    const uint64_t start = m_now;

    DrawInto(viewer, false);
    EXPECT_EQ(Pixel(viewer.Project(glm::vec3(RadialPanel(true)[3]))), kBackground);
    for (const auto& [elapsed, growth] : {std::pair<uint64_t, float>{100, 0.5f}, {200, 1.0f}, {5000, 1.0f}})
    {
        SCOPED_TRACE(elapsed);
        m_now = start + elapsed;
        DrawInto(viewer, false);
        const glm::mat4 panel = m_display->GetRadialTransform(true) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(0.65f * growth)) *
                                m_display->GetViewPlacement(VirtualDisplay::kRadialSlot);
        const auto at = [&](float x) { return viewer.Project(glm::vec3(panel * glm::vec4(x * half, 0, 0, 1))); };
        EXPECT_EQ(Pixel(at(0.0f)), ColourOf(kRadialFirst));
        EXPECT_EQ(Pixel(at(0.9f)), ColourOf(kRadialFirst));
        EXPECT_EQ(Pixel(at(1.1f)), kBackground);
    }
}

// The markers of the radial sections, as queued to the sphere batch.
class RadialMarkerTest : public DrawingTest
{
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        m_materials = std::make_unique<MaterialFactory>();
        m_spheres = std::make_unique<FlipMenuSphere>(m_materials.get(), m_host.camera.get());
        m_display->SetMarkerSpheres(m_spheres.get());
        m_display->SetControllers(m_first, m_second);
        HideAll();
        for (bool first : {true, false})
        {
            m_display->SetActiveRadialSections(first, 0xFF);
            m_display->SetRadialTransform(glm::translate(glm::mat4(1.0f), glm::vec3(first ? 1.0f : -1.0f, 0, 0)),
                                          first);
        }
    }

    void TearDown() override
    {
        m_display->SetMarkerSpheres(nullptr);
        m_spheres.reset();
        m_materials.reset();
        DrawingTest::TearDown();
    }

    struct Marker
    {
        int section;
        float scale;
        bool lit;
    };

    // The markers one frame queues; they come in the order of the active sections.
    std::vector<Marker> Frame(int view, int selected, int active = 0xFF)
    {
        std::vector<int> sections;
        for (int section = 0; section < 8; ++section)
            if (active & (1 << section))
                sections.push_back(section);
        HideAll();
        m_display->SetViewVisible(view, true);
        const bool first = view == kRadialFirst || view == kRadialMarkersFirst;
        m_display->SetSelectedRadial(selected, first);
        m_spheres->Clear();
        m_display->Update(0.0f);
        const Viewer viewer = ViewerOf(kRadialFirst);
        DrawInto(viewer, false);
        // A second eye or pass of the same frame queues nothing more.
        DrawInto(viewer, false);

        const glm::mat4 frame =
            m_display->GetRadialTransform(first) * glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(1, 0, 0));
        const std::vector<glm::mat4>& instances = m_spheres->GetModel()->GetLocalMatrices();
        const std::vector<glm::vec4>& colours =
            m_spheres->GetModel()->FindChild(FlipMenuSphere::kSphereNode)->GetProxies().front().GetColors();
        EXPECT_EQ(instances.size(), colours.size());
        const glm::vec4 lit = RenderProxy::Linearise(glm::vec4(0.3f, 0.61f, 0.74f, 0.4f));
        const glm::vec4 dark = RenderProxy::Linearise(glm::vec4(0.235f, 0.235f, 0.235f, 0.275f));
        std::vector<Marker> markers;
        EXPECT_EQ(instances.size(), sections.size());
        for (size_t i = 0; i < instances.size() && i < colours.size() && i < sections.size(); ++i)
        {
            const int section = sections[i];
            const glm::vec3 expected(frame * glm::vec4(0.1f * RadialDirectionToVector(section), 1.0f));
            EXPECT_NEAR(glm::distance(glm::vec3(instances[i][3]), expected), 0.0f, 1e-5f) << section;
            EXPECT_TRUE(colours[i] == lit || colours[i] == dark) << section;
            markers.push_back({section, glm::length(glm::vec3(instances[i][0])), colours[i] == lit});
        }
        return markers;
    }

    static std::vector<int> Lit(const std::vector<Marker>& markers, float scale)
    {
        std::vector<int> lit;
        for (const Marker& m : markers)
        {
            EXPECT_NEAR(m.scale, m.lit ? scale : 1.0f, 1e-5f) << m.section;
            if (m.lit)
                lit.push_back(m.section);
        }
        return lit;
    }

    std::unique_ptr<MaterialFactory> m_materials;
    std::unique_ptr<FlipMenuSphere> m_spheres;
};

TEST_F(RadialMarkerTest, MarkerViewsLightTheSelectedRowAndRadialViewsOnlyTheSelection)
{
    struct Case
    {
        int view;
        int selected;
        std::vector<int> lit;
        float scale;
    };
    const Case cases[] = {
        {kRadialMarkersFirst, 5, {0, 5}, 1.25f},  {kRadialMarkersFirst, 6, {1, 6}, 1.25f},
        {kRadialMarkersSecond, 4, {0, 4}, 1.1f},  {kRadialMarkersSecond, 7, {1, 7}, 1.1f},
        {kRadialMarkersSecond, 2, {2}, 1.1f},     {kRadialFirst, 5, {5}, 1.1f},
        {kRadialSecond, 6, {6}, 1.1f},            {kRadialFirst, 9, {}, 1.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.view) + " selects " + std::to_string(c.selected));
        const std::vector<Marker> markers = Frame(c.view, c.selected);
        EXPECT_EQ(markers.size(), 8u);
        EXPECT_EQ(Lit(markers, c.scale), c.lit);
    }
}

TEST_F(RadialMarkerTest, OnlyActiveSectionsOfAShownMenuOfASetControllerGetMarkers)
{
    m_display->SetActiveRadialSections(true, 0b00100101);
    const std::vector<Marker> markers = Frame(kRadialFirst, 2, 0b00100101);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(Lit(markers, 1.1f), std::vector<int>{2});

    m_display->SetControllers(m_first, nullptr);
    EXPECT_TRUE(Frame(kRadialMarkersSecond, 0, 0).empty());
    m_display->SetControllers(m_first, m_second);
    HideAll();
    m_spheres->Clear();
    m_display->Update(0.0f);
    DrawInto(ViewerOf(kMainScreen), true);
    EXPECT_EQ(m_spheres->GetInstanceCount(), 0u);
}

// Markers grow with their menu: nothing at the start of the timer, full size after 200 ms.
TEST_F(RadialMarkerTest, MarkersGrowWithTheirMenu)
{
    m_display->StartScaleTimer(true);
    const uint64_t start = m_now;
    for (const auto& [elapsed, scale] : {std::pair<uint64_t, float>{0, 0.0f}, {100, 0.5f}, {200, 1.0f}, {900, 1.0f}})
    {
        SCOPED_TRACE(elapsed);
        m_now = start + elapsed;
        HideAll();
        m_display->SetViewVisible(kRadialMarkersFirst, true);
        m_display->SetSelectedRadial(3, true);
        m_spheres->Clear();
        m_display->Update(0.0f);
        DrawInto(ViewerOf(kRadialFirst), false);
        const std::vector<glm::mat4>& instances = m_spheres->GetModel()->GetLocalMatrices();
        ASSERT_EQ(instances.size(), 8u);
        EXPECT_NEAR(glm::length(glm::vec3(instances[0][0])), scale, 1e-5f);
        EXPECT_NEAR(glm::length(glm::vec3(instances[3][0])), 1.25f * scale, 1e-5f);
    }
}
} // namespace

// A panel's picture holds its colours as the GUI pass leaves them, multiplied by
// their alpha; over a white room in the eye's sRGB target, a background of
// (32, 32, 36, 230) hides the white as its alpha says, blended as the colours read.
TEST_F(DrawingTest, APanelHidesWhatIsBehindItAsItsAlphaSays)
{
    ShowOnly(kMainScreen);
    const float alpha = 230.0f / 255.0f;
    m_display->Bind(kMainScreen);
    glClearColor(32.0f / 255.0f * alpha, 32.0f / 255.0f * alpha, 36.0f / 255.0f * alpha, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    m_display->UnBind();

    FBO eye;
    eye.SetStencil(true);
    ASSERT_EQ(eye.Init(kTarget, kTarget, true, false, true, true), 0);
    eye.Bind();
    glViewport(0, 0, kTarget, kTarget);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // As the scene pass leaves the state for the menus.
    glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_DEPTH_TEST);
    const Viewer viewer = ViewerOf(kMainScreen);
    const TQ::Camera camera = viewer.Camera();
    m_display->Draw(&camera, true, true);
    glDisable(GL_DEPTH_TEST);
    EXPECT_TRUE(glIsEnabled(GL_FRAMEBUFFER_SRGB)) << "the state is left as found";
    glDisable(GL_FRAMEBUFFER_SRGB);
    eye.BindRead();
    const glm::vec4 seen = AsColour(Pixel(viewer.Project(glm::vec3(ViewMatrix(kMainScreen)[3])))) * 255.0f;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    eye.Release();
    const glm::vec3 expected = alpha * glm::vec3(32.0f, 32.0f, 36.0f) + (1.0f - alpha) * 255.0f;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(seen[i], expected[i], 4.0f) << "channel " << i;
}
