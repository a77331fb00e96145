#include "RoiFixture.h"
#include "support/GlmExpect.h"

using ZvTest::ExpectNear;
using ZvTest::RoiFixture;

namespace
{
// The drawn corners and edges of the current box, as the frame update leaves them.
void Draw(ROIManager& store)
{
    const auto corners = ROIManager::BoxCorners(store.GetMin(), store.GetMax());
    store.SetDrawnBox(corners, ROIManager::BoxEdges(corners));
}
} // namespace

TEST(RoiBox, SetRoiBBOrdersAndClampsTheCorners)
{
    struct Case
    {
        glm::vec3 a, b, min, max;
    };
    for (const Case& c : {Case{{5, 1, 1}, {2, 4, 3}, {2, 1, 1}, {5, 4, 3}},
                          Case{{-3, 2, 2}, {4, 12, 5}, {0, 2, 2}, {4, 10, 5}},
                          Case{{11, 11, 11}, {12, 13, 14}, {10, 10, 10}, {10, 10, 10}}})
    {
        RoiFixture f;
        f.store->SetRoiBB(c.a, c.b);
        ExpectNear(f.store->GetMin(), c.min);
        ExpectNear(f.store->GetMax(), c.max);
        ExpectNear(f.store->GetROIDimensions(), glm::abs(c.max - c.min));
    }
}

TEST(RoiBox, ShowingTheBoxLimitsTheOctreeAndTheRenderer)
{
    RoiFixture f;
    auto& project = f.host.project;
    project.volume = {glm::vec3(0.0f), glm::vec3(10.0f, 20.0f, 40.0f)};
    f.store->SetRoiBB(glm::vec3(5, 1, 1), glm::vec3(2, 4, 3));
    EXPECT_TRUE(f.store->GetShowRoi());
    ASSERT_EQ(project.octreeRois.size(), 1u);
    ExpectNear(project.octreeRois[0].first, glm::vec3(2, 1, 1));
    EXPECT_EQ(project.roiOption, std::vector<bool>{true});
    EXPECT_EQ(project.Count("ClearCache"), 1);
    EXPECT_EQ(project.Count("NotifyCounting"), 1);
    ASSERT_EQ(project.renderer->boxes.size(), 1u);
    ExpectNear(std::get<0>(project.renderer->boxes[0]), glm::vec3(0.2f, 0.05f, 0.025f));
    ExpectNear(std::get<1>(project.renderer->boxes[0]), glm::vec3(0.5f, 0.2f, 0.075f));
    EXPECT_FALSE(std::get<2>(project.renderer->boxes[0]));
    ExpectNear(f.store->GetNormalizedRoiForMarchingCubes().second, glm::vec3(0.5f, 0.2f, 0.075f));

    // Hidden, the "ROI" option follows whether a mask was edited.
    project.renderer->modified = true;
    f.store->SetShowRoi(false);
    EXPECT_EQ(project.roiOption.back(), true);
    EXPECT_TRUE(std::get<2>(project.renderer->boxes.back()));
    EXPECT_EQ(f.store->GetNormalizedRoiForMarchingCubes(), ROIManager::aabbf(glm::vec3(0.0f), glm::vec3(1.0f)));
    EXPECT_TRUE(f.store->IsRoiValid());
}

TEST(RoiBox, ResetClearsTheBoxTheMaskAndTellsPeers)
{
    RoiFixture f;
    auto& project = f.host.project;
    f.store->SetRoiBB(glm::vec3(1), glm::vec3(3));
    project.renderer->modified = true;
    f.store->ResetROI();
    EXPECT_FALSE(f.store->GetShowRoi());
    EXPECT_TRUE(f.store->GetPerformRoi());
    EXPECT_EQ(f.store->GetMin(), glm::vec3(0.0f));
    EXPECT_EQ(f.store->GetMax(), glm::vec3(0.0f));
    EXPECT_EQ(project.renderer->resets, std::vector<bool>{false});
    EXPECT_FALSE(project.renderer->modified);
    EXPECT_EQ(project.Count("ResetMaskedVolume"), 1);
    ASSERT_EQ(f.host.announced.size(), 1u);
    EXPECT_EQ(f.host.announced[0].box, ROIManager::aabbf(glm::vec3(0.0f), glm::vec3(0.0f)));
    EXPECT_FALSE(f.host.announced[0].locked);
}

TEST(RoiBox, DraggingCornerZeroPastTheMaximumMakesItCornerFour)
{
    RoiFixture f;
    f.store->SetRoiBB(glm::vec3(2, 2, 2), glm::vec3(5, 5, 5));
    Draw(*f.store);
    f.store->HighlightCorner(0, true);
    glm::vec3 position(7, 3, 1);
    f.store->DragCorner(position, true);
    EXPECT_EQ(f.store->GetHighlightedCornerIndex(true), 4);
    ExpectNear(f.store->GetMin(), glm::vec3(5, 3, 1));
    ExpectNear(f.store->GetMax(), glm::vec3(7, 5, 5));
    ExpectNear(f.store->GetROIDimensions(), glm::vec3(2, 2, 4));

    // A point outside the volume is clamped and written back.
    Draw(*f.store);
    glm::vec3 outside(20, 5, 5);
    f.store->DragCorner(outside, true);
    ExpectNear(outside, glm::vec3(10, 5, 5));
    ExpectNear(f.store->GetMax(), glm::vec3(10, 5, 5));

    // Without a highlighted corner nothing moves.
    glm::vec3 other(1, 1, 1);
    f.store->DragCorner(other, false);
    ExpectNear(f.store->GetMax(), glm::vec3(10, 5, 5));
}

TEST(RoiBox, AnEdgeDragMovesTheBoxAndStopsAtTheVolumeFace)
{
    RoiFixture f;
    f.store->SetRoiBB(glm::vec3(2, 2, 2), glm::vec3(4, 5, 6));
    Draw(*f.store);
    // Edge 2 runs from corner 0 to corner 4, along x at the low y and z faces.
    f.store->HighlightEdge(2, true);
    glm::vec3 position(4, 3, 3);
    f.store->DragEdge(position, true);
    ExpectNear(f.store->GetMin(), glm::vec3(3, 3, 3));
    ExpectNear(f.store->GetMax(), glm::vec3(5, 6, 7));

    Draw(*f.store);
    glm::vec3 far(20, 9, -5);
    f.store->DragEdge(far, true);
    ExpectNear(far, glm::vec3(9, 7, 0));
    ExpectNear(f.store->GetMin(), glm::vec3(8, 7, 0));
    ExpectNear(f.store->GetMax(), glm::vec3(10, 10, 4));
    ExpectNear(f.store->GetROIDimensions(), glm::vec3(2, 3, 4));
}

TEST(RoiBox, TwoDimensionalModeMovesWholeSlicesAlongTheImagingAxis)
{
    RoiFixture f;
    ConfigManager::SetIntVariable("imagingPlaneFor2DSegmentation", 2);
    f.host.project.voxelSize = glm::vec3(1.0f, 1.0f, 0.5f);
    f.store->SetRoiBB(glm::vec3(2, 2, 2), glm::vec3(4, 4, 2.5f));
    f.store->SetIs2DSegmentationMode(true);
    f.store->SetAreMenusDirty({false, false});
    Draw(*f.store);

    // A corner drag leaves z alone.
    f.store->HighlightCorner(7, true);
    glm::vec3 corner(6, 6, 8);
    f.store->DragCorner(corner, true);
    ExpectNear(f.store->GetMax(), glm::vec3(6, 6, 2.5f));

    // An edge drag moves z by whole slices: 1.3 rounds to 1.5 and the slice follows.
    Draw(*f.store);
    f.store->HighlightEdge(0, true);
    const glm::vec3 midpoint = (f.store->GetRoiEdges()[0].first + f.store->GetRoiEdges()[0].second) / 2.0f;
    glm::vec3 position = midpoint + glm::vec3(0, 0, 1.3f);
    f.store->DragEdge(position, true);
    ExpectNear(f.store->GetMin(), glm::vec3(2, 2, 3.5f));
    ExpectNear(f.store->GetMax(), glm::vec3(6, 6, 4.0f));
    EXPECT_EQ(f.store->Get2DSegmentationSliceNumber(), 8);
    EXPECT_EQ(f.store->GetAreMenusDirty(), std::make_pair(true, true));
}

TEST(RoiBox, AShownBoxThinnerThanTwoVoxelsIsInvalid)
{
    RoiFixture f;
    f.host.project.voxelSize = glm::vec3(1.0f);
    f.store->SetRoiBB(glm::vec3(1, 1, 1), glm::vec3(4, 2.5f, 4));
    EXPECT_FALSE(f.store->IsRoiValid());
    f.store->SetRoiBB(glm::vec3(1, 1, 1), glm::vec3(4, 3, 4));
    EXPECT_TRUE(f.store->IsRoiValid());
}

TEST(RoiBox, DataSizeAndItsText)
{
    EXPECT_EQ(ROIManager::ConvertROIDataSizeToString(999), "999.00  B");
    EXPECT_EQ(ROIManager::ConvertROIDataSizeToString(1500), "1.50  KB");
    EXPECT_EQ(ROIManager::ConvertROIDataSizeToString(1500000), "1.50  MB");
    EXPECT_EQ(ROIManager::ConvertROIDataSizeToString(1000000000ull), "1000.00  MB");
    EXPECT_EQ(ROIManager::ConvertROIDataSizeToString(2500000000ull), "2.50  GB");
    EXPECT_EQ(ROIManager::ConvertROIDataSizeToString(1000000000000ull), "1000.00  GB");
    EXPECT_EQ(ROIManager::ConvertROIDataSizeToString(3000000000000ull), "3.00  TB");

    RoiFixture f;
    f.host.project.volume = {glm::vec3(0.0f), glm::vec3(100.0f)};
    f.host.project.frames = 3;
    f.store->SetRoiBB(glm::vec3(0.0f), glm::vec3(10.0f));
    EXPECT_EQ(f.store->GetROIDataSize(0, 2), 12000u);
    EXPECT_EQ(f.store->GetROIDataSize(0, 0), 0u);

    // A saved region by id, and a voxel size that makes each world unit hold more voxels.
    f.store->InjectDB(f.db);
    f.store->SetRoiBB(glm::vec3(0.0f), glm::vec3(2.0f, 5.0f, 10.0f));
    f.store->SaveRoiMeta();
    f.host.project.voxelSize = glm::vec3(0.5f);
    EXPECT_EQ(f.store->GetROIDataSize(1, 1), 100u * 3u * 2u * 8u);
    EXPECT_EQ(f.store->GetROIDataSize(42, 1), 0u);
}
