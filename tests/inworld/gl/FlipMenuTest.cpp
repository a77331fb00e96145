#include "inworld/FlipMenu.h"
#include "inworld/FlipMenuButton.h"
#include "inworld/FlipMenuHost.h"
#include "inworld/gl/InWorldGLFixture.h"

#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/FlipMenuSphere.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"

#include "support/GlmExpect.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Hands out an empty texture per text and remembers what was asked.
struct FlipMenuTestLabels : ILabelTextureFactory
{
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4&, const glm::vec4&, int32_t,
                                                 glm::ivec2&, bool) override
    {
        texts.push_back(text);
        auto& texture = textures[text];
        if (!texture)
            texture = TQ::Texture::Create();
        return texture;
    }
    std::vector<std::string> texts;
    std::map<std::string, std::shared_ptr<TQ::Texture>> textures;
};

// The application around the flip menu, every answer set by the test.
struct FakeFlipMenuHost : IFlipMenuHost
{
    TQ::IMaterialFactory* GetMaterialFactory() const override { return materials; }
    ObjectScene* GetObjectScene() const override { return &scene; }
    const TQ::Camera* GetCamera() const override { return &camera; }
    ILabelTextureFactory* GetLabelTextureFactory() const override { return &labels; }
    GeometryRenderer* GetGeometryRenderer() const override { return &renderer; }
    FlipMenuSphere* GetInstancedSpheres() const override { return spheres; }
    bool IsHeadsetInUse() const override { return headset; }
    glm::mat4 GetWorldMatrix() const override { return world; }
    bool IsMirrorModeEnabled() const override { return mirror; }
    bool GetIsMuted() const override { return muted; }
    void SetIsMuted(bool value) override { muted = value; }
    void SendCutMeshes(bool cut) override { sentCuts.push_back(cut); }

    TQ::IMaterialFactory* materials = nullptr;
    FlipMenuSphere* spheres = nullptr;
    mutable ObjectScene scene;
    TQ::Camera camera;
    mutable FlipMenuTestLabels labels;
    mutable GeometryRenderer renderer{0};
    bool headset = true;
    glm::mat4 world{1.0f};
    bool mirror = false;
    bool muted = false;
    std::vector<bool> sentCuts;
};

struct FlipMenuTestPodium : IFlipMenuPodium
{
    bool GetIsEnabled() const override { return enabled; }
    void SetIsEnabled(bool value) override { enabled = value; }
    bool enabled = false;
};

const char* const kFlipMenuButtonNames[] = {FlipMenu::kGrabMove, FlipMenu::kPodium, FlipMenu::kCutSurfaces, FlipMenu::kMute};

// A wrist whose palm faces the room's up (z) with the cosine d: the menu's palm normal
// is the negated first column of the wrist frame.
glm::mat4 FlipMenuWristFacing(float d, const glm::vec3& position = glm::vec3(0.2f, 0.3f, 1.0f))
{
    const float side = std::sqrt(std::max(0.0f, 1.0f - d * d));
    glm::mat4 wrist(1.0f);
    wrist[0] = glm::vec4(-side, 0.0f, -d, 0.0f);
    wrist[1] = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
    wrist[2] = glm::vec4(glm::cross(glm::vec3(wrist[0]), glm::vec3(wrist[1])), 0.0f);
    wrist[3] = glm::vec4(position, 1.0f);
    return wrist;
}

class FlipMenuTest : public ZvTest::InWorldGLTest
{
protected:
    void SetUp() override
    {
        InWorldGLTest::SetUp();
        ConfigManager::SetFileAccess(nullptr);
        ConfigManager::SetBoolVariable("grabMove", true);
        ConfigManager::SetBoolVariable("cutMesh", false);
        ConfigManager::SetBoolVariable("demoMode", false);
        m_materials = std::make_unique<MaterialFactory>();
        m_host.materials = m_materials.get();
        m_spheres = std::make_unique<FlipMenuSphere>(m_materials.get(), &m_host.camera);
        m_host.spheres = m_spheres.get();
        m_host.renderer.Init();
        m_menu = std::make_unique<FlipMenu>(m_host);
        m_menu->Init();
    }

    void TearDown() override
    {
        m_menu.reset();
        m_spheres.reset();
        m_materials.reset();
        ConfigManager::SetVariableChangedCallback(nullptr);
        ConfigManager::SetBoolVariable("grabMove", true);
        ConfigManager::SetBoolVariable("cutMesh", false);
        ConfigManager::SetBoolVariable("demoMode", false);
        InWorldGLTest::TearDown();
    }

    FlipMenuButton& Button(const char* name) { return *m_menu->GetButton(name); }
    void Press(const char* name) { Button(name).GetObject()->m_onGrab(); }
    bool AnyObjectEnabled() const
    {
        for (const char* name : kFlipMenuButtonNames)
            if (m_menu->GetButton(name)->GetObject()->m_enabled)
                return true;
        return false;
    }
    // Two updates: the objects follow the flip found by the update before.
    void Show(float d = 0.95f)
    {
        m_menu->SetTransform(FlipMenuWristFacing(d));
        m_menu->Update();
        m_menu->Update();
    }
    size_t DrawnSpheres()
    {
        m_spheres->Clear();
        const size_t before = m_spheres->GetInstanceCount();
        m_menu->NonGUIDraw(m_queue);
        return m_spheres->GetInstanceCount() - before;
    }
    bool Visible(const char* button, const char* node) { return Button(button).GetModel()->FindChild(node)->IsVisible(); }

    ZvTest::TempDir m_data;
    ZvTest::ScopedEnvironmentVariable m_dataHome{"XDG_DATA_HOME", m_data.Path().string()};
    FakeFlipMenuHost m_host;
    std::unique_ptr<MaterialFactory> m_materials;
    std::unique_ptr<FlipMenuSphere> m_spheres;
    std::unique_ptr<FlipMenu> m_menu;
    RenderQueue m_queue;
};
} // namespace

TEST_F(FlipMenuTest, TheButtonsGrowAsThePalmTurnsUp)
{
    struct Case
    {
        float d;
        bool flipped;
        float scale;
    };
    for (const Case& c : {Case{0.5f, false, 0.0f}, Case{0.8f, false, 0.0f}, Case{0.85f, true, 0.5f},
                          Case{0.9f, true, 1.0f}, Case{1.0f, true, 1.0f}})
    {
        SCOPED_TRACE(c.d);
        Show(c.d);
        EXPECT_EQ(m_menu->GetIsFlipped(), c.flipped);
        EXPECT_EQ(AnyObjectEnabled(), c.flipped);
        EXPECT_EQ(DrawnSpheres(), c.flipped ? 4u : 0u);
        if (!c.flipped)
            continue;
        for (const char* name : kFlipMenuButtonNames)
        {
            const FlipMenuButton& button = Button(name);
            EXPECT_NEAR(glm::length(glm::vec3(button.m_modelMatrix[0])), c.scale, 1e-4f) << name;
            // Lifted off the wrist along the palm, then out by the button's offset in the
            // menu's frame.
            const glm::mat4 wrist = FlipMenuWristFacing(c.d);
            const glm::mat3 frame = glm::mat3(button.m_frame);
            const glm::vec3 expected = glm::vec3(wrist[3]) + 0.031f * frame[1] + frame * button.GetOffset();
            ZvTest::ExpectNear(button.m_base, expected, 1e-5f);
            ZvTest::ExpectNear(button.GetObject()->GetPosition(), expected, 1e-5f);
            ZvTest::ExpectNear(glm::vec3(button.m_modelMatrix[3]), expected, 1e-5f);
            EXPECT_NEAR(glm::dot(-glm::vec3(wrist[0]), frame[1]), 1.0f, 1e-5f) << "the palm is the frame's y";
        }
    }
}

TEST_F(FlipMenuTest, NothingIsPressableOrDrawnWithoutAHeadsetOrWhileSuspended)
{
    m_host.headset = false;
    Show();
    EXPECT_FALSE(m_menu->GetIsFlipped());
    EXPECT_FALSE(AnyObjectEnabled());
    EXPECT_EQ(DrawnSpheres(), 0u);
    EXPECT_TRUE(m_host.renderer.GetBillboards().empty());

    m_host.headset = true;
    Show();
    ASSERT_TRUE(AnyObjectEnabled());
    m_menu->SetEnabled(false);
    m_menu->Update();
    EXPECT_FALSE(AnyObjectEnabled());
    EXPECT_EQ(DrawnSpheres(), 0u);
    m_menu->SetEnabled(true);
    Show();
    EXPECT_TRUE(AnyObjectEnabled());

    // Turned down again: the objects go with the next update.
    Show(0.2f);
    EXPECT_FALSE(AnyObjectEnabled());
}

TEST_F(FlipMenuTest, GrabMoveTogglesTheSavedSettingAndTheHandUnlessMirrored)
{
    int told = 0;
    ConfigManager::SetVariableChangedCallback([&] { ++told; });
    ASSERT_TRUE(Button(FlipMenu::kGrabMove).GetState());
    EXPECT_TRUE(Visible(FlipMenu::kGrabMove, "Closed"));
    EXPECT_FALSE(Visible(FlipMenu::kGrabMove, "Open"));

    Press(FlipMenu::kGrabMove);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("grabMove"));
    EXPECT_FALSE(Button(FlipMenu::kGrabMove).GetState());
    ZvTest::ExpectNear(Button(FlipMenu::kGrabMove).GetColor(), FlipMenuButton::OffColour());
    EXPECT_TRUE(Visible(FlipMenu::kGrabMove, "Open"));
    EXPECT_FALSE(Visible(FlipMenu::kGrabMove, "Closed"));
    EXPECT_EQ(told, 1);
    std::ifstream saved((m_data.Path() / "Zovista" / "config.xml").string());
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("name=\"grabMove\" value=\"False\""), std::string::npos) << text.str();

    Press(FlipMenu::kGrabMove);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("grabMove"));
    EXPECT_TRUE(Visible(FlipMenu::kGrabMove, "Closed"));
    ZvTest::ExpectNear(Button(FlipMenu::kGrabMove).GetColor(), FlipMenuButton::OnColour());

    m_host.mirror = true;
    Press(FlipMenu::kGrabMove);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("grabMove"));
    EXPECT_TRUE(Button(FlipMenu::kGrabMove).GetState());
    EXPECT_EQ(told, 2);
    // In mirror mode grab-to-move shows off from the start.
    m_menu->Init();
    EXPECT_FALSE(Button(FlipMenu::kGrabMove).GetState());
    EXPECT_TRUE(Visible(FlipMenu::kGrabMove, "Open"));
}

TEST_F(FlipMenuTest, PodiumShowsAndSwitchesThePodiumOnlyOnceOneIsGiven)
{
    Press(FlipMenu::kPodium);
    EXPECT_FALSE(Button(FlipMenu::kPodium).GetState()) << "no podium: off, and the press does nothing";

    FlipMenuTestPodium podium;
    podium.enabled = true;
    m_menu->SetPodium(&podium);
    EXPECT_TRUE(Button(FlipMenu::kPodium).GetState());
    Press(FlipMenu::kPodium);
    EXPECT_FALSE(podium.enabled);
    EXPECT_FALSE(Button(FlipMenu::kPodium).GetState());
    Press(FlipMenu::kPodium);
    EXPECT_TRUE(podium.enabled);
    ZvTest::ExpectNear(Button(FlipMenu::kPodium).GetColor(), FlipMenuButton::OnColour());

    // The podium's own minimise keeps the button in step; other names change nothing.
    m_menu->SetButtonState(FlipMenu::kPodium, false);
    EXPECT_FALSE(Button(FlipMenu::kPodium).GetState());
    m_menu->SetButtonState("podium", true);
    m_menu->SetButtonState("", true);
    EXPECT_EQ(m_menu->GetButton("podium"), nullptr);
    for (const char* name : {FlipMenu::kPodium, FlipMenu::kCutSurfaces, FlipMenu::kMute})
        EXPECT_FALSE(Button(name).GetState()) << name;

    m_menu->SetPodium(nullptr);
    Press(FlipMenu::kPodium);
    EXPECT_TRUE(podium.enabled);
}

TEST_F(FlipMenuTest, CutSurfacesSendsItsSettingAndFollowsChangesMadeElsewhere)
{
    Press(FlipMenu::kCutSurfaces);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("cutMesh"));
    EXPECT_TRUE(Button(FlipMenu::kCutSurfaces).GetState());
    Press(FlipMenu::kCutSurfaces);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("cutMesh"));
    EXPECT_EQ(m_host.sentCuts, (std::vector<bool>{true, false}));

    ConfigManager::SetBoolVariable("cutMesh", true);
    EXPECT_FALSE(Button(FlipMenu::kCutSurfaces).GetState());
    m_menu->Update();
    EXPECT_TRUE(Button(FlipMenu::kCutSurfaces).GetState());
    ZvTest::ExpectNear(Button(FlipMenu::kCutSurfaces).GetColor(), FlipMenuButton::OnColour());
}

TEST_F(FlipMenuTest, MuteTurnsRedAndShowsTheSignWhileMutedExceptInDemoMode)
{
    Show();
    Press(FlipMenu::kMute);
    EXPECT_TRUE(m_host.muted);
    EXPECT_TRUE(Button(FlipMenu::kMute).GetState());
    ZvTest::ExpectNear(Button(FlipMenu::kMute).GetColor(), FlipMenuButton::MutedColour());
    DrawnSpheres();
    EXPECT_TRUE(Visible(FlipMenu::kMute, "MicSign"));

    Press(FlipMenu::kMute);
    EXPECT_FALSE(m_host.muted);
    ZvTest::ExpectNear(Button(FlipMenu::kMute).GetColor(), FlipMenuButton::OffColour());
    DrawnSpheres();
    EXPECT_FALSE(Visible(FlipMenu::kMute, "MicSign"));

    // Muted elsewhere: red from the next update.
    m_host.muted = true;
    m_menu->Update();
    ZvTest::ExpectNear(Button(FlipMenu::kMute).GetColor(), FlipMenuButton::MutedColour());

    ConfigManager::SetBoolVariable("demoMode", true);
    Press(FlipMenu::kMute);
    EXPECT_TRUE(m_host.muted);
}

TEST_F(FlipMenuTest, EachButtonDrawsItsLabelAndOneSphereInItsColourOnceAFrame)
{
    EXPECT_EQ(m_host.labels.texts,
              (std::vector<std::string>{"Grab-To-Move", "Podium", "Cut Surfaces", "Mute/Unmute"}));
    m_host.muted = true;
    Show();
    FlipMenuButton& hovered = Button(FlipMenu::kPodium);
    hovered.GetObject()->m_hovered[1] = true;
    Button(FlipMenu::kCutSurfaces).GetObject()->m_grabbed = true;

    m_spheres->Clear();
    const size_t before = m_spheres->GetInstanceCount();
    m_menu->NonGUIDraw(m_queue);
    // A second eye of the same frame queues neither again.
    m_menu->NonGUIDraw(m_queue);
    ASSERT_EQ(m_spheres->GetInstanceCount() - before, 4u);
    ASSERT_EQ(m_host.renderer.GetBillboards().size(), 4u);

    std::vector<glm::vec4> expected;
    for (const char* name : kFlipMenuButtonNames)
    {
        const glm::vec3 colour = Button(name).GetColor();
        const bool lit = std::string(name) == FlipMenu::kPodium || std::string(name) == FlipMenu::kCutSurfaces;
        expected.push_back(RenderProxy::Linearise(glm::vec4(colour * (lit ? 1.5f : 1.0f), FlipMenu::kSphereAlpha)));
    }
    const std::vector<glm::vec4>& colours = m_spheres->GetModel()->FindChild("Sphere")->GetProxies().front().GetColors();
    ASSERT_GE(colours.size(), 4u);
    std::vector<glm::vec4> drawn(colours.end() - 4, colours.end());
    // The map's order is its own: compare as sets of colours.
    for (const glm::vec4& colour : expected)
    {
        bool found = false;
        for (const glm::vec4& c : drawn)
            found = found || glm::length(c - colour) < 1e-5f;
        EXPECT_TRUE(found) << colour.r << " " << colour.g << " " << colour.b << " " << colour.a;
    }
    // Each label hangs beside its button, in the menu's frame.
    std::vector<glm::vec3> labelPlaces;
    for (const char* name : kFlipMenuButtonNames)
    {
        const FlipMenuButton& button = Button(name);
        const glm::mat3 frame(button.m_frame);
        labelPlaces.push_back(button.m_base + 0.04f * frame[1] - 0.02f * frame[2]);
    }
    for (const TexturedItem& billboard : m_host.renderer.GetBillboards())
    {
        EXPECT_NE(billboard.texture, nullptr);
        const GeometryVertex& vertex = m_host.renderer.GetVertices().at(size_t(billboard.vertex));
        EXPECT_FLOAT_EQ(vertex.size, 0.0005f);
        bool placed = false;
        for (const glm::vec3& place : labelPlaces)
            placed = placed || glm::length(glm::vec3(vertex.x, vertex.y, vertex.z) - place) < 1e-5f;
        EXPECT_TRUE(placed) << vertex.x << " " << vertex.y << " " << vertex.z;
    }

    // The next frame queues them again.
    m_host.renderer.Clear(false);
    m_menu->Update();
    m_menu->NonGUIDraw(m_queue);
    EXPECT_EQ(m_host.renderer.GetBillboards().size(), 4u);
}

TEST_F(FlipMenuTest, AMissingModelNodeIsLoggedOnceAndChangesNothing)
{
    ZvTest::LogCapture log;
    EXPECT_EQ(Button(FlipMenu::kPodium).FindNode("NoSuchNode"), nullptr);
    EXPECT_EQ(Button(FlipMenu::kPodium).FindNode("NoSuchNode"), nullptr);
    const std::string text = log.Text();
    const size_t first = text.find("NoSuchNode");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("NoSuchNode", first + 1), std::string::npos) << text;
}
