#include "usergeometrysync/UserGeometrySync.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "usergeometrysync/UserGeometryHost.h"
#include "usergeometrysync/UserGeometryText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* kBadVertex = "Bad vertex while parsing user geometry string.";
constexpr const char* kRedPoint = "1.000,2.000,3.000,0.010,255,0,0,255;p:";

size_t Count(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// A session played by the test: the client's state, slots and the users' texts.
class ScriptedSession : public IUserGeometryHost
{
public:
    ScriptedSession() : renderer(0) {}

    GeometryRenderer* GetGeometryRenderer() const override { return &renderer; }
    int GetClientState() const override { return clientState; }
    int GetClientUserId() const override { return ownId; }
    uint32_t GetClientSlots() const override { return slots; }
    int GetNarrationState() const override { return narrationState; }
    const StateSync::WorldState* GetWorldState() const override { return &world; }
    void UpdateUserGeometry(const std::string& text) override { sent.push_back(text); }

    // Slot i's text is a point at x = i, so the drawn slots can be read back.
    void GiveEverySlotAPoint()
    {
        std::vector<std::string> texts(32);
        for (int i = 0; i < 32; ++i)
            texts[size_t(i)] = std::to_string(i) + ".000,0.000,0.000,0.010,255,255,255,255;p:";
        world.m_dynamicState.SetEntry(6, texts);
    }

    std::vector<int> DrawnSlots() const
    {
        std::vector<int> drawn;
        for (const GeometryVertex& vertex : renderer.GetVertices())
            drawn.push_back(int(vertex.x));
        return drawn;
    }

    mutable GeometryRenderer renderer;
    StateSync::WorldState world;
    int clientState = 2;
    int ownId = 1;
    uint32_t slots = 0;
    int narrationState = 0;
    std::vector<std::string> sent;
};

TEST(UserGeometryText, APointSharedAsPointsIsOneRecordAndItsTagAndReadsBackAsTheSamePoint)
{
    ScriptedSession session;
    UserGeometrySync sync(&session);
    GeometryRenderer& tool = session.renderer;
    tool.AddVertex(glm::vec3(1.0f, 2.0f, 3.0f), 0.01f, glm::ivec4(255, 0, 0, 255));
    sync.SharePoints(tool);
    tool.CommitPoints();
    EXPECT_EQ(sync.GetOutgoingText(), kRedPoint);

    // Nothing pending: only the tag.
    sync.ShareLines(tool);
    EXPECT_EQ(sync.GetOutgoingText(), std::string(kRedPoint) + "l:");

    GeometryRenderer peer(0);
    EXPECT_EQ(UserGeometryText::Parse(kRedPoint, peer), 1u);
    ASSERT_EQ(peer.GetVertices().size(), 1u);
    const GeometryVertex& v = peer.GetVertices()[0];
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    EXPECT_FLOAT_EQ(v.size, 0.01f);
    EXPECT_EQ(std::vector<int>({v.r, v.g, v.b, v.a}), std::vector<int>({255, 0, 0, 255}));
    EXPECT_EQ(peer.GetPointIndices(), std::vector<uint32_t>({0}));
    EXPECT_EQ(peer.GetCommittedVertexCount(), 1);
}

TEST(UserGeometryText, PeerTextsAreReadAsFarAsTheyAreSound)
{
    const std::string good = "0.000,0.000,0.000,0.010,1,2,3,4;";
    struct Case
    {
        const char* name;
        std::string text;
        size_t vertices;   // added to the renderer
        int badVertexLines;
        size_t points;     // committed as points
        size_t lines;      // line indices committed
    };
    const Case cases[] = {
        {"seven fields end their group, the next is read", good + "1,2,3,4,5,6,7;" + good + "p:" + good + "p:", 2, 1,
         2, 0},
        {"a field that is not a number", "x,0,0,0.01,1,2,3,4;p:" + good + "p:", 1, 1, 1, 0},
        {"a field that converts only in part", "1.5x,0,0,0.01,1,2,3,4;p:", 0, 1, 0, 0},
        {"a coordinate out of range", "1e999,0,0,0.01,1,2,3,4;p:", 0, 1, 0, 0},
        {"a colour out of the int range", "0,0,0,0.01,99999999999,2,3,4;p:", 0, 1, 0, 0},
        {"an unknown tag adds nothing", good + good + "q:" + good + "p:", 1, 0, 1, 0},
        {"the piece after the last colon commits nothing", good + "p:" + good, 1, 0, 1, 0},
        {"two vertices as a line strip", good + good + "l:", 2, 0, 0, 2},
        {"empty text", "", 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GeometryRenderer renderer(0);
        ZvTest::LogCapture log;
        EXPECT_EQ(UserGeometryText::Parse(c.text, renderer), c.vertices);
        EXPECT_EQ(renderer.GetVertices().size(), c.vertices);
        EXPECT_EQ(int(Count(log.Text(), kBadVertex)), c.badVertexLines);
        EXPECT_EQ(renderer.GetPointIndices().size(), c.points);
        EXPECT_EQ(renderer.GetLineIndices().size(), c.lines);
        // Nothing of a peer stays pending to join the local user's next commit.
        EXPECT_EQ(size_t(renderer.GetCommittedVertexCount()), renderer.GetVertices().size());
    }
}

TEST(UserGeometryText, ColoursAreClampedAndOverlongTextsAndVertexFloodsAreBounded)
{
    GeometryRenderer renderer(0);
    UserGeometryText::Parse("0,0,0,0.01,300,-5,128,255;s:", renderer);
    ASSERT_EQ(renderer.GetVertices().size(), 1u);
    EXPECT_EQ(std::vector<int>({renderer.GetVertices()[0].r, renderer.GetVertices()[0].g}),
              std::vector<int>({255, 0}));
    EXPECT_EQ(renderer.GetSphereIndices().size(), 1u);

    ZvTest::LogCapture log;
    GeometryRenderer flooded(0);
    std::string many;
    for (size_t i = 0; i < UserGeometryText::kMaxVerticesPerText + 10; ++i)
        many += "0,0,0,0.01,1,1,1,1;";
    many += "p:0,0,0,0.01,1,1,1,1;p:";
    EXPECT_EQ(UserGeometryText::Parse(many, flooded), UserGeometryText::kMaxVerticesPerText);
    EXPECT_EQ(flooded.GetCommittedVertexCount(), int(UserGeometryText::kMaxVerticesPerText));
    EXPECT_TRUE(log.Contains("more than 16384 vertices"));

    GeometryRenderer overlong(0);
    std::string huge(UserGeometryText::kMaxTextLength + 1, ' ');
    huge.replace(0, std::string(kRedPoint).size(), kRedPoint);
    EXPECT_EQ(UserGeometryText::Parse(huge, overlong), 0u);
    EXPECT_TRUE(overlong.GetVertices().empty());
    EXPECT_TRUE(log.Contains("longer than the shared state allows"));
}

TEST(UserGeometrySync, SendingHandsTheTextOnOnlyWhileConnectedOrRecordingAndAlwaysEmptiesIt)
{
    for (const int state : {0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(state);
        ScriptedSession session;
        session.clientState = state;
        UserGeometrySync sync(&session);
        session.renderer.AddVertex(glm::vec3(1.0f, 2.0f, 3.0f), 0.01f, glm::ivec4(255, 0, 0, 255));
        sync.SharePoints(session.renderer);
        sync.SendUserGeometry();
        EXPECT_EQ(session.sent, state == 2 || state == 3 ? std::vector<std::string>{kRedPoint}
                                                         : std::vector<std::string>{});
        EXPECT_TRUE(sync.GetOutgoingText().empty());
    }

    // Without a session: the tags only, dropped at the next send.
    UserGeometrySync alone;
    GeometryRenderer renderer(0);
    renderer.AddVertex(glm::vec3(0.0f), 0.01f, glm::ivec4(255));
    alone.ShareSpheres(renderer);
    EXPECT_EQ(alone.GetOutgoingText(), "s:");
    alone.SendUserGeometry();
    EXPECT_TRUE(alone.GetOutgoingText().empty());
}

TEST(UserGeometrySync, ReceivingDrawsTheOtherOccupiedSlotsAndSlotZeroDuringPlayback)
{
    struct Case
    {
        const char* name;
        int clientState;
        int narrationState;
        int ownId;
        uint32_t slots;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {"connected: other occupied slots only", 2, 0, 1, 0b10111u, {0, 2, 4}},
        {"local state", 4, 0, 0, 0b11u, {1}},
        {"initialised only: nothing", 1, 0, 1, 0b111u, {}},
        {"recording: nothing", 3, 0, 1, 0b111u, {}},
        {"playback: slot 0 even as the own slot", 0, 2, 0, 0b0u, {0}},
        {"paused playback with peers", 0, 3, 0, 0b101u, {0, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedSession session;
        session.GiveEverySlotAPoint();
        session.clientState = c.clientState;
        session.narrationState = c.narrationState;
        session.ownId = c.ownId;
        session.slots = c.slots;
        UserGeometrySync sync(&session);
        sync.ReceiveUserGeometry();
        EXPECT_EQ(session.DrawnSlots(), c.drawn);
    }
}
} // namespace
