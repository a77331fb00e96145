#include "RoiFixture.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "statesync/GlobalState.h"
#include "support/LogCapture.h"

#include <cstddef>
#include <cstring>

using ZvTest::RoiFixture;

namespace
{
// The label texts asked for, and a texture for each.
struct RecordingLabels : ILabelTextureFactory
{
    std::vector<std::string> texts;
    std::vector<glm::vec4> backgrounds;
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4&,
                                                 const glm::vec4& background, int32_t, glm::ivec2&, bool) override
    {
        texts.push_back(text);
        backgrounds.push_back(background);
        return std::shared_ptr<TQ::Texture>(reinterpret_cast<TQ::Texture*>(new char[1]),
                                            [](TQ::Texture* t) { delete[] reinterpret_cast<char*>(t); });
    }
};

template <typename T>
void Put(StateSync::WorldState& state, size_t offset, const T& value)
{
    std::memcpy(state.GetGlobalBytes() + offset, &value, sizeof(T));
}

StateSync::MaskStroke Stroke(float v)
{
    StateSync::MaskStroke stroke;
    for (int i = 0; i < 4; ++i)
        stroke.values[i] = v + float(i);
    stroke.flags = uint32_t(v) * 3u;
    for (int i = 0; i < 16; ++i)
        stroke.transform[i] = v * 10.0f + float(i);
    return stroke;
}

// A region store that draws into a front renderer and may follow a session.
struct DisplayFixture : RoiFixture
{
    GeometryRenderer gr{6};
    StateSync::WorldState state;
    RecordingLabels labels;

    DisplayFixture()
    {
        ConfigManager::SetBoolVariable("roiShowDimensions", false);
        host.labels = &labels;
    }
    ~DisplayFixture() { ConfigManager::SetBoolVariable("roiShowDimensions", false); }

    void Update()
    {
        gr.Clear(false);
        store->Update(&gr, &host.project);
    }

    void Share(glm::vec3 min, glm::vec3 max, bool locked, int32_t maskDisplay = 1)
    {
        const float roi[6] = {min.x, min.y, min.z, max.x, max.y, max.z};
        std::memcpy(state.GetGlobalBytes() + offsetof(StateSync::GlobalState, roi), roi, sizeof(roi));
        Put(state, offsetof(StateSync::GlobalState, roiLocked), uint8_t(locked));
        Put(state, offsetof(StateSync::GlobalState, maskDisplayFlags), maskDisplay);
    }

    void Follow()
    {
        host.worldState = &state;
        host.connected = true;
    }

    std::vector<GeometryVertex> Spheres() const
    {
        std::vector<GeometryVertex> spheres;
        for (uint32_t index : gr.GetSphereIndices())
            spheres.push_back(gr.GetVertices()[index]);
        return spheres;
    }

    // The vertices drawn at one size.
    std::vector<GeometryVertex> OfSize(float size) const
    {
        std::vector<GeometryVertex> found;
        for (const GeometryVertex& v : gr.GetVertices())
            if (v.size == size)
                found.push_back(v);
        return found;
    }
};

glm::ivec4 Colour(const GeometryVertex& v)
{
    return glm::ivec4(v.r, v.g, v.b, v.a);
}
} // namespace

TEST(RoiDisplay, TheBoxIsDrawnWithHandlesOnlyWhileItMayBeResized)
{
    struct Case
    {
        const char* name;
        bool locked, resizing;
        size_t spheres;
    };
    for (const Case& c : {Case{"unlocked", false, false, 20}, Case{"locked", true, false, 0},
                          Case{"locked, resizing for the mask octree", true, true, 20}})
    {
        SCOPED_TRACE(c.name);
        DisplayFixture f;
        f.store->SetRoiBB(glm::vec3(1), glm::vec3(3, 4, 5));
        f.store->SetLocked(c.locked);
        f.store->SetEnableResizingForMaskOctree(c.resizing);
        f.store->HighlightCorner(2, true);
        f.store->HighlightEdge(5, false);
        f.Update();

        EXPECT_EQ(f.gr.GetLineIndices().size(), 24u);
        EXPECT_EQ(f.store->GetRoiCorners(), ROIManager::BoxCorners(glm::vec3(1), glm::vec3(3, 4, 5)));
        EXPECT_EQ(f.store->GetRoiEdges().size(), 12u);
        const std::vector<GeometryVertex> spheres = f.Spheres();
        ASSERT_EQ(spheres.size(), c.spheres);
        for (size_t i = 0; i < spheres.size(); ++i)
        {
            const bool highlighted = i == 2 || i == 8 + 5;
            EXPECT_EQ(spheres[i].size, highlighted ? 0.0075f : 0.005f) << i;
            EXPECT_EQ(Colour(spheres[i]), highlighted ? glm::ivec4(25, 235, 15, 255) : glm::ivec4(158, 43, 17, 255))
                << i;
        }
    }
}

TEST(RoiDisplay, NothingIsDrawnAndNoHandleStaysHighlightedWhileTheBoxIsHiddenOrAVideoIsCaptured)
{
    struct Case
    {
        const char* name;
        bool shown, drawBox, capturing;
    };
    for (const Case& c : {Case{"hidden", false, true, false}, Case{"not drawn", true, false, false},
                          Case{"key-frame capture", true, true, true}})
    {
        SCOPED_TRACE(c.name);
        DisplayFixture f;
        f.store->SetRoiBB(glm::vec3(1), glm::vec3(3), c.shown);
        f.store->SetDrawBoundingBox(c.drawBox);
        f.host.capturing = c.capturing;
        f.store->HighlightCorner(1, true);
        f.store->HighlightCorner(4, false);
        f.store->HighlightEdge(3, true);
        f.Update();

        EXPECT_TRUE(f.gr.GetVertices().empty());
        EXPECT_TRUE(f.store->GetRoiCorners().empty());
        EXPECT_TRUE(f.store->GetRoiEdges().empty());
        for (bool hand : {true, false})
        {
            EXPECT_EQ(f.store->GetHighlightedCornerIndex(hand), -1);
            EXPECT_EQ(f.store->GetHighlightedEdgeIndex(hand), -1);
        }
    }
}

TEST(RoiDisplay, DimensionLabelsReadTheExtentsOrTheSliceOnTheImagingAxis)
{
    DisplayFixture f;
    ConfigManager::SetBoolVariable("roiShowDimensions", true);
    f.store->SetRoiBB(glm::vec3(1), glm::vec3(3, 4, 5));
    f.Update();
    EXPECT_EQ(f.labels.texts, (std::vector<std::string>{"2.00 um", "3.00 um", "4.00 um"}));
    EXPECT_EQ(f.labels.backgrounds.front(), glm::vec4(0, 0, 0, 255));
    EXPECT_EQ(f.gr.GetBillboards().size(), 3u);
    const std::vector<GeometryVertex> leaders = f.OfSize(0.0008f);
    ASSERT_EQ(leaders.size(), 6u);
    EXPECT_EQ(Colour(leaders[0]), glm::ivec4(158, 43, 17, 100));
    // The leader of the x label runs to the middle of the x edge at the minimum corner.
    EXPECT_EQ(glm::vec3(leaders[1].x, leaders[1].y, leaders[1].z), glm::vec3(2, 1, 1));
    EXPECT_EQ(glm::vec3(leaders[0].x, leaders[0].y, leaders[0].z), glm::vec3(2, 1, 1) + 0.05f * glm::vec3(-2, -3, -4));

    ConfigManager::SetIntVariable("imagingPlaneFor2DSegmentation", 2);
    f.store->SetIs2DSegmentationMode(true);
    f.store->SetLocked(true);
    f.labels.texts.clear();
    f.Update();
    EXPECT_EQ(f.labels.texts, (std::vector<std::string>{"2.00 um", "3.00 um", "Slice 2.00"}));
    EXPECT_EQ(Colour(f.OfSize(0.0008f).front()), glm::ivec4(10, 160, 10, 100));
}

TEST(RoiDisplay, AChangedBoxIsAnnouncedOnceWithTheShaderVariant)
{
    DisplayFixture f;
    f.Follow();
    f.store->SetRoiBB(glm::vec3(1), glm::vec3(3));
    f.Share(glm::vec3(1), glm::vec3(3), false);
    f.host.project.attached = true;
    f.store->SetPerformRoi(true);
    f.Update();
    f.Update();

    ASSERT_EQ(f.host.announced.size(), 1u);
    EXPECT_EQ(f.host.announced[0].box, std::make_pair(glm::vec3(1), glm::vec3(3)));
    EXPECT_FALSE(f.host.announced[0].locked);
    EXPECT_FALSE(f.host.announced[0].overlapMasks);
    EXPECT_EQ(f.host.variants, (std::vector<std::pair<bool, int>>{{true, 3}}));
    EXPECT_EQ(f.host.keyFrameRefreshes, 1);
    EXPECT_FALSE(f.store->GetPerformRoi());
    EXPECT_EQ(f.host.project.Count("MarkMeshes"), 1);
}

TEST(RoiDisplay, TheSharedMaskDisplayValueSetsTheThreeSwitches)
{
    struct Case
    {
        int32_t value;
        glm::bvec3 display;
    };
    for (const Case& c : {Case{0, {false, true, false}}, Case{1, {true, true, true}}, Case{2, {true, false, true}},
                          Case{3, {true, false, false}}, Case{8 | 32, {true, false, true}}, Case{16, {false, true, false}},
                          Case{4, {false, false, false}}})
    {
        SCOPED_TRACE(c.value);
        DisplayFixture f;
        f.Follow();
        f.Share(glm::vec3(0), glm::vec3(0), false, c.value);
        f.Update();
        EXPECT_EQ(f.host.project.renderer->display, c.display);
    }
}

TEST(RoiDisplay, NothingIsFollowedOutsideASessionOrANarration)
{
    DisplayFixture f;
    f.host.worldState = &f.state;
    f.Share(glm::vec3(1), glm::vec3(3), true, 2);
    f.Update();
    EXPECT_EQ(f.store->GetMin(), glm::vec3(0));
    EXPECT_EQ(f.host.project.renderer->display, glm::bvec3(false));

    // The box is taken in one frame, its lock in the next, once the boxes agree.
    f.host.narrating = true;
    f.Update();
    EXPECT_FALSE(f.store->GetLocked());
    f.Update();
    EXPECT_EQ(f.store->GetMax(), glm::vec3(3));
    EXPECT_TRUE(f.store->GetLocked());
    EXPECT_TRUE(f.store->GetShowRoi());
    EXPECT_TRUE(f.store->GetIsRoiDrawn());
    EXPECT_TRUE(f.host.project.renderer->preview);
}

TEST(RoiDisplay, PeersStrokesReachTheRendererOnceAndTheirSlotIsEmptied)
{
    DisplayFixture f;
    f.Follow();
    f.Share(glm::vec3(0), glm::vec3(0), false);
    f.state.m_dynamicState.SetEntry(17, std::vector<StateSync::MaskStroke>{Stroke(1), Stroke(2)});
    f.Update();
    f.Update();

    const std::vector<StateSync::MaskStroke>& got = f.host.project.renderer->strokes;
    ASSERT_EQ(got.size(), 2u);
    const StateSync::MaskStroke second = Stroke(2);
    EXPECT_EQ(std::memcmp(&got[1], &second, sizeof(second)), 0);
    EXPECT_EQ(got[0].values[3], 4.0f);
    EXPECT_EQ(got[0].flags, 3u);
    EXPECT_EQ(got[0].transform[15], 25.0f);
    EXPECT_EQ(f.state.m_dynamicState.GetSlotBytes(17), std::string(4, '\0'));
}

TEST(RoiDisplay, AMalformedStrokeListIsDroppedAndItsSlotEmptied)
{
    for (int32_t count : {3, -1, 0x7fffffff})
    {
        SCOPED_TRACE(count);
        DisplayFixture f;
        f.Follow();
        f.Share(glm::vec3(0), glm::vec3(0), false);
        std::string bytes(reinterpret_cast<const char*>(&count), 4);
        bytes += std::string(84, '\x01');
        f.state.m_dynamicState.SetEntryBytes(17, bytes.data(), bytes.size());
        ZvTest::LogCapture log;
        EXPECT_NO_THROW(f.Update());
        EXPECT_TRUE(f.host.project.renderer->strokes.empty());
        EXPECT_TRUE(log.Contains("are not a list of strokes"));
        EXPECT_EQ(f.state.m_dynamicState.GetSlotBytes(17), std::string(4, '\0'));
    }
}

TEST(RoiDisplay, APeersZeroBoxDeselectsTheRegionAndHidesTheBox)
{
    DisplayFixture f;
    f.store->InjectDB(f.db);
    f.store->SetRoiBB(glm::vec3(1), glm::vec3(3));
    f.store->SaveRoiMeta(false);
    f.store->SetLocked(true);
    f.Follow();
    f.Share(glm::vec3(0), glm::vec3(0), false);
    f.Update();

    EXPECT_EQ(f.store->GetSelectedRoiID(), 0);
    EXPECT_FALSE(f.store->GetShowRoi());
    EXPECT_FALSE(f.store->GetIsRoiDrawn());
    EXPECT_FALSE(f.store->GetLocked());
    EXPECT_EQ(f.store->GetMax(), glm::vec3(0));
}

TEST(RoiDisplay, APeersUnlockDeselectsAndDropsQueuedStrokesWhileItsLockIsTakenOnAnEqualBox)
{
    DisplayFixture f;
    f.store->InjectDB(f.db);
    f.store->SetRoiBB(glm::vec3(1), glm::vec3(3));
    f.store->SaveRoiMeta(false);
    f.store->SelectRoiByID(f.store->GetSelectedRoiID());
    f.store->SetPerformRoi(false);
    ASSERT_TRUE(f.store->GetLocked());
    f.Follow();

    // The same box: only the lock follows.
    f.Share(glm::vec3(1), glm::vec3(3), true);
    f.Update();
    EXPECT_TRUE(f.store->GetLocked());
    EXPECT_EQ(f.host.project.renderer->strokeClears, 0);

    f.Share(glm::vec3(2), glm::vec3(4), false);
    f.Update();
    EXPECT_EQ(f.host.project.renderer->strokeClears, 1);
    EXPECT_EQ(f.store->GetSelectedRoiID(), 0);
    EXPECT_FALSE(f.store->GetLocked());
    EXPECT_EQ(f.store->GetMin(), glm::vec3(2));
    EXPECT_EQ(f.store->GetMax(), glm::vec3(4));
}
