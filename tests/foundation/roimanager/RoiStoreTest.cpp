#include "RoiFixture.h"
#include "support/GlmExpect.h"
#include "support/LogCapture.h"

using ZvTest::ExpectNear;
using ZvTest::RoiFixture;

TEST(RoiStore, AnEmptyDatabaseGivesNextIdsOneAndMinusOne)
{
    RoiFixture f;
    EXPECT_EQ(f.store->GetNextRoiID(), 0);
    f.store->InjectDB(f.db);
    EXPECT_TRUE(f.store->GetRoiList().empty());
    EXPECT_EQ(f.store->GetROICount(), 0);
    EXPECT_EQ(f.store->GetNextRoiID(), 1);
    EXPECT_EQ(f.store->GetNextOverlapRoiID(), -1);
}

TEST(RoiStore, LoadsInRegionOrderAndSkipsADamagedRecord)
{
    RoiFixture f;
    f.PutRegion(3, glm::vec3(1.0f), glm::vec3(2.0f));
    f.PutRegion(-2, glm::vec3(1.0f), glm::vec3(2.0f));
    f.PutRegion(7, glm::vec3(1.0f), glm::vec3(2.0f));
    f.PutRegion(-1, glm::vec3(1.0f), glm::vec3(2.0f));
    // A record cut to 20 bytes, and an empty one.
    f.db.Put("default::roiMeta::9", std::string(20, '\x01'));
    f.db.Put("default::roiMeta::10", std::string());
    ZvTest::LogCapture log;
    f.store->InjectDB(f.db);
    EXPECT_EQ(f.Ids(), (std::vector<int>{3, 7, -1, -2}));
    EXPECT_EQ(f.store->GetROICount(), 4);
    EXPECT_EQ(f.store->GetNextRoiID(), 8);
    EXPECT_EQ(f.store->GetNextOverlapRoiID(), -3);
    EXPECT_TRUE(log.Contains("roiMeta::9")) << log.Text();
}

TEST(RoiStore, CornersAreStoredInVoxelsAndReloadInWorldUnits)
{
    RoiFixture f;
    f.db.PutVec3("voxelSize", glm::vec3(0.5f, 0.5f, 2.0f));
    f.store->InjectDB(f.db);
    f.host.project.volume = {glm::vec3(0.0f), glm::vec3(100.0f)};
    f.store->SetRoiBB(glm::vec3(1, 1, 4), glm::vec3(2, 3, 8));
    f.store->SaveRoiMeta();
    EXPECT_EQ(f.store->GetSelectedRoiID(), 1);

    const ROIManager::RoiMeta stored = f.db.Read("default::roiMeta::1", ROIManager::RoiMeta());
    EXPECT_EQ(stored.id, 1);
    ExpectNear(stored.bb.first, glm::vec3(2, 2, 2));
    ExpectNear(stored.bb.second, glm::vec3(4, 6, 4));
    ExpectNear(f.db.GetVec3("default::roiMin::1", glm::vec3(-1)), glm::vec3(1, 1, 4));
    ExpectNear(f.db.GetVec3("default::roiMax::1", glm::vec3(-1)), glm::vec3(2, 3, 8));
    ASSERT_EQ(f.host.announced.size(), 1u);
    EXPECT_TRUE(f.host.announced[0].locked);
    EXPECT_FALSE(f.host.announced[0].overlapMasks);

    ROIManager reopened(&f.host, false);
    reopened.InjectDB(f.db);
    ASSERT_EQ(reopened.GetRoiList().size(), 1u);
    ExpectNear(reopened.GetRoiList()[0].bb.first, glm::vec3(1, 1, 4));
    ExpectNear(reopened.GetRoiList()[0].bb.second, glm::vec3(2, 3, 8));
    EXPECT_EQ(reopened.GetNextRoiID(), 2);
}

TEST(RoiStore, OverlapMaskRegionsTakeNegativeIdsAndAnEmptyBoxIsNotSaved)
{
    RoiFixture f;
    f.store->InjectDB(f.db);
    f.store->SaveRoiMeta(true);
    EXPECT_TRUE(f.store->GetRoiList().empty());
    EXPECT_TRUE(f.host.announced.empty());

    f.store->SetRoiBB(glm::vec3(1), glm::vec3(3));
    f.store->SaveRoiMeta(true);
    f.store->SaveRoiMeta(false);
    f.store->SaveRoiMeta(true);
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, -1, -2}));
    EXPECT_EQ(f.store->GetROICount(), 3);
    EXPECT_TRUE(f.host.announced[0].overlapMasks);
    EXPECT_FALSE(f.host.announced[1].overlapMasks);
    EXPECT_TRUE(f.Has("roiMeta::-2"));
}

TEST(RoiStore, DemoModeKeepsRegionRecordsOutOfTheDatabase)
{
    RoiFixture f;
    f.store->InjectDB(f.db);
    f.store->SetRoiBB(glm::vec3(1), glm::vec3(3));
    f.store->SaveRoiMeta();
    f.db.Put("default::roiMask::1", "mask");
    ConfigManager::SetBoolVariable("demoMode", true);

    f.store->SaveRoiMeta();
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(f.host.announced.size(), 2u);
    EXPECT_FALSE(f.Has("roiMeta::2"));
    EXPECT_TRUE(f.Has("roiMin::2"));
    EXPECT_TRUE(f.Has("roiMax::2"));

    f.store->EraseROI(1, false);
    EXPECT_EQ(f.Ids(), (std::vector<int>{2}));
    EXPECT_TRUE(f.Has("roiMeta::1"));
    EXPECT_TRUE(f.Has("roiMask::1"));
}

TEST(RoiStore, EraseRemovesTheRecordOrOnlyTheMask)
{
    RoiFixture f;
    f.PutRegion(1, glm::vec3(1), glm::vec3(2));
    f.PutRegion(2, glm::vec3(1), glm::vec3(2));
    f.db.Put("default::roiMask::1", "mask");
    f.db.Put("default::roiMask::2", "mask");
    f.store->InjectDB(f.db);

    f.store->EraseROI(1, true);
    EXPECT_TRUE(f.Has("roiMeta::1"));
    EXPECT_FALSE(f.Has("roiMask::1"));
    f.store->EraseROI(2, false);
    EXPECT_FALSE(f.Has("roiMeta::2"));
    EXPECT_FALSE(f.Has("roiMask::2"));
    EXPECT_EQ(f.store->GetROICount(), 0);
    f.store->EraseROI(5, false);
    EXPECT_EQ(f.store->GetROICount(), 0);
}

TEST(RoiStore, SelectingARegionShowsAndLocksItAndAnUnknownIdClearsTheBox)
{
    RoiFixture f;
    f.PutRegion(4, glm::vec3(1, 2, 3), glm::vec3(5, 6, 7));
    f.store->InjectDB(f.db);
    f.store->SetMaskID(9);
    f.store->PushUndoIdPair({2, 3});
    f.store->SetMaskEditMode(2);
    f.store->SetEnableResizingForMaskOctree(true);
    auto& project = f.host.project;

    f.store->SelectRoiByID(4);
    EXPECT_EQ(f.store->GetSelectedRoiID(), 4);
    ExpectNear(f.store->GetMin(), glm::vec3(1, 2, 3));
    ExpectNear(f.store->GetMax(), glm::vec3(5, 6, 7));
    EXPECT_TRUE(f.store->GetShowRoi());
    EXPECT_TRUE(f.store->GetLocked());
    EXPECT_TRUE(f.store->GetIsRoiDrawn());
    EXPECT_TRUE(f.store->GetPerformRoi());
    EXPECT_FALSE(f.store->GetEnableResizingForMaskOctree());
    EXPECT_EQ(f.store->GetMaskEditMode(), 0);
    EXPECT_TRUE(f.store->ResetNeedRunCountShader());
    EXPECT_EQ(f.store->PopUndoIdPair(), glm::uvec2(0));
    EXPECT_TRUE(project.renderer->preview);
    EXPECT_TRUE(project.renderer->modified);
    EXPECT_EQ(project.renderer->maskID, 9);
    EXPECT_EQ(project.renderer->idPairResets, 1);
    for (const char* call : {"MarkMeshes", "CreateHistogram", "CalculateColoc", "ClearRegionPlot"})
        EXPECT_EQ(project.Count(call), 1) << call;

    f.store->SelectRoiByID(0);
    EXPECT_FALSE(f.store->GetShowRoi());
    EXPECT_FALSE(f.store->GetLocked());
    EXPECT_FALSE(f.store->GetIsRoiDrawn());
    EXPECT_FALSE(project.renderer->preview);
    EXPECT_FALSE(project.renderer->modified);
    EXPECT_EQ(project.resolutionMode, 0);
    EXPECT_EQ(project.Count("ResetMaskedVolume"), 1);
    EXPECT_EQ(project.Count("CreateHistogram"), 2);
    ASSERT_FALSE(f.host.announced.empty());
    EXPECT_EQ(f.host.announced.back().box.second, glm::vec3(0.0f));
    EXPECT_FALSE(f.host.announced.back().locked);
}

TEST(RoiStore, UndoPairsIgnoreNoChangesAndRepeats)
{
    RoiFixture f;
    for (glm::uvec2 pair : {glm::uvec2(5, 5), glm::uvec2(0, 3), glm::uvec2(1, 2), glm::uvec2(1, 2), glm::uvec2(3, 4)})
        f.store->PushUndoIdPair(pair);
    EXPECT_EQ(f.store->PopUndoIdPair(), glm::uvec2(3, 4));
    EXPECT_EQ(f.store->PopUndoIdPair(), glm::uvec2(1, 2));
    EXPECT_EQ(f.store->PopUndoIdPair(), glm::uvec2(0, 0));
    f.store->PushUndoIdPair({1, 2});
    f.store->ClearUndoIdPairs();
    EXPECT_EQ(f.store->PopUndoIdPair(), glm::uvec2(0, 0));
}

TEST(RoiStore, SettersWithSideEffects)
{
    RoiFixture f;
    f.store->SetIs2DSegmentationMode(false);
    f.store->SetEnableResizingForMaskOctree(true);
    f.store->SetIs2DSegmentationMode(true);
    EXPECT_FALSE(f.store->GetEnableResizingForMaskOctree());
    f.store->SetIsRoiDrawn(true);
    EXPECT_FALSE(f.store->GetIs2DSegmentationMode());
    f.store->SetColocChannels(1, 3);
    EXPECT_EQ(f.store->GetColocChannels(), glm::ivec2(0, 3));
    f.store->HighlightCorner(5, false);
    EXPECT_EQ(f.store->GetHighlightedCornerIndex(true), -1);
    EXPECT_EQ(f.store->GetHighlightedCornerIndex(false), 5);
    EXPECT_FALSE(f.store->ResetNeedRunCountShader());
    f.store->SetNeedRunCountShader();
    EXPECT_TRUE(f.store->ResetNeedRunCountShader());
    EXPECT_FALSE(f.store->ResetNeedRunCountShader());
}
