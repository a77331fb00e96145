#include "zvapplication/ParticipantHeads.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "statesync/GlobalState.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
class ScriptedParticipants : public ParticipantHeads::IHost
{
public:
    float GetUserAmplitude(int slot) const override { return slot == 1 ? 8192.0f : 0.0f; }
    bool HasUserAvatar(int slot) const override { return avatars.count(slot) > 0; }
    void DrawAvatar(int slot, const glm::mat4&, float, int expression) override { drawnAvatars[slot] = expression; }
    glm::mat4 ComputeSeatTransform(const glm::mat4& head, int slot, int) const override
    {
        seated.push_back(slot);
        return head;
    }
    TQ::TexturePtr GetTexture(const char* name) const override
    {
        TQ::TexturePtr texture = TextureManager::GetInstance().GetTexture(name, false);
        textures[texture.get()] = name;
        return texture;
    }

    std::set<int> avatars;
    std::map<int, int> drawnAvatars;
    mutable std::vector<int> seated;
    mutable std::map<const void*, std::string> textures;
};

class ParticipantHeadsTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
        TextureManager::GetInstance().SetSearchPath("Textures/");
        m_state = std::make_unique<StateSync::GlobalState>();
        std::memset(m_state.get(), 0, sizeof(StateSync::GlobalState));
    }
    void TearDown() override
    {
        TextureManager::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }

    // Slot i's head stands at x = 10 i and y = distance, its face turned towards -y
    // (seen from the front by a viewer on the x axis) unless fromBehind.
    void PlaceHead(int slot, float distance, bool fromBehind = false)
    {
        glm::mat4 head(1.0f);
        head[2] = glm::vec4(0.0f, fromBehind ? -1.0f : 1.0f, 0.0f, 0.0f);
        head[1] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
        head[3] = glm::vec4(float(slot) * 10.0f, distance, 0.0f, 1.0f);
        std::memcpy(m_state->headTransforms[slot], glm::value_ptr(head), sizeof(head));
        m_state->userColors[slot] = 0xFF204080u;
    }

    // The slots whose heads have a vertex within 0.4 of them, and which of those
    // got a face texture.
    struct Drawn
    {
        std::set<int> heads;
        std::set<int> faces;
    };
    Drawn Read(const GeometryRenderer& renderer) const
    {
        Drawn drawn;
        const auto slotOf = [](const GeometryVertex& v) { return int(std::lround(v.x / 10.0f)); };
        for (const GeometryVertex& v : renderer.GetVertices())
            drawn.heads.insert(slotOf(v));
        for (const TexturedItem& plane : renderer.GetPlanes())
            drawn.faces.insert(slotOf(renderer.GetVertices()[size_t(plane.vertex)]));
        return drawn;
    }

    std::unique_ptr<StateSync::GlobalState> m_state;
};

TEST_F(ParticipantHeadsTest, TheOtherOccupiedSlotsGetHeadsAndFacesAsSeen)
{
    ParticipantHeads::View view;
    view.clientState = 2;
    view.ownId = 0;
    // Slots 0 (own), 1 (facing the viewer), 3 (seen from behind), 4 (nearer than 0.5);
    // 2 stays empty.
    view.slots = 0b11011u;
    for (int slot = 0; slot < 4; ++slot)
        PlaceHead(slot, 2.0f);
    PlaceHead(3, 2.0f, true);
    PlaceHead(4, 0.4f);
    view.viewer = glm::vec3(40.0f, 0.0f, 0.0f);
    ScriptedParticipants host;
    GeometryRenderer renderer(0);
    ParticipantHeads::Draw(renderer, host, view, *m_state);
    const Drawn drawn = Read(renderer);
    EXPECT_EQ(drawn.heads, (std::set<int>{1, 3}));
    EXPECT_EQ(drawn.faces, (std::set<int>{1}));

    // The same slots while nobody is in a session: nothing.
    GeometryRenderer idle(0);
    view.clientState = 1;
    ParticipantHeads::Draw(idle, host, view, *m_state);
    EXPECT_TRUE(idle.GetVertices().empty());
}

TEST_F(ParticipantHeadsTest, PlaybackShowsSlotZeroAndMirrorModeSeatsTheFirstElevenSlots)
{
    PlaceHead(0, 2.0f);
    PlaceHead(1, 2.0f);
    PlaceHead(12, 2.0f);
    ScriptedParticipants host;

    ParticipantHeads::View playback;
    playback.narrationState = 2;
    playback.ownId = 0;
    GeometryRenderer replay(0);
    ParticipantHeads::Draw(replay, host, playback, *m_state);
    EXPECT_EQ(Read(replay).heads, (std::set<int>{0}));

    ParticipantHeads::View mirror;
    mirror.clientState = 4;
    mirror.ownId = 0;
    mirror.slots = (1u << 1) | (1u << 12);
    mirror.mirrorMode = true;
    GeometryRenderer seated(0);
    ParticipantHeads::Draw(seated, host, mirror, *m_state);
    EXPECT_EQ(host.seated, (std::vector<int>{1}));
    // Seated heads stand at the table's origin, each with its face.
    EXPECT_EQ(seated.GetPlanes().size(), 3u);
}

TEST_F(ParticipantHeadsTest, MenusMutedNarratorsPickAndAvatarModelsAddTheirMarks)
{
    ParticipantHeads::View view;
    view.clientState = 2;
    view.ownId = 0;
    view.slots = 0b1110u;
    for (int slot = 1; slot < 4; ++slot)
        PlaceHead(slot, 2.0f);
    m_state->menusOpen = 1u << 1;
    m_state->mutedUsers = 1u << 2;
    m_state->narrationMenuState = uint16_t(2u << 8);
    m_state->userEmotions[3] = 4;
    m_state->inactiveUsers[1] = 1;
    ScriptedParticipants host;
    host.avatars = {3};
    GeometryRenderer renderer(0);
    ParticipantHeads::Draw(renderer, host, view, *m_state);

    // Slot 1: three translucent spheres 0.2 above its head in its colour.
    int menuSpheres = 0;
    for (const uint32_t index : renderer.GetSphereIndices())
    {
        const GeometryVertex& v = renderer.GetVertices()[index];
        if (v.a == 127 && std::abs(v.z - 0.2f) < 1e-5f && std::lround(v.x / 10.0f) == 1)
        {
            ++menuSpheres;
            EXPECT_EQ(glm::ivec3(v.r, v.g, v.b), glm::ivec3(0x20, 0x40, 0x80));
        }
    }
    EXPECT_EQ(menuSpheres, 3);
    // Slot 2: the crossed-out microphone and the narrator's star.
    std::vector<std::string> icons;
    for (size_t i = 0; i < renderer.GetAlphaPlanes().size(); i += 3)
        icons.push_back(host.textures[renderer.GetAlphaPlanes()[i].texture.get()]);
    EXPECT_EQ(icons, (std::vector<std::string>{"micOffRed.pvr", "starGold.pvr"}));
    // Slot 3 has a model: drawn by the avatars with the cone of expression 4 over it.
    EXPECT_EQ(host.drawnAvatars, (std::map<int, int>{{3, 4}}));
    bool coneOverModel = false;
    for (const GeometryVertex& v : renderer.GetVertices())
        coneOverModel = coneOverModel || (std::lround(v.x / 10.0f) == 3 && std::abs(v.size - 0.0632f) < 1e-6f);
    EXPECT_TRUE(coneOverModel);
    // Slot 1 is inactive: crossed eyes (four strokes of size 0.003), whatever its emotion.
    int crossStrokePoints = 0;
    for (const GeometryVertex& v : renderer.GetVertices())
        crossStrokePoints += std::lround(v.x / 10.0f) == 1 && std::abs(v.size - 0.003f) < 1e-6f ? 1 : 0;
    EXPECT_EQ(crossStrokePoints, 8);
}
} // namespace
