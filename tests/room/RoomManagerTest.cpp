#include "RoomTestSupport.h"

#include "ModelFileWriter.h"

#include "configsettings/ConfigManager.h"
#include "hostcallback/HostCallback.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "room/RoomManager.h"
#include "room/RoomSharedSettings.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"

#include "support/LogCapture.h"
#include "support/ResourceLists.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/gl/GLTest.h"
#include "support/gl/ResourceFolder.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using GS = StateSync::GlobalState;

class RoomTest : public ZvTest::GLTest
{
protected:
    static void SetUpTestSuite()
    {
        ZvTest::EnsureResourcesSearchPath(ZV_ASSETS_DIR);
        ShaderCache::GetInstance().SetFolder("shaders/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
    }

    void SetUp() override
    {
        GLTest::SetUp();
        ConfigManager::SetIntVariable("skyboxID", 0);
        ConfigManager::SetBoolVariable("useAutoRoomBrightness", true);
        ConfigManager::SetFloatVariable("roomBrightness", 1.0f);
        m_factory = std::make_unique<MaterialFactory>();
        m_host.factory = m_factory.get();
        m_host.SetShared<uint8_t>(offsetof(GS, isRoomOn), 1);
    }

    void InitRoom(const std::string& file = RoomManager::kRoomModelFile) { m_room.Init(m_host, file); }

    // The names of the room model's direct children that are visible.
    std::set<std::string> VisibleParts()
    {
        std::set<std::string> names;
        SceneNode* root = m_room.GetNode();
        for (int i = 0; root && i < root->GetChildCount(); ++i)
            if (root->GetChild(i)->IsVisible())
                names.insert(root->GetChild(i)->GetName());
        return names;
    }

    ZvTest::ScriptedMessageBoxes m_boxes;
    ZvTest::FakeRoomHost m_host;
    std::unique_ptr<MaterialFactory> m_factory;
    RoomManager m_room;
};

// ---- Models ----------------------------------------------------------------

TEST_F(RoomTest, ShippedModelLoadsWithEveryRequiredNodeAndTheWalkingArea)
{
    InitRoom();
    SceneNode* room = m_room.GetNode();
    ASSERT_NE(room, nullptr);
    for (const char* name : {"WalkingDummyMax", "WalkingDummyMin", "TV", "Object004", "Object006", "Object007",
                             "Object008", "Object009", "Object010", "Object011", "wall_px001", "wall_px002",
                             "Box001", "Box002", "Box003", "Plane014", "Plane007"})
        EXPECT_NE(room->FindChild(name), nullptr) << name;
    EXPECT_EQ(m_room.GetMinWalkingArea(), glm::vec3(-5.0f, -5.0f, 0.0f));
    EXPECT_EQ(m_room.GetMaxWalkingArea(), glm::vec3(5.0f, 5.0f, 0.0f));
    EXPECT_TRUE(room->FindChild("Object007")->GetProxies().front().IsFullyLit());
    ASSERT_NE(m_room.GetChair(), nullptr);
    EXPECT_FALSE(m_room.GetChair()->IsVisible());
    EXPECT_FALSE(m_room.GetTable()->IsVisible());
    // Every node below the chair holds one matrix per prepared instance.
    EXPECT_EQ(m_room.GetChair()->GetLocalMatrices().size(), size_t(RoomManager::kMaxChairs));
    // A skybox id of 0 shows the windows; a negative one walls them up.
    EXPECT_TRUE(room->FindChild("wall_px002")->IsVisible());
    EXPECT_FALSE(room->FindChild("wall_px001")->IsVisible());
    m_room.HideWindows(true);
    EXPECT_FALSE(room->FindChild("wall_px002")->IsVisible());
    EXPECT_TRUE(room->FindChild("wall_px001")->IsVisible());
    EXPECT_TRUE(m_boxes.Shown().empty());
}

// A room model without one of its required nodes is refused with the node named in
// the log; the room is not drawn, and updating and drawing it stays harmless.
TEST_F(RoomTest, ModelWithoutARequiredNodeLeavesTheRoomDisabled)
{
    ZvTest::ResourceFolder folder;
    for (const std::string missing : {"TV", "WalkingDummyMin", "Object009"})
    {
        ModelFile::Model model;
        model.effects["e"] = ModelFile::ColorEffect(glm::vec4(1.0f));
        model.materialEffects["m"] = "e";
        model.geometries.push_back({"box", {{ModelFile::MakeBox(glm::vec3(0.1f)), "surface"}}});
        std::vector<ModelFile::Node> nodes;
        for (const std::string name : {"WalkingDummyMax", "WalkingDummyMin", "TV", "Object004", "Object006",
                                       "Object007", "Object008", "Object009", "Object010", "Object011"})
        {
            if (missing == name)
                continue;
            ModelFile::Node node;
            node.name = name;
            if (name.rfind("Walking", 0) != 0)
            {
                node.geometry = "box";
                node.materials["surface"] = "m";
            }
            nodes.push_back(node);
        }
        model.scene = ModelFile::SceneDocument(nodes);
        const std::string file = "models/room/without_" + missing + ".bdae";
        boost::filesystem::create_directories((folder.Path() / file).parent_path());
        ASSERT_TRUE(ModelFile::WriteFile(model, (folder.Path() / file).string()));

        ZvTest::LogCapture log;
        RoomManager room;
        room.Init(m_host, file);
        EXPECT_EQ(room.GetNode(), nullptr) << missing;
        EXPECT_TRUE(log.Contains("\"" + missing + "\"")) << log.Text();
        room.SetTableSeating(RoomManager::Conference);
        room.SetChairCount(4);
        room.Update(0.5f);
        room.KeepFloorAndTV(true);
        room.SetBrightness(0.5f);
        EXPECT_EQ(room.GetChairTransforms().size(), 4u);
    }
}

// ---- Furniture layout ------------------------------------------------------

std::vector<glm::vec3> Positions(const std::vector<glm::mat4>& transforms)
{
    std::vector<glm::vec3> positions;
    for (const glm::mat4& m : transforms)
        positions.push_back(glm::vec3(m[3]));
    return positions;
}

void ExpectPositions(const std::vector<glm::vec3>& actual, const std::vector<glm::vec3>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[i][c], expected[i][c], 1e-5f) << "chair " << i << " component " << c;
}

TEST_F(RoomTest, FurnitureLayoutByTableModeAndChairCount)
{
    InitRoom();
    struct Case
    {
        uint8_t mode;
        int chairs;
        std::vector<glm::vec3> positions;
    };
    const Case cases[] = {
        {RoomManager::Conference, 5, {{-2, -1, 0}, {-1, -1, 0}, {0, -1, 0}, {-2, 1, 0}, {-1, 1, 0}}},
        {RoomManager::Conference, 1, {{-2, -1, 0}}},
        {RoomManager::Conference, 0, {}},
        {RoomManager::Interview, 7, {{0, -1, 0}, {0, 1, 0}}},
    };
    for (const Case& c : cases)
    {
        m_room.SetTableSeating(c.mode);
        m_room.SetChairCount(c.chairs);
        m_room.Update(0.0f);
        ExpectPositions(Positions(m_room.GetChairTransforms()), c.positions);
        // The chair draws exactly the laid-out transforms.
        EXPECT_EQ(m_room.GetChair()->GetLocalMatrices(), m_room.GetChairTransforms());
    }

    // A conference chair on the first side faces +y; on the second side it faces -y.
    m_room.SetTableSeating(RoomManager::Conference);
    m_room.SetChairCount(2);
    m_room.Update(0.0f);
    const std::vector<glm::mat4> seats = m_room.GetChairTransforms();
    EXPECT_NEAR(glm::vec3(seats[0] * glm::vec4(1, 0, 0, 0)).y, -1.0f, 1e-6f);
    EXPECT_NEAR(glm::vec3(seats[1] * glm::vec4(1, 0, 0, 0)).y, 1.0f, 1e-6f);
    EXPECT_TRUE(m_room.GetTable()->IsVisible());
    EXPECT_FALSE(m_room.GetRoundTable()->IsVisible());
    EXPECT_TRUE(m_room.GetChair()->IsVisible());

    // Table mode 0 leaves the last layout in place.
    m_room.SetTableSeating(RoomManager::NoFurniture);
    m_room.SetChairCount(9);
    m_room.Update(0.0f);
    EXPECT_EQ(m_room.GetChairTransforms(), seats);
}

TEST_F(RoomTest, RoundTableTwelveChairsCloseTheCircleFacingTheCentre)
{
    InitRoom();
    m_room.SetTableSeating(RoomManager::RoundTable);
    m_room.SetChairCount(12);
    m_room.Update(0.0f);
    const std::vector<glm::mat4> chairs = m_room.GetChairTransforms();
    ASSERT_EQ(chairs.size(), 12u);
    EXPECT_TRUE(m_room.GetRoundTable()->IsVisible());
    EXPECT_FALSE(m_room.GetTable()->IsVisible());
    for (size_t i = 0; i < chairs.size(); ++i)
    {
        const float angle = float(i) * glm::pi<float>() / 6.0f;
        const glm::vec3 expected(1.3f * std::sin(angle), -1.3f * std::cos(angle), 0.0f);
        const glm::vec3 position(chairs[i][3]);
        EXPECT_NEAR(glm::distance(position, expected), 0.0f, 1e-5f) << i;
        // The chair's -x axis (its front after the quarter turn) points to the centre.
        const glm::vec3 front = glm::vec3(chairs[i] * glm::vec4(-1, 0, 0, 0));
        EXPECT_NEAR(glm::dot(glm::normalize(front), -glm::normalize(position)), 1.0f, 1e-5f) << i;
    }
    // The last chair stands 30 degrees before the first.
    EXPECT_NEAR(glm::distance(glm::vec3(chairs[11][3]), glm::vec3(chairs[0][3])), 2.0f * 1.3f * std::sin(glm::pi<float>() / 12.0f),
                1e-5f);
}

// The chair count arrives from peers as a byte: a count above the 13 prepared
// instances lays out 13 chairs and keeps the count itself.
TEST_F(RoomTest, SharedChairCountAboveThirteenLaysOutThirteen)
{
    InitRoom();
    m_host.shared = true;
    m_host.SetShared<uint8_t>(offsetof(GS, furnitureSettingID), RoomManager::Conference);
    m_host.SetShared<uint8_t>(offsetof(GS, chairCount), 40);
    m_room.Update(0.0f);
    EXPECT_EQ(m_room.GetTableMode(), RoomManager::Conference);
    EXPECT_EQ(m_room.GetChairCount(), 40);
    EXPECT_EQ(m_room.GetChairTransforms().size(), size_t(RoomManager::kMaxChairs));

    m_host.SetShared<uint8_t>(offsetof(GS, furnitureSettingID), RoomManager::RoundTable);
    m_room.Update(0.0f);
    EXPECT_EQ(m_room.GetChairTransforms().size(), size_t(RoomManager::kMaxChairs));
}

// ---- Brightness ------------------------------------------------------------

TEST_F(RoomTest, OpeningAProjectDimsOverThreeSecondsAndClosingBrightens)
{
    InitRoom();
    m_room.Update(5.0f);
    EXPECT_EQ(m_room.GetBrightnessState(), RoomManager::Bright);

    m_host.projectOpen = true;
    m_room.Update(0.0f);
    EXPECT_EQ(m_room.GetBrightnessState(), RoomManager::Dimming);
    EXPECT_FLOAT_EQ(m_room.GetBrightnessTimer(), 0.0f);
    const float expected[] = {0.8f, 0.6f, 0.4f};
    for (float b : expected)
    {
        m_room.Update(1.0f);
        EXPECT_NEAR(m_room.GetBrightness(), b, 1e-5f);
    }
    m_room.Update(0.5f);
    EXPECT_EQ(m_room.GetBrightnessState(), RoomManager::Dim);
    EXPECT_FLOAT_EQ(m_room.GetBrightness(), 0.4f);

    // The room model takes the brightness; the TV stays white.
    SceneNode* room = m_room.GetNode();
    EXPECT_EQ(room->FindChild("wall_py")->GetProxies().front().GetColor(),
              RenderProxy::Linearise(glm::vec4(0.4f, 0.4f, 0.4f, 1.0f)));
    EXPECT_EQ(room->FindChild("TV")->GetProxies().front().GetColor(), glm::vec4(1.0f));

    // Closing: brightening from 0.4, then a project opened again at T = 1 dims from
    // the level reached (state 1 at T = 2).
    m_host.projectOpen = false;
    m_room.Update(0.0f);
    EXPECT_EQ(m_room.GetBrightnessState(), RoomManager::Brightening);
    m_host.projectOpen = true;
    m_room.Update(1.0f);
    EXPECT_NEAR(m_room.GetBrightness(), 0.6f, 1e-5f);
    EXPECT_EQ(m_room.GetBrightnessState(), RoomManager::Dimming);
    EXPECT_FLOAT_EQ(m_room.GetBrightnessTimer(), 2.0f);
    m_room.Update(0.0f);
    EXPECT_NEAR(m_room.GetBrightness(), 0.6f, 1e-5f);
}

TEST_F(RoomTest, ManualBrightnessFollowsTheSettingOrTheSharedValue)
{
    InitRoom();
    ConfigManager::SetBoolVariable("useAutoRoomBrightness", false);
    ConfigManager::SetFloatVariable("roomBrightness", 0.7f);
    m_room.Update(0.1f);
    EXPECT_EQ(m_room.GetBrightnessState(), RoomManager::Manual);
    EXPECT_FLOAT_EQ(m_room.GetBrightness(), 0.7f);

    // Shared: the session's switch and value hold, whatever the local setting.
    m_host.shared = true;
    m_host.SetShared<uint8_t>(offsetof(GS, useAutoBrightness), 0);
    m_host.SetShared<float>(offsetof(GS, roomBrightness), 0.25f);
    m_room.Update(0.1f);
    EXPECT_FLOAT_EQ(m_room.GetBrightness(), 0.25f);

    // Automatic again with a project open: dimming starts at once.
    m_host.SetShared<uint8_t>(offsetof(GS, useAutoBrightness), 1);
    m_host.projectOpen = true;
    m_room.Update(0.1f);
    EXPECT_EQ(m_room.GetBrightnessState(), RoomManager::Dimming);
}

// ---- Visibility and the skybox number ---------------------------------------

TEST(RoomSkyboxTest, SharedNumberCarriesTheKeepFlag)
{
    struct Case
    {
        int32_t shared;
        bool keep;
        int32_t skybox;
    };
    const Case cases[] = {{-10, true, -2}, {-9, true, -1}, {-2, false, -2}, {-1, false, -1},
                          {0, false, 0},   {3, false, 3},  {8, true, 0},    {11, true, 3}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(RoomSkybox::KeepFlag(c.shared), c.keep) << c.shared;
        EXPECT_EQ(RoomSkybox::Skybox(c.shared), c.skybox) << c.shared;
        EXPECT_EQ(RoomSkybox::Fold(c.skybox, c.keep), c.shared) << c.shared;
    }
}

TEST_F(RoomTest, SharedNoRoomWithKeepFlagReducesTheRoomToFloorAndTV)
{
    InitRoom();
    m_host.shared = true;
    m_host.SetShared<int32_t>(offsetof(GS, skyboxID), -10);
    m_room.KeepFloorAndTV(true);
    ASSERT_NE(m_room.GetNode(), nullptr);
    EXPECT_EQ(VisibleParts(), (std::set<std::string>{"Box001", "Box002", "Box003", "Plane014", "Plane007"}));
    // Both walls stay hidden whatever the windows are asked to do.
    m_room.HideWindows(false);
    EXPECT_EQ(VisibleParts().count("wall_px002"), 0u);

    // Without the flag the room is withheld; with skybox 1 it stands whole again.
    m_host.SetShared<int32_t>(offsetof(GS, skyboxID), -2);
    m_room.KeepFloorAndTV(false);
    EXPECT_EQ(m_room.GetNode(), nullptr);
    m_host.SetShared<int32_t>(offsetof(GS, skyboxID), 1);
    m_room.KeepFloorAndTV(false);
    ASSERT_NE(m_room.GetNode(), nullptr);
    EXPECT_EQ(VisibleParts().count("wall_px002"), 1u);
    EXPECT_EQ(VisibleParts().count("wall_px001"), 0u);
    EXPECT_EQ(VisibleParts().count("wall_py"), 1u);
}

TEST_F(RoomTest, NodeIsWithheldWhileTheRoomIsOffUnlessCapturing)
{
    InitRoom();
    EXPECT_NE(m_room.GetNode(), nullptr);
    ConfigManager::SetIntVariable("skyboxID", -2);
    EXPECT_EQ(m_room.GetNode(), nullptr);
    ConfigManager::SetIntVariable("skyboxID", -1);
    m_room.SetRoomVisibleState(false);
    EXPECT_EQ(m_room.GetNode(), nullptr);
    m_room.SetRoomVisibleState(true);
    EXPECT_NE(m_room.GetNode(), nullptr);
    // Shared: the session's room switch holds, and a capture shows a visible room.
    m_host.shared = true;
    m_host.SetShared<uint8_t>(offsetof(GS, isRoomOn), 0);
    EXPECT_EQ(m_room.GetNode(), nullptr);
    m_host.capturing = true;
    EXPECT_NE(m_room.GetNode(), nullptr);
}

// ---- Seated placement ------------------------------------------------------

TEST_F(RoomTest, MoveTransformToFrontOfChairStepsAlongMinusTheRoomXAxisAndTurns)
{
    UserCoordinateFrameTransformation transformation;
    const glm::mat4 roomMatrix =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 0)), 0.3f, glm::vec3(0, 0, 1));
    transformation.SetPosition(glm::vec3(0.5f, 0.0f, 1.0f));
    transformation.SetParentTransform(roomMatrix);

    // Nothing before a chair was chosen.
    m_room.MoveTransformToFrontOfChair(&transformation);
    EXPECT_EQ(transformation.GetPosition(), glm::vec3(0.5f, 0.0f, 1.0f));

    m_room.SetSelectedChairTransform(glm::mat4(1.0f));
    m_room.MoveTransformToFrontOfChair(&transformation);
    const glm::vec3 moved = transformation.GetPosition();
    EXPECT_NEAR(moved.x, 0.5f - std::cos(0.3f), 1e-5f);
    EXPECT_NEAR(moved.y, -std::sin(0.3f), 1e-5f);
    EXPECT_NEAR(moved.z, 1.0f, 1e-5f);
    const glm::mat4 turned = roomMatrix * glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 0, 1));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(transformation.GetParentTransform()[c][r], turned[c][r], 1e-5f);

    m_room.MoveTransformToFrontOfChair(nullptr);
}

// ---- Progress bar ----------------------------------------------------------

class RecordingCallback : public IHostCallback
{
public:
    void PerformVoidCallback() override { calls.push_back("close"); }
    void PerformVoidCallbackStringArg(const char* text) override { calls.push_back(std::string("open ") + text); }
    void PerformVoidCallbackFloatArg(float value) override { calls.push_back("value " + std::to_string(value)); }
    std::vector<std::string> calls;
};

TEST_F(RoomTest, ProgressBarReportsToTheHostOnlyThroughItsCallbacks)
{
    // Nothing is called, and nothing opens, while the callbacks are unset.
    m_room.OpenProgressBar("Export");
    m_room.UpdateProgressBar(0.5f);
    m_room.CloseProgressBar();
    EXPECT_FALSE(m_room.HasProgressBar());

    InitRoom();
    m_host.hud.clear();
    RecordingCallback host;
    m_room.SetProgressBarCallback(&host);
    m_room.SetUpdateProgressBarCallback(&host);
    m_room.SetCloseProgressBarCallback(&host);

    m_room.OpenProgressBar("Export");
    EXPECT_TRUE(m_room.HasProgressBar());
    m_room.UpdateProgressBar(0.5f);
    m_room.UpdateProgressBar(1.0f);
    m_room.UpdateProgressBar(std::numeric_limits<float>::quiet_NaN());
    m_room.UpdateProgressBar(std::numeric_limits<float>::infinity());
    m_room.CloseProgressBar();
    EXPECT_FALSE(m_room.HasProgressBar());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open Export", "value 50.000000", "close"}));
    EXPECT_EQ(m_host.hud, (std::vector<std::string>{"show", "value 0.500000", "hide"}));

    // A capture frame opens the bar itself; the default progress is passed on.
    host.calls.clear();
    m_host.hud.clear();
    Raster frame = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(4, 4, 1));
    m_room.DisplayOffscreenCapture(frame);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open Video Rendering", "value -100.000000"}));
    EXPECT_EQ(m_host.hud, (std::vector<std::string>{"show", "value -1.000000"}));
    EXPECT_EQ(m_room.GetDisplayState(), 0);
}
} // namespace

namespace
{
glm::vec3 Vec3At(const ModelFile::MeshBlock& mesh, uint32_t vertex, int32_t offset)
{
    glm::vec3 value;
    std::memcpy(&value, mesh.vertices.data() + size_t(vertex) * size_t(mesh.stride) + size_t(offset), sizeof(value));
    return value;
}

// Normals are stored as three signed bytes.
glm::vec3 NormalAt(const ModelFile::MeshBlock& mesh, uint32_t vertex)
{
    int8_t bytes[3];
    std::memcpy(bytes, mesh.vertices.data() + size_t(vertex) * size_t(mesh.stride) + size_t(mesh.normalOffset),
                sizeof(bytes));
    return glm::sign(glm::vec3(bytes[0], bytes[1], bytes[2]));
}

glm::vec2 UvAt(const ModelFile::MeshBlock& mesh, uint32_t vertex)
{
    glm::vec2 value;
    std::memcpy(&value, mesh.vertices.data() + size_t(vertex) * size_t(mesh.stride) + size_t(mesh.uvOffset),
                sizeof(value));
    return value;
}
} // namespace

// The TV is a box seen from -y: a picture on that face must stand upright, u along x
// and v along z, and every face must still turn its front outwards.
TEST(RoomModels, EveryBoxFaceShowsItsTextureUprightAndFacesOutwards)
{
    const ModelFile::MeshBlock box = ModelFile::MakeBox(glm::vec3(1.2f, 0.01f, 0.7f));
    ASSERT_GE(box.uvOffset, 0);
    ASSERT_GE(box.normalOffset, 0);
    for (size_t i = 0; i + 2 < box.indices.size(); i += 3)
    {
        const uint32_t a = box.indices[i], b = box.indices[i + 1], c = box.indices[i + 2];
        const glm::vec3 pa = Vec3At(box, a, box.positionOffset), pb = Vec3At(box, b, box.positionOffset),
                        pc = Vec3At(box, c, box.positionOffset);
        const glm::vec3 normal = NormalAt(box, a);
        EXPECT_GT(glm::dot(glm::cross(pb - pa, pc - pa), normal), 0.0f) << "triangle " << i / 3;
    }
    for (uint32_t v = 0; v < uint32_t(box.vertexCount); ++v)
    {
        if (NormalAt(box, v) != glm::vec3(0.0f, -1.0f, 0.0f))
            continue;
        const glm::vec3 p = Vec3At(box, v, box.positionOffset);
        const glm::vec2 uv = UvAt(box, v);
        EXPECT_FLOAT_EQ(uv.x, p.x > 0.0f ? 1.0f : 0.0f) << "u runs along x";
        EXPECT_FLOAT_EQ(uv.y, p.z > 0.0f ? 1.0f : 0.0f) << "v runs along z";
    }
}
