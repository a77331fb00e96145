#include "keyframes/CameraTrack.h"
#include "keyframes/KeyFrameManager.h"
#include "keyframes/WorldStateSnapshot.h"
#include "keyframes/WorldStateTrack.h"

#include "keyframes/FakeKeyFrameHost.h"
#include "support/GlmExpect.h"
#include "support/LogCapture.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

using namespace KeyFrames;

namespace
{
glm::mat4 At(float x)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f));
}

// A head pose whose x position names the key.
void SetLiveHead(ZvTest::FakeKeyFrameHost& host, float x)
{
    SetFirstHeadTransform(host.worldState, At(x));
}

float HeadX(const StateSync::WorldState& state)
{
    return GetFirstHeadTransform(state)[3].x;
}

std::string LittleEndianInt(int32_t v)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &v, 4);
    return bytes;
}

std::string LittleEndianFloat(float v)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &v, 4);
    return bytes;
}

// Keys (start, hold, x) on both tracks; each key's value is told by its x.
struct Keys
{
    int32_t start;
    int32_t hold;
    float x;
};

struct EvaluateCase
{
    const char* name;
    std::vector<Keys> keys;
    int32_t time;
    // The key whose value stands, or NaN for a value strictly between the two given.
    float expected;
    float between[2];
};
} // namespace

TEST(KeyFrameTracks, EvaluateOnBothTracks)
{
    const float interpolated = std::numeric_limits<float>::quiet_NaN();
    const std::vector<EvaluateCase> cases = {
        {"before the first", {{1000, 0, 1}, {3000, 0, 2}}, 500, 1, {}},
        {"after the last", {{1000, 0, 1}, {3000, 0, 2}}, 9000, 2, {}},
        {"on the last", {{1000, 0, 1}, {3000, 0, 2}}, 3000, 2, {}},
        {"a one-millisecond cut", {{6000, 0, 1}, {6001, 0, 2}}, 6000, 1, {}},
        {"inside a hold", {{1000, 500, 1}, {2000, 0, 2}}, 1499, 1, {}},
        {"a gap of 100 ms after a hold is a cut", {{1000, 500, 1}, {1600, 0, 2}}, 1550, 1, {}},
        {"a gap of 101 ms is interpolated", {{1000, 500, 1}, {1601, 0, 2}}, 1550, interpolated, {1, 2}},
        {"a midpoint", {{0, 0, 0}, {3000, 0, 10}}, 1500, interpolated, {0, 10}},
    };
    for (const EvaluateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::FakeKeyFrameHost host;
        KeyFrameManager manager(&host);
        CameraTrack& camera = manager.GetCameraTrack();
        WorldStateTrack& states = manager.GetWorldStateTrack();
        for (const Keys& k : c.keys)
        {
            camera.AddKeyFrame(k.start, k.hold, At(k.x));
            SetLiveHead(host, k.x);
            states.AddKeyFrameWithState(k.start, k.hold, true);
        }
        const float cameraX = camera.Evaluate(c.time).first.position.x;
        const float stateX = HeadX(states.Evaluate(c.time));
        if (std::isnan(c.expected))
        {
            for (const float x : {cameraX, stateX})
            {
                EXPECT_GT(x, c.between[0]);
                EXPECT_LT(x, c.between[1]);
            }
        }
        else
        {
            EXPECT_FLOAT_EQ(cameraX, c.expected);
            EXPECT_FLOAT_EQ(stateX, c.expected);
        }
    }

    ZvTest::FakeKeyFrameHost host;
    KeyFrameManager manager(&host);
    const CameraKeyValue empty = manager.GetCameraTrack().Evaluate(100);
    ZvTest::ExpectNear(empty.first.position, glm::vec3(0.0f));
    EXPECT_EQ(empty.first.rotation.w, 1.0f);
    EXPECT_EQ(empty.first.scale, 1.0f);
    EXPECT_EQ(manager.GetWorldStateTrack().GetEndTime(), 0);
}

TEST(KeyFrameTracks, CoveringAndInsertOrReplace)
{
    ZvTest::FakeKeyFrameHost host;
    KeyFrameManager manager(&host);
    CameraTrack& camera = manager.GetCameraTrack();
    camera.AddKeyFrame(1000, 500, At(1));
    camera.AddKeyFrame(3000, 0, At(2));

    EXPECT_EQ(camera.GetKeyFrameTime(1499).start, 1000);
    EXPECT_EQ(camera.GetKeyFrameTime(1500).start, -1);
    EXPECT_EQ(camera.GetKeyFrameTime(1500).hold, -1);
    EXPECT_EQ(camera.GetEndTime(), 3000);

    // Inside 1000/500: the key keeps its start and hold and takes the value.
    camera.AddKeyFrame(1200, 100, At(5));
    EXPECT_EQ(camera.GetKeyFrames(), (std::map<int32_t, int32_t>{{1000, 500}, {3000, 0}}));
    EXPECT_FLOAT_EQ(camera.Evaluate(1000).first.position.x, 5.0f);
    // Reaching past the key's end makes a new key.
    camera.AddKeyFrame(1400, 200, At(6));
    EXPECT_EQ(camera.GetKeyFrames().size(), 3u);
}

TEST(KeyFrameTracks, MoveRefusals)
{
    struct MoveCase
    {
        const char* name;
        int32_t from, to, hold;
        bool accepted;
    };
    // Keys 1000/500, 2000/200, 3000/0.
    const std::vector<MoveCase> cases = {
        {"negative target", 2000, -1, 200, false},
        {"no key covers", 2500, 2600, 0, false},
        {"onto the previous start", 2000, 1000, 200, false},
        {"into the previous hold", 2000, 1400, 200, false},
        {"onto the next start", 2000, 3000, 0, false},
        {"overlapping the next key", 2000, 2850, 200, false},
        {"ending at the next start", 2000, 2800, 200, true},
        {"a new hold in place", 2000, 2000, 900, true},
        {"right after the previous hold", 2000, 1500, 200, true},
    };
    for (const MoveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::FakeKeyFrameHost host;
        KeyFrameManager manager(&host);
        WorldStateTrack& states = manager.GetWorldStateTrack();
        for (const auto& [start, hold] : {std::pair{1000, 500}, std::pair{2000, 200}, std::pair{3000, 0}})
            states.AddKeyFrameWithState(start, hold, true);
        const auto before = states.GetKeyFrames();
        EXPECT_EQ(states.MoveKeyFrame(c.from, c.to, c.hold), c.accepted);
        if (!c.accepted)
            EXPECT_EQ(states.GetKeyFrames(), before);
        else
            EXPECT_EQ(states.GetKeyFrameTime(c.to).hold, c.hold);
    }
}

TEST(KeyFrameTracks, CameraBlobBytes)
{
    ZvTest::TempDir folder;
    ProjectIO::DBAccessor db;
    ZvTest::OpenMetadataDatabase(db, folder.Path());
    db.Put("default::cameraTrack", "old");

    ZvTest::FakeKeyFrameHost host;
    CameraTrack track(&host);
    track.Load(db);
    // The legacy entry goes even though the project never had the current one.
    EXPECT_FALSE(db.Get("default::cameraTrack", nullptr));
    EXPECT_TRUE(track.GetKeyFrames().empty());

    track.AddKeyFrame(500, 0, At(2));
    track.AddKeyFrame(100, 40, glm::mat4(1.0f));
    std::string expected = LittleEndianInt(2);
    for (const auto& [start, x, hold] : {std::tuple{100, 0.0f, 40}, std::tuple{500, 2.0f, 0}})
    {
        expected += LittleEndianInt(start);
        for (const float v : {x, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                              1.0f})
            expected += LittleEndianFloat(v);
        expected += LittleEndianInt(hold);
    }
    std::string stored;
    ASSERT_TRUE(db.Get("default::cameraValueTrack", &stored));
    EXPECT_EQ(stored, expected);

    // A repeated start: the later record wins.
    std::string repeated = LittleEndianInt(2) + stored.substr(4, 72) + stored.substr(4, 72);
    const float seven = 7.0f;
    std::memcpy(repeated.data() + 4 + 72 + 4, &seven, 4);
    db.Put("default::cameraValueTrack", repeated);
    CameraTrack reread(&host);
    reread.Load(db);
    EXPECT_EQ(reread.GetKeyFrames(), (std::map<int32_t, int32_t>{{100, 40}}));
    EXPECT_FLOAT_EQ(reread.Evaluate(100).first.position.x, 7.0f);

    track.Clear();
    EXPECT_FALSE(db.Get("default::cameraValueTrack", nullptr));
}

TEST(KeyFrameTracks, DamagedBlobsLeaveTheTrackEmpty)
{
    struct BlobCase
    {
        const char* name;
        const char* entry;
        std::string bytes;
    };
    const std::vector<BlobCase> cases = {
        {"camera count 2^31-1", "default::cameraValueTrack", LittleEndianInt(0x7FFFFFFF) + std::string(72, '\0')},
        {"camera negative count", "default::cameraValueTrack", LittleEndianInt(-1)},
        {"camera short", "default::cameraValueTrack", std::string(2, '\0')},
        {"state count 2^31-1", "default::worldStateTrack", LittleEndianInt(0x7FFFFFFF) + std::string(100, '\0')},
        {"state short", "default::worldStateTrack", LittleEndianInt(1) + std::string(6575, '\0')},
    };
    for (const BlobCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::TempDir folder;
        ProjectIO::DBAccessor db;
        ZvTest::OpenMetadataDatabase(db, folder.Path());
        db.Put(c.entry, c.bytes);
        ZvTest::FakeKeyFrameHost host;
        KeyFrameManager manager(&host);
        ZvTest::LogCapture log;
        manager.GetCameraTrack().Load(db);
        manager.InjectDB(db);
        EXPECT_TRUE(manager.GetCameraTrack().GetKeyFrames().empty());
        EXPECT_TRUE(manager.GetWorldStateTrack().GetKeyFrames().empty());
        EXPECT_TRUE(log.Contains("cannot be read"));
    }
}

TEST(KeyFrameTracks, WorldStateTrackRoundTripsThroughTheStore)
{
    ZvTest::TempDir folder;
    ProjectIO::DBAccessor db;
    ZvTest::OpenMetadataDatabase(db, folder.Path());
    {
        ZvTest::FakeKeyFrameHost host;
        KeyFrameManager manager(&host);
        manager.InjectDB(db);
        SetLiveHead(host, 1.5f);
        host.worldState.m_dynamicState.SetEntry(kShaderUniformsSlot, std::string("{\"gain\":\"2\"}"));
        manager.GetWorldStateTrack().AddKeyFrameWithState(0, 250, true);
        SetLiveHead(host, -3.0f);
        WriteGlobal(host.worldState, kRotationCountOffset, int32_t{3});
        manager.GetWorldStateTrack().AddKeyFrameWithState(4000, 0, true);
    }
    ZvTest::FakeKeyFrameHost host;
    KeyFrameManager manager(&host);
    manager.InjectDB(db);
    WorldStateTrack& states = manager.GetWorldStateTrack();
    EXPECT_EQ(states.GetKeyFrames(), (std::map<int32_t, int32_t>{{0, 250}, {4000, 0}}));
    EXPECT_FLOAT_EQ(HeadX(states.Evaluate(0)), 1.5f);
    EXPECT_FLOAT_EQ(HeadX(states.Evaluate(4000)), -3.0f);
    std::string uniforms;
    states.Evaluate(0).m_dynamicState.GetEntry(kShaderUniformsSlot, uniforms);
    EXPECT_EQ(uniforms, "{\"gain\":\"2\"}");
    EXPECT_FALSE(states.HasRotationAt(0));
    EXPECT_TRUE(states.HasRotationAt(4000));

    // A block of a newer format: the track stays empty.
    std::string stored;
    ASSERT_TRUE(db.Get("default::worldStateTrack", &stored));
    const uint64_t newer = 31;
    std::memcpy(stored.data() + 4 + 4 + 7984, &newer, sizeof(newer));
    db.Put("default::worldStateTrack", stored);
    ZvTest::LogCapture log;
    manager.InjectDB(db);
    EXPECT_TRUE(states.GetKeyFrames().empty());
    EXPECT_TRUE(log.Contains("newer version"));

    manager.GetWorldStateTrack().AddKeyFrameWithState(10, 0, true);
    manager.DeleteAllKeyFrames();
    EXPECT_FALSE(db.Get("default::worldStateTrack", nullptr));
}

TEST(KeyFrameTracks, RecordedCamerasComeFromEarlierKeys)
{
    ZvTest::FakeKeyFrameHost host;
    KeyFrameManager manager(&host);
    WorldStateTrack& states = manager.GetWorldStateTrack();

    // With no key yet, usePrevCamera adds nothing and clears itself.
    manager.SetUsePrevCamera(true);
    states.AddKeyFrameWithState(1000, 0, true);
    EXPECT_TRUE(states.GetKeyFrames().empty());
    EXPECT_FALSE(manager.GetUsePrevCamera());

    SetLiveHead(host, 1.0f);
    states.AddKeyFrameWithState(1000, 0, true);
    // Re-recording the key keeps the camera it had.
    SetLiveHead(host, 9.0f);
    WriteGlobal(host.worldState, kSurfaceOpacityOffset, 0.25f);
    states.AddKeyFrameWithState(1000, 0, false);
    EXPECT_FLOAT_EQ(HeadX(states.Evaluate(1000)), 1.0f);
    EXPECT_FLOAT_EQ(ReadGlobal<float>(states.Evaluate(1000), kSurfaceOpacityOffset), 0.25f);
    // With no key at or before the time, the live head pose stays.
    states.AddKeyFrameWithState(500, 0, false);
    EXPECT_FLOAT_EQ(HeadX(states.Evaluate(500)), 9.0f);
    // usePrevCamera takes the key before the time.
    manager.SetUsePrevCamera(true);
    states.AddKeyFrameWithState(5000, 0, true);
    EXPECT_FLOAT_EQ(HeadX(states.Evaluate(5000)), 1.0f);
    EXPECT_FALSE(manager.GetUsePrevCamera());
}

TEST(KeyFrameTracks, WorldStateTrackAppliesAndDrawsOnlyWhenTheTimeMoves)
{
    ZvTest::FakeKeyFrameHost host;
    host.hasProject = true;
    KeyFrameManager manager(&host);
    WorldStateTrack& states = manager.GetWorldStateTrack();
    SetLiveHead(host, 1.0f);
    states.AddKeyFrameWithState(0, 0, true);
    SetLiveHead(host, 3.0f);
    states.AddKeyFrameWithState(2000, 0, true);

    char* const liveRecord = host.worldState.GetGlobalBytes();
    host.worldState.m_hasChanged = false;
    states.Draw(2000);
    // The live state is changed in place, so every holder of its record sees it.
    EXPECT_EQ(host.worldState.GetGlobalBytes(), liveRecord);
    EXPECT_FLOAT_EQ(HeadX(host.worldState), 3.0f);
    EXPECT_TRUE(host.worldState.m_hasChanged);
    EXPECT_FLOAT_EQ(host.fakeHead.x, 3.0f);
    // Two numbered markers and the current one, five lines each.
    EXPECT_EQ(host.labels, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(host.renderer.GetLineIndices().size(), 3u * (8 + 4 * 2));

    host.worldState.m_hasChanged = false;
    states.Draw(2000);
    EXPECT_FALSE(host.worldState.m_hasChanged);
}
