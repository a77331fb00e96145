#include "inworld/HUD.h"
#include "inworld/gl/InWorldGLFixture.h"

#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace
{
class HUDTest : public ZvTest::InWorldGLTest
{
protected:
    void SetUp() override
    {
        InWorldGLTest::SetUp();
        ConfigManager::SetBoolVariable("grabMove", false);
        m_renderer.Init();
        m_labels.Init();
        m_host.renderer = &m_renderer;
        m_host.labels = &m_labels;
        m_hud = std::make_unique<HUD>(m_host);
        m_hud->Init(glm::ivec2(192, 108), glm::ivec2(50, 50));
    }

    void TearDown() override
    {
        m_hud.reset();
        ConfigManager::SetBoolVariable("grabMove", false);
        InWorldGLTest::TearDown();
    }

    // The number of alpha-plane vertices DrawAll queues this frame.
    size_t DrawnPlaneVertices()
    {
        m_renderer.Clear(false);
        m_hud->DrawAll();
        return m_renderer.GetAlphaPlanes().size();
    }

    GUIElement* Element(const char* name) const { return m_hud->GetGUI()->FindChild(name); }

    float ProgressPercent() const
    {
        for (const LayoutAnchor& anchor : Element("ProgressValue")->GetLayoutAnchors())
            if (anchor.kind == LayoutAnchor::Width)
                return anchor.value;
        return -1.0f;
    }

    ZvTest::FakeHudHost m_host;
    GeometryRenderer m_renderer{0};
    LabelTextureFactory m_labels;
    std::unique_ptr<HUD> m_hud;
};

TEST_F(HUDTest, TheTemplateStartsWithEverythingButTheGrabHintHidden)
{
    ASSERT_NE(m_hud->GetGUI(), nullptr);
    for (const char* name : {"MicOffIcon", "GrabToMove", "ProgressBar", "ProgressBarOverlay", "RecordingPanel"})
    {
        ASSERT_NE(Element(name), nullptr) << name;
        EXPECT_FALSE(Element(name)->IsVisible()) << name;
    }
    ASSERT_NE(dynamic_cast<GUILabel*>(Element("Timestamp")), nullptr);

    ConfigManager::SetBoolVariable("grabMove", true);
    m_hud->Init(glm::ivec2(192, 108), glm::ivec2(50, 50));
    EXPECT_TRUE(Element("GrabToMove")->IsVisible());
    m_host.mirror = true;
    m_hud->Init(glm::ivec2(192, 108), glm::ivec2(50, 50));
    EXPECT_FALSE(Element("GrabToMove")->IsVisible());
}

TEST_F(HUDTest, MessagesLastTheirDurationOnTheProcessClock)
{
    m_hud->ShowMessage("Never", 0);
    EXPECT_EQ(DrawnPlaneVertices(), 0u);

    m_hud->ShowMessage("Three seconds", 3000);
    ASSERT_TRUE(m_hud->GetMessageTexture());
    // The message plane and the GUI plane.
    EXPECT_EQ(DrawnPlaneVertices(), 6u);
    m_host.now += 2999;
    EXPECT_EQ(DrawnPlaneVertices(), 6u);
    m_host.now += 1;
    EXPECT_EQ(DrawnPlaneVertices(), 0u);
    // A negative duration never shows either.
    m_hud->ShowMessage("Negative", -5);
    EXPECT_EQ(DrawnPlaneVertices(), 0u);
}

TEST_F(HUDTest, AFrameMessageLastsOneDrawing)
{
    m_hud->ShowFrameMessage("Which color looks better?");
    EXPECT_EQ(DrawnPlaneVertices(), 6u);
    EXPECT_EQ(DrawnPlaneVertices(), 0u);
    m_hud->ShowFrameMessage("Which color looks better?");
    EXPECT_EQ(DrawnPlaneVertices(), 6u);
}

TEST_F(HUDTest, AWarningKeepsItsIconBesideALaterMessageUntilItsTimeEnds)
{
    m_hud->ShowWarning("Cannot Adjust Table in Mirror Mode", 2000);
    m_host.now += 500;
    m_hud->ShowMessage("Browser window opened", 5000);

    glm::ivec2 size(1);
    EXPECT_EQ(m_hud->GetMessageTexture(),
              m_labels.GetLabelTexture("Browser window opened", glm::vec4(255.0f), glm::vec4(0.0f), 0, size, true));
    // Message, warning icon and GUI plane.
    EXPECT_EQ(DrawnPlaneVertices(), 9u);
    m_host.now += 1500;
    EXPECT_EQ(DrawnPlaneVertices(), 6u);
}

// A message that fits the view stays one line; one wider than the view is broken
// into lines that stand whole across it, in a window of the default size and in a
// narrow one, and so is a warning with its icon beside it, also when it was shown
// before the window took that shape.
TEST_F(HUDTest, MessagesAndWarningsStandWholeAcrossTheView)
{
    m_host.world.SetHeadPosition(glm::vec3(0.0f, 1.6f, 0.0f));
    m_host.camera.SetPosition(m_host.world.GetHeadPosition());
    m_host.camera.SetDirection(glm::vec3(0.0f, 0.0f, -1.0f));
    m_host.camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
    m_host.camera.SetNearFar(0.07f, 100.0f);
    // The corners of every plane queued, in the view's clip space: bottom-left,
    // bottom-right and top-left given, top-right their sum less the first.
    const auto farthestCorner = [&] {
        m_renderer.Clear(false);
        m_hud->DrawAll();
        const glm::mat4 toClip = m_host.camera.GetProjection() * m_host.camera.GetView();
        const std::vector<AlphaTexturedItem>& planes = m_renderer.GetAlphaPlanes();
        float widest = 0.0f;
        for (size_t plane = 0; plane + 2 < planes.size(); plane += 3)
        {
            // The GUI's own small panel close to the eye is not a message.
            if (planes[plane].texture == m_hud->GetFrameBuffer()->GetTexture())
                continue;
            const auto corner = [&](size_t i) {
                const GeometryVertex& v = m_renderer.GetVertices()[size_t(planes[plane + i].vertex)];
                return glm::vec3(v.x, v.y, v.z);
            };
            const glm::vec3 corners[] = {corner(0), corner(1), corner(2), corner(1) + corner(2) - corner(0)};
            for (const glm::vec3& c : corners)
            {
                const glm::vec4 clip = toClip * glm::vec4(c, 1.0f);
                widest = std::max({widest, std::abs(clip.x / clip.w), std::abs(clip.y / clip.w)});
            }
        }
        return widest;
    };
    const std::string lost = "The room \"Window Lab\" has closed or cannot be reached any more: you have left it.";
    const std::string unreachable = "The room service could not be reached (http://127.0.0.1:27080), so the room with "
                                    "access code wlab5x cannot be found.";
    const std::string automatic = "Automatic window: the data fills less than a tenth of its range";
    const auto window = [&](float aspect) {
        m_host.camera.SetPerspective(60.0f, aspect);
        m_host.camera.SetFrustum();
        m_host.camera.UpdateMatrices();
    };
    window(1200.0f / 799.0f);
    glm::ivec2 size(1);
    m_hud->ShowMessage("Browser window opened", 3000);
    EXPECT_EQ(m_hud->GetMessageTexture(),
              m_labels.GetLabelTexture("Browser window opened", glm::vec4(255.0f), glm::vec4(0.0f), 0, size, true))
        << "a message that fits stays as it is";
    for (const float aspect : {1200.0f / 799.0f, 0.75f})
    {
        SCOPED_TRACE(aspect);
        window(aspect);
        for (const std::string& text : {automatic, unreachable})
        {
            m_hud->ShowMessage(text, 3000);
            EXPECT_EQ(m_hud->GetMessageText(), text);
            EXPECT_LE(farthestCorner(), 1.0f) << text;
            m_host.now += 5000;
        }
    }
    // A warning's icon is a square as high as its label, so a long warning takes more
    // lines and a wider icon: drawn smaller, it stands whole with it.
    const std::string held = "Another Zovista engine of this user holds the local channel: hosts and scripts reach "
                             "that engine, not this one. To reach this one too, start it with ZV_IPC_FOLDER naming "
                             "a folder of its own.";
    // One shown while the camera still has another shape (the warning of a second
    // engine comes at start, before the window's camera is set up) is fitted to the
    // view the camera then shows, and again when the window changes.
    m_host.camera.SetPerspective(90.0f, 1.0f);
    m_host.camera.SetFrustum();
    m_host.camera.UpdateMatrices();
    m_hud->ShowWarning(held, 30000);
    for (const float aspect : {1200.0f / 799.0f, 0.75f})
    {
        SCOPED_TRACE(aspect);
        window(aspect);
        EXPECT_LE(farthestCorner(), 1.0f) << "the warning fitted to the window";
    }
    m_host.now += 40000;
    for (const float aspect : {1200.0f / 799.0f, 0.75f})
        for (const std::string& text : {lost, held})
        {
            SCOPED_TRACE(text);
            SCOPED_TRACE(aspect);
            window(aspect);
            m_hud->ShowWarning(text, 3000);
            EXPECT_LE(farthestCorner(), 1.0f) << "the warning and its icon";
            m_host.now += 5000;
        }
}

TEST_F(HUDTest, MessagesSitInFrontOfTheHeadAndThePanelGrowsWithAHeadsetAndAHint)
{
    m_host.world.SetHeadPosition(glm::vec3(0.5f, 1.0f, 1.6f));
    const glm::vec3 head = m_host.world.GetHeadPosition();
    const glm::mat4& placement = m_host.camera.GetTransform();
    const glm::vec3 back(placement[2]);

    m_hud->ShowMessage("Hello", 3000);
    m_renderer.Clear(false);
    m_hud->DrawAll();
    ASSERT_EQ(m_renderer.GetAlphaPlanes().size(), 6u);
    const auto depth = [&](size_t item) {
        const GeometryVertex& v = m_renderer.GetVertices()[size_t(m_renderer.GetAlphaPlanes()[item].vertex)];
        return glm::dot(glm::vec3(v.x, v.y, v.z) - head, back);
    };
    EXPECT_NEAR(depth(0), -0.5f, 1e-4f);
    EXPECT_NEAR(depth(3), -0.1f, 1e-4f);

    ConfigManager::SetBoolVariable("grabMove", true);
    m_host.headset = true;
    m_renderer.Clear(false);
    m_hud->DrawAll();
    ASSERT_EQ(m_renderer.GetAlphaPlanes().size(), 6u);
    EXPECT_NEAR(depth(3), -0.7f, 1e-4f);
}

TEST_F(HUDTest, TheProgressValueCountsOnlyWhileTheBarShows)
{
    m_hud->SetProgressValue(0.5f);
    EXPECT_EQ(ProgressPercent(), 0.0f);

    m_hud->ShowProgressBar();
    EXPECT_TRUE(Element("ProgressBar")->IsVisible());
    m_hud->SetProgressValue(0.25f);
    EXPECT_FLOAT_EQ(ProgressPercent(), 25.0f);
    m_hud->SetProgressValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(ProgressPercent(), 25.0f);
    // The bar shows in the GUI plane every frame while it is visible.
    EXPECT_EQ(DrawnPlaneVertices(), 3u);
    const uint64_t renders = m_hud->GetGUIRenderCount();
    m_hud->PreDrawGUI();
    m_hud->PreDrawGUI();
    EXPECT_EQ(m_hud->GetGUIRenderCount(), renders + 2);

    m_hud->HideProgressBar();
    EXPECT_FALSE(Element("ProgressBarOverlay")->IsVisible());
    EXPECT_EQ(ProgressPercent(), 0.0f);
    m_hud->SetProgressValue(0.75f);
    EXPECT_EQ(ProgressPercent(), 0.0f);
}

TEST_F(HUDTest, TheRecordingClockTurnsOrangeThenBoldRed)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {59.9, "<c#EEEEEEFF>0:59</c>"},
        {60.0, "<c#E89C38FF>1:00</c>"},
        {75.0, "<c#E89C38FF>1:15</c>"},
        {90.0, "<b><c#780000FF>1:30</c></b>"},
        {std::nan(""), "<c#EEEEEEFF>0:00</c>"},
    };
    m_host.recording = true;
    auto* label = dynamic_cast<GUILabel*>(Element("Timestamp"));
    ASSERT_NE(label, nullptr);
    for (const Case& c : cases)
    {
        m_host.sessionSeconds = c.seconds;
        m_hud->PreDrawGUI();
        EXPECT_EQ(label->GetText(), c.text) << c.seconds;
        EXPECT_TRUE(Element("RecordingPanel")->IsVisible());
    }

    // Recording ends: the panel goes in one more rendering, then the GUI rests.
    m_host.recording = false;
    m_hud->PreDrawGUI();
    EXPECT_FALSE(Element("RecordingPanel")->IsVisible());
    const uint64_t renders = m_hud->GetGUIRenderCount();
    m_hud->PreDrawGUI();
    EXPECT_EQ(m_hud->GetGUIRenderCount(), renders);
}

TEST_F(HUDTest, TheScaleBarRoundsToTensFivesAndWholeNumbers)
{
    const std::pair<float, int> rounding[] = {{123.4f, 120}, {125.0f, 130}, {12.3f, 10}, {13.0f, 15}, {3.7f, 4}};
    for (const auto& [v, shown] : rounding)
        EXPECT_EQ(HUD::RoundScaleBarValue(v), shown) << v;

    // x is the length per nominal bar; the bar shows x * 0.015 in the unit that fits.
    struct Case
    {
        float metres;
        bool inVoxels;
        const char* text;
    };
    const Case cases[] = {
        {123.4e-9f, false, "120 nm"}, {3.7e-6f, false, "4 \xCE\xBCm"}, {3.7e-3f, false, "4 mm"},
        {0.13f, false, "15 cm"},      {125.0f, false, "130 "},         {15.0f, true, "15 voxels"},
    };
    for (const Case& c : cases)
    {
        m_hud->UpdateScaleBar(c.metres / 0.015f, c.inVoxels);
        EXPECT_EQ(m_hud->GetScaleBarText(), c.text) << c.metres;
        EXPECT_TRUE(m_hud->GetScaleBarTexture());
    }
    // 15 shown for 15 true.
    EXPECT_NEAR(m_hud->GetScaleBarRatio(), 1.0f, 1e-4f);
}

TEST_F(HUDTest, TheScaleBarIsBuiltOnlyForANewFiniteLength)
{
    m_hud->UpdateScaleBar(1000.0f, true);
    const uint64_t builds = m_hud->GetScaleBarBuildCount();
    m_hud->UpdateScaleBar(1000.0f, true);
    EXPECT_EQ(m_hud->GetScaleBarBuildCount(), builds);

    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        m_hud->UpdateScaleBar(1000.0f, true);
        m_hud->UpdateScaleBar(bad, true);
        EXPECT_FALSE(m_hud->GetScaleBarTexture()) << bad;
        m_renderer.Clear(false);
        m_hud->DrawScaleBar(glm::mat4(1.0f));
        EXPECT_TRUE(m_renderer.GetLineIndices().empty());
    }

    // A bar cleared and shown again at its old length is built again.
    m_hud->UpdateScaleBar(1000.0f, true);
    m_hud->ClearScaleBar();
    m_hud->UpdateScaleBar(1000.0f, true);
    EXPECT_TRUE(m_hud->GetScaleBarTexture());
}

TEST_F(HUDTest, OffScreenRendersFollowTheProjectAndItsUnit)
{
    m_host.camera.SetPosition(glm::vec3(0.0f));
    m_host.camera.SetNearFar(0.09f, 100.0f);
    m_host.camera.UpdateMatrices();
    m_host.hasProject = true;
    m_host.source.projectPath = "/data/project";
    m_host.source.modelTranslation = glm::vec3(0.0f, 2.0f, 0.0f);
    m_host.source.modelScale = 0.5f;

    // factor / (0.09 + 0.01) * 2 / 0.5 = 40 * factor per bar, shown times 0.015.
    m_host.source.voxelUnit = "\xCE\xBCm";
    m_hud->OffScreenRender();
    // 40e-6 * 0.015 = 0.6 micrometres: 600 nm.
    EXPECT_EQ(m_hud->GetScaleBarText(), "600 nm");
    m_host.source.voxelUnit = "furlong";
    m_hud->OffScreenRender();
    // Metres: 40 * 0.015 = 0.6 m = 60 cm.
    EXPECT_EQ(m_hud->GetScaleBarText(), "60 cm");
    // The same length without a unit is counted in voxels: 0.6 of one shows as 1.
    m_host.source.voxelUnit = "";
    m_hud->OffScreenRender();
    EXPECT_EQ(m_hud->GetScaleBarText(), "1 voxels");

    // The bar and its label are queued at the view's lower left.
    glViewport(0, 0, 160, 90);
    m_renderer.Clear(false);
    m_hud->NonGUIDraw();
    EXPECT_EQ(m_renderer.GetLineIndices().size(), 2u);
    ASSERT_EQ(m_renderer.GetBillboards().size(), 1u);
    EXPECT_EQ(m_renderer.GetBillboards()[0].texture, m_hud->GetScaleBarTexture());

    m_host.source.projectPath = "null";
    m_hud->OffScreenRender();
    EXPECT_FALSE(m_hud->GetScaleBarTexture());
    m_host.source.projectPath = "/data/project";
    m_hud->OffScreenRender();
    EXPECT_TRUE(m_hud->GetScaleBarTexture());
    m_host.hasProject = false;
    m_hud->OffScreenRender();
    EXPECT_FALSE(m_hud->GetScaleBarTexture());
    m_renderer.Clear(false);
    m_hud->NonGUIDraw();
    EXPECT_TRUE(m_renderer.GetBillboards().empty());
}

TEST_F(HUDTest, ATemplateLackingElementsLogsOnceAndDrawsWhatItCan)
{
    ZvTest::TempDir dir;
    boost::filesystem::create_directories(dir.Path() / "BareMenus");
    std::ofstream((dir.Path() / "BareMenus" / "HUDTemplate.xml").string())
        << "<?xml version=\"1.0\"?><body name=\"HUDRoot\"></body>";
    TQ::FileSystem::AddResourcesSearchPath(dir.Path().string());
    GUILoader::GetInstance().SetSearchPath("BareMenus/");

    ZvTest::LogCapture log;
    HUD hud(m_host);
    hud.Init(glm::ivec2(64, 32), glm::ivec2(50, 50));
    m_host.recording = true;
    hud.ShowProgressBar();
    hud.SetProgressValue(0.5f);
    hud.PreDrawGUI();
    hud.PreDrawGUI();
    hud.HideProgressBar();
    GUILoader::GetInstance().SetSearchPath("Menus/");

    const std::string text = log.Text();
    for (const char* name : {"MicOffIcon", "ProgressValue", "Timestamp"})
    {
        const std::string line = std::string("no element \"") + name + "\"";
        const size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << name;
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << name << " logged twice";
    }
}

TEST_F(HUDTest, TheFadeVeilIsOnePixelOfTheGivenOpacity)
{
    m_renderer.Clear(false);
    m_hud->DrawFade(0.5f);
    ASSERT_EQ(m_renderer.GetAlphaPlanes().size(), 3u);
    const std::shared_ptr<TQ::Texture> veil = m_renderer.GetAlphaPlanes()[0].texture;
    ASSERT_TRUE(veil);
    EXPECT_EQ(PixelAt(TexturePixels(*veil), 1, 0, 0), ZvTest::Rgba(0, 0, 0, 127));
    m_hud->DrawFade(7.0f);
    EXPECT_EQ(PixelAt(TexturePixels(*veil), 1, 0, 0), ZvTest::Rgba(0, 0, 0, 255));
}
} // namespace
