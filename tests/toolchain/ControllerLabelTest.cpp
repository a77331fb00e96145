#include "toolchain/ControllerLabel.h"

#include "configsettings/ConfigManager.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "toolchain/ComponentTypeIndex.h"
#include "toolchain/ControllerLabelFakes.h"
#include "toolchain/Tool.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_precision.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ZvTest::FakeLabelHost;
using ZvTest::FakeRadialMenu;
using ZvTest::ScriptedController;

const std::array<std::string, 5> kButtons = {"_menu", "_grip", "_trigger", "_dial", "_face"};
const std::array<std::string, 9> kRadials = {"_up",     "_down",     "_left",       "_right",     "_upLeft",
                                             "_upRight", "_downLeft", "_downRight", "_center"};

// Every offset of the four controller families and the radial menu, each with an x of
// its own and nothing else, so that a label's x tells which key placed it.
std::string Offsets()
{
    std::string xml = "<offsets>";
    float x = 0.01f;
    auto add = [&](const std::string& name) {
        xml += "<vec4 name=\"" + name + "\" value=\"" + std::to_string(x) + " 0 0 1\"/>";
        x += 0.01f;
    };
    for (const std::string device : {"vive", "oculus", "win", "reverb"})
    {
        xml += "<device name=\"" + device + "\">";
        for (const std::string& hand : device == "vive" ? std::vector<std::string>{""}
                                                         : std::vector<std::string>{"_r", "_l"})
            for (const std::string& button : kButtons)
            {
                add(hand + button + "_offset");
                add(hand + button + "_ref_offset");
            }
        xml += "</device>";
    }
    xml += "<component name=\"radialMenu\">";
    for (const std::string& radial : kRadials)
        add(radial + "_offset");
    return xml + "</component></offsets>";
}

std::string Constants()
{
    return "<constants><colors><vec4 name=\"font_color\" value=\"250 240 230 255\"/>"
           "<vec4 name=\"bg_color\" value=\"1 2 3 4\"/></colors>" +
           Offsets() +
           "<strings><tool name=\"CutplaneTool\">"
           "<string name=\"_menu_str\" value=\"Menu0\"/>"
           "<string name=\"_menu_str\" state=\"1\" value=\"Menu1\"/>"
           "<string name=\"_grip_str\" state=\"0\" value=\"Grip0\"/>"
           "<string name=\"_grip_str\" state=\"1\" value=\"Grip1\"/>"
           "<string name=\"_trigger_str\" value=\"Trigger0\"/>"
           "<string name=\"_trigger_str\" state=\"1\" value=\"Trigger1\"/>"
           "<string name=\"_dial_str\" state=\"\" value=\"Dial0\"/>"
           "<string name=\"_dial_str\" state=\"1\" value=\"Dial1\"/>"
           "<string name=\"_face_str\" value=\"Face0\"/>"
           "<string name=\"_up_str\" value=\"Up0\"/>"
           "</tool><tool name=\"TeleportTool\">"
           "<string name=\"_menu_str\" value=\"Menu\"/>"
           "<string name=\"_trigger_str\" value=\"Teleport here\"/>"
           "</tool></strings></constants>";
}

// Labels drawn into a renderer of the test's own, without Core.
class ControllerLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManager::SetBoolVariable("showButtonLabels", true);
        ConfigManager::SetBoolVariable("primaryTeleport", false);
        ConfigManager::SetBoolVariable("secondaryTeleport", false);
        ConfigManager::SetBoolVariable("demoMode", false);
        TQ::FileSystem::AddResourcesSearchPath(m_dir.Path().string());
        m_label.SetHost(&m_host);
        m_right->SetIsRightHand(true);
        m_left->SetIsRightHand(false);
    }

    void Load(const std::string& xml)
    {
        ZvTest::WriteFile(m_dir.Path() / ControllerLabel::kConstantsFile, xml);
        ZvTest::LogCapture quiet;
        m_label.LoadConstants();
    }

    void Clear()
    {
        m_host.renderer.Clear(false);
        m_host.requests.clear();
    }

    float X(const std::string& key) const { return m_label.GetVectors().at(key).x; }

    // The label vertex of the request with that text, and the vertex its line ends at
    // (the label's own position when it has no line).
    glm::vec3 LabelPoint(const std::string& text, glm::vec3* reference = nullptr) const
    {
        const std::vector<std::string> texts = m_host.Texts();
        const auto found = std::find(texts.begin(), texts.end(), text);
        EXPECT_NE(found, texts.end()) << text;
        if (found == texts.end())
            return glm::vec3(NAN);
        const TexturedItem& billboard = m_host.renderer.GetBillboards()[size_t(found - texts.begin())];
        const std::vector<GeometryVertex>& vertices = m_host.renderer.GetVertices();
        const GeometryVertex& label = vertices[size_t(billboard.vertex)];
        if (reference)
        {
            const GeometryVertex& end = vertices[size_t(billboard.vertex) + 2];
            *reference = glm::vec3(end.x, end.y, end.z);
        }
        return glm::vec3(label.x, label.y, label.z);
    }

    ZvTest::TempDir m_dir;
    FakeLabelHost m_host;
    ControllerLabel m_label;
    std::shared_ptr<Tool> m_tool = std::make_shared<Tool>(nullptr, "CutplaneTool");
    std::shared_ptr<ScriptedController> m_right = std::make_shared<ScriptedController>("right_controller", 1);
    std::shared_ptr<ScriptedController> m_left = std::make_shared<ScriptedController>("left_controller", 0);
};
} // namespace

TEST_F(ControllerLabelTest, KeysAreThePlainConcatenationsOfTheFile)
{
    Load(Constants());
    const auto& strings = m_label.GetStrings();
    EXPECT_EQ(strings.at("CutplaneTool_trigger_str0"), "Trigger0");
    EXPECT_EQ(strings.at("CutplaneTool_trigger_str1"), "Trigger1");
    // A missing and an empty state are both state 0.
    EXPECT_EQ(strings.at("CutplaneTool_menu_str0"), "Menu0");
    EXPECT_EQ(strings.at("CutplaneTool_dial_str0"), "Dial0");
    EXPECT_EQ(strings.count("CutplaneTool_dial_str"), 0u);

    const auto& vectors = m_label.GetVectors();
    EXPECT_EQ(vectors.at("font_color"), glm::vec4(250, 240, 230, 255));
    EXPECT_EQ(vectors.at("bg_color"), glm::vec4(1, 2, 3, 4));
    for (const char* key : {"vive_trigger_offset", "vive_trigger_ref_offset", "oculus_r_trigger_offset",
                            "reverb_l_face_ref_offset", "radialMenu_downRight_offset"})
        EXPECT_EQ(vectors.count(key), 1u) << key;

    // Every text is measured under its own key.
    ASSERT_EQ(m_label.GetLabelSizes().size(), strings.size());
    for (const auto& [key, text] : strings)
        EXPECT_EQ(m_label.GetLabelSizes().count(key), 1u) << key;
}

TEST_F(ControllerLabelTest, AMissingOrBrokenFileLeavesNoLabels)
{
    struct Case
    {
        const char* name;
        bool write;
        std::string xml;
        const char* logged;
    };
    const std::string good = Constants();
    const Case cases[] = {
        {"missing", false, "", "Missing file: ControllerConstants.xml"},
        // The strings would parse before the cut, but none of them is kept.
        {"cut short", true, good.substr(0, good.size() - 40), "Could not parse ControllerConstants.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Load(good);
        ASSERT_FALSE(m_label.GetStrings().empty());
        boost::filesystem::remove(m_dir.Path() / ControllerLabel::kConstantsFile);
        if (c.write)
            ZvTest::WriteFile(m_dir.Path() / ControllerLabel::kConstantsFile, c.xml);
        ZvTest::LogCapture log;
        m_label.LoadConstants();
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_TRUE(m_label.GetStrings().empty());
        EXPECT_TRUE(m_label.GetVectors().empty());
        EXPECT_TRUE(m_label.GetLabelSizes().empty());

        Clear();
        m_label.Update(m_right, m_tool);
        EXPECT_TRUE(m_host.renderer.GetVertices().empty());
    }
}

TEST_F(ControllerLabelTest, NothingIsDrawnWhileLabelsAreOffOrAKeyFrameCaptureRuns)
{
    Load(Constants());
    struct Case
    {
        bool show;
        bool capturing;
        bool drawn;
    };
    for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}})
    {
        SCOPED_TRACE(std::to_string(c.show) + " " + std::to_string(c.capturing));
        ConfigManager::SetBoolVariable("showButtonLabels", c.show);
        m_host.capturing = c.capturing;
        // An open radial menu draws nothing either.
        for (const bool radial : {false, true})
        {
            Clear();
            m_host.visibleViews = radial ? std::set<int>{11} : std::set<int>{};
            m_label.Update(m_right, m_tool);
            EXPECT_EQ(!m_host.renderer.GetVertices().empty(), c.drawn);
            EXPECT_EQ(!m_host.requests.empty(), c.drawn);
        }
    }
}

TEST_F(ControllerLabelTest, ButtonOffsetsFollowTheControllerFamilyAndHand)
{
    Load(Constants());
    struct Case
    {
        int hardware;
        bool right;
        const char* prefix;
    };
    const Case cases[] = {
        {0, true, "vive"},      {0, false, "vive"},      {1, true, "oculus_r"}, {1, false, "oculus_l"},
        {2, true, "win_r"},     {3, false, "reverb_l"},  {4, true, "vive"},     {5, false, "vive"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hardware) + (c.right ? " right" : " left"));
        m_host.hardware = c.hardware;
        Clear();
        m_label.Update(c.right ? m_right : m_left, m_tool);
        const std::string prefix = c.prefix;
        for (const auto& [button, text] : {std::pair{"_trigger", "Trigger0"}, std::pair{"_menu", "Menu0"}})
        {
            glm::vec3 reference(0.0f);
            const glm::vec3 label = LabelPoint(text, &reference);
            EXPECT_FLOAT_EQ(label.x, X(prefix + button + "_offset")) << button;
            EXPECT_FLOAT_EQ(reference.x, X(prefix + button + "_ref_offset")) << button;
        }
    }
}

TEST_F(ControllerLabelTest, TriggerAndDialFollowTheToolsLabelStateAndOnlyTouchControllersShowTheFace)
{
    Load(Constants());
    struct Case
    {
        int hardware;
        int state;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0, 0, {"Menu0", "Grip0", "Trigger0", "Dial0"}},
        {0, 1, {"Menu0", "Grip0", "Trigger1", "Dial1"}},
        // A state without texts leaves those buttons blank.
        {0, 2, {"Menu0", "Grip0"}},
        {1, 1, {"Menu0", "Grip0", "Trigger1", "Dial1", "Face0"}},
        {2, 0, {"Menu0", "Grip0", "Trigger0", "Dial0"}},
        {3, 0, {"Menu0", "Grip0", "Trigger0", "Dial0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hardware) + " state " + std::to_string(c.state));
        m_host.hardware = c.hardware;
        m_tool->SetLabelState(c.state);
        Clear();
        m_label.Update(m_left, m_tool);
        EXPECT_EQ(m_host.Texts(), c.texts);
    }
}

TEST_F(ControllerLabelTest, TeleportLabelsShowOnlyForAHandThatTeleportsOutsideShows)
{
    Load(Constants());
    const auto teleport = std::make_shared<Tool>(nullptr, "TeleportTool");
    struct Case
    {
        const char* name;
        bool right;
        bool primary;
        bool secondary;
        bool exhibit;
        bool demo;
        bool shown;
    };
    const Case cases[] = {
        {"left, off", false, false, false, false, false, false},
        {"left, on", false, false, true, false, false, true},
        {"left, on, exhibit", false, false, true, true, false, false},
        {"left, on, demo", false, false, true, false, true, false},
        {"left, only the right teleports", false, true, false, false, false, false},
        {"right, on", true, true, false, false, false, true},
        {"right, only the left teleports", true, false, true, false, false, false},
        {"right, on, demo", true, true, false, false, true, false},
        {"right, on, exhibit", true, true, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConfigManager::SetBoolVariable("primaryTeleport", c.primary);
        ConfigManager::SetBoolVariable("secondaryTeleport", c.secondary);
        ConfigManager::SetBoolVariable("demoMode", c.demo);
        m_host.exhibit = c.exhibit;
        Clear();
        m_label.Update(c.right ? m_right : m_left, teleport);
        const std::vector<std::string> expected =
            c.shown ? std::vector<std::string>{"Menu", "Teleport here"} : std::vector<std::string>{"Menu"};
        EXPECT_EQ(m_host.Texts(), expected);
    }
}

TEST_F(ControllerLabelTest, AnOpenRadialMenuNamesItsDirectionsInsteadOfTheButtons)
{
    Load(Constants());
    m_host.world.SetRotation(0.7f);
    m_host.world.SetPosition(glm::vec3(1.0f, -2.0f, 0.5f));
    // The right hand's menu, turned and placed in the room.
    const glm::mat4 placement =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, 0.4f, 1.2f)), 1.1f, glm::vec3(0.0f, 0.0f, 1.0f));
    m_host.radial[1] = placement;
    TextEngine::GetInstance().SetDPI(96, 96);

    struct Case
    {
        const char* name;
        bool right;
        int view;
        bool radial;
    };
    const Case cases[] = {
        {"right hand, its menu", true, 11, true},
        {"left hand, its menu", false, 10, true},
        {"right hand, the left menu", true, 10, false},
        {"left hand, the right menu", false, 11, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_host.visibleViews = {c.view};
        Clear();
        m_label.Update(c.right ? m_right : m_left, m_tool);
        if (!c.radial)
        {
            EXPECT_EQ(m_host.Texts(), (std::vector<std::string>{"Menu0", "Grip0", "Trigger0", "Dial0"}));
            continue;
        }
        // Without a radial menu the file's texts name the directions; it has one.
        EXPECT_EQ(m_host.Texts(), std::vector<std::string>{"Up0"});
        EXPECT_TRUE(m_host.renderer.GetLineIndices().empty());
    }

    // With a radial menu its texts win, an empty one included (the centre).
    FakeRadialMenu* menu = m_tool->AddComponent<FakeRadialMenu>();
    m_label.AddRadialMenuSlot(ComponentTypeIndex<FakeRadialMenu>());
    for (const std::string& suffix : kRadials)
        if (suffix != "_center")
            menu->texts[ParseRadialDirectionSuffix(suffix)] = "radial" + suffix;
    m_host.visibleViews = {11};
    Clear();
    m_label.Update(m_right, m_tool);
    EXPECT_EQ(m_host.Texts(), (std::vector<std::string>{"radial_up", "radial_down", "radial_left", "radial_right",
                                                         "radial_upRight", "radial_upLeft", "radial_downRight",
                                                         "radial_downLeft"}));
    EXPECT_TRUE(m_host.renderer.GetLineIndices().empty());
    EXPECT_EQ(m_host.renderer.GetVertices().size(), 8u);
    // Each label sits at its offset in the menu's own frame, whatever the room's placement.
    for (const std::string& suffix : {std::string("_up"), std::string("_downLeft")})
    {
        const glm::vec3 expected = glm::vec3(placement * glm::vec4(X("radialMenu" + suffix + "_offset"), 0, 0, 1));
        const glm::vec3 label = LabelPoint("radial" + suffix);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(label[axis], expected[axis], 1e-5f) << suffix;
    }
    EXPECT_EQ(TextEngine::GetInstance().GetDPI(), glm::ivec2(96, 96));
}

TEST_F(ControllerLabelTest, AButtonLabelIsABillboardAtItsOffsetWithAFaintLineToItsButton)
{
    Load(Constants());
    m_host.world.SetRotation(1.5707964f);
    m_host.world.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    m_right->SetPose(glm::vec3(0.1f, 0.2f, 0.3f), glm::mat4(1.0f));
    m_host.visibleViews.clear();
    Clear();
    m_label.DrawLabel(*m_right, *m_tool, "_trigger", true, 0);

    ASSERT_EQ(m_host.requests.size(), 1u);
    const FakeLabelHost::Request& request = m_host.requests[0];
    const glm::ivec2 size = m_label.GetLabelSizes().at("CutplaneTool_trigger_str0");
    EXPECT_EQ(request.text, "Trigger0");
    EXPECT_EQ(request.textColour, glm::vec4(250, 240, 230, 255));
    EXPECT_EQ(request.background, glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(request.fontStyle, m_label.GetFontStyle());
    EXPECT_EQ(request.size, size);

    const GeometryRenderer& renderer = m_host.renderer;
    ASSERT_EQ(renderer.GetVertices().size(), 3u);
    ASSERT_EQ(renderer.GetBillboards().size(), 1u);
    const TexturedItem& billboard = renderer.GetBillboards()[0];
    EXPECT_EQ(billboard.vertex, 0);
    EXPECT_EQ(billboard.textureTransform, glm::vec4(size.x, size.y, size.x / 2, size.y / 2));
    EXPECT_EQ(renderer.GetLineIndices(), (std::vector<uint32_t>{1, 2}));

    // The controller's x axis is untouched by its tilt; a quarter turn of the room
    // maps (x, y, z) to (-y, x, z) before the shift.
    const float offset = X("vive_trigger_offset");
    const float reference = X("vive_trigger_ref_offset");
    struct Expected
    {
        glm::vec3 position;
        float size;
        glm::u8vec4 colour;
    };
    const Expected expected[] = {
        {{0.8f, 2.1f + offset, 3.3f}, 0.00065f, {255, 0, 0, 255}},
        {{0.8f, 2.1f + offset, 3.3f}, 0.0005f, {255, 255, 255, 10}},
        {{0.8f, 2.1f + reference, 3.3f}, 0.0005f, {255, 255, 255, 10}},
    };
    for (size_t index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(index);
        const GeometryVertex& vertex = renderer.GetVertices()[index];
        EXPECT_NEAR(vertex.x, expected[index].position.x, 1e-5f);
        EXPECT_NEAR(vertex.y, expected[index].position.y, 1e-5f);
        EXPECT_NEAR(vertex.z, expected[index].position.z, 1e-5f);
        EXPECT_FLOAT_EQ(vertex.size, expected[index].size);
        EXPECT_EQ(glm::u8vec4(vertex.r, vertex.g, vertex.b, vertex.a), expected[index].colour);
    }
}

TEST_F(ControllerLabelTest, TheShippedConstantsPlaceEveryButtonOfEveryFamily)
{
    ZvTest::WriteFile(m_dir.Path() / ControllerLabel::kConstantsFile,
                      ZvTest::ReadFile(ZV_ASSETS_DIR "/ControllerConstants.xml"));
    ZvTest::LogCapture log;
    m_label.LoadConstants();
    EXPECT_FALSE(log.Contains("ControllerConstants")) << log.Text();
    const auto& vectors = m_label.GetVectors();
    std::vector<std::string> keys = {"font_color", "bg_color"};
    for (const char* button : {"_menu", "_grip", "_trigger", "_dial"})
        for (const std::string prefix : {"vive", "oculus_r", "oculus_l", "win_r", "win_l", "reverb_r", "reverb_l"})
        {
            keys.push_back(prefix + button + "_offset");
            keys.push_back(prefix + button + "_ref_offset");
        }
    for (const std::string prefix : {"oculus_r", "oculus_l"})
    {
        keys.push_back(prefix + "_face_offset");
        keys.push_back(prefix + "_face_ref_offset");
    }
    for (const std::string& radial : kRadials)
        keys.push_back("radialMenu" + radial + "_offset");
    for (const std::string& key : keys)
        EXPECT_EQ(vectors.count(key), 1u) << key;
    EXPECT_FALSE(m_label.GetStrings().empty());
}
