#include "MetaFixture.h"

#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <string>

using ZvTest::MetaFixture;

TEST(ProjectSettings, AFreshProjectAnswersTheDefaults)
{
    MetaFixture f;
    EXPECT_EQ(f.meta.GetAcquisitionCoordinate(), glm::vec3(0.0f));
    EXPECT_EQ(f.meta.GetCitation(), "");
    EXPECT_EQ(f.meta.GetLiveAcquisitionDirectory(), "");
    EXPECT_EQ(f.meta.GetLiveFilesPerImage(), 0);
    EXPECT_EQ(f.meta.GetGrayLevelDensityRatio(), 1.0f);
    EXPECT_EQ(f.meta.GetSampleWeight(), 0.0f);
    EXPECT_FALSE(f.meta.GetUseDensityRatio());
    EXPECT_EQ(f.meta.GetMedianFilterSize(), 23);
    EXPECT_EQ(f.meta.GetTotalGrayLevelEstimate(0), 0u);
    EXPECT_EQ(f.meta.GetUnpaddedImageDimensions(), glm::ivec3(0));
    EXPECT_EQ(f.meta.GetDVIDServer("default"), "");
}

TEST(ProjectSettings, SettingsAreGlobalRecordsOfTheirValueKinds)
{
    MetaFixture f;
    f.meta.SetExperiment("other");
    f.meta.SetAcquisitionCoordinate({1.5f, -2.0f, 3.0f});
    f.meta.SetCitation("Doe et al.");
    f.meta.SetLiveAcquisitionDirectory("/data/live");
    f.meta.SetLiveFilesPerImage(3);
    f.meta.SetGrayLevelDensityRatio(0.25f);
    f.meta.SetSampleWeight(2.5f);
    f.meta.SetUseDensityRatio(true);
    f.meta.SetMedianFilterSize(7);
    f.meta.SetUnpaddedImageDimensions({100, 200, 30});

    // Stored bytes: little-endian values of each kind, under keys without an experiment.
    const std::vector<std::pair<std::string, std::string>> stored = {
        {"acquisitionCoordinate", std::string("\x00\x00\xC0\x3F\x00\x00\x00\xC0\x00\x00\x40\x40", 12)},
        {"citation", std::string("\x0A\x00\x00\x00" "Doe et al.", 14)},
        {"liveDirectory", std::string("\x0A\x00\x00\x00" "/data/live", 14)},
        {"liveFilesPerImage", std::string("\x03\x00\x00\x00", 4)},
        {"grayLevelDensityRatio", std::string("\x00\x00\x80\x3E", 4)},
        {"sampleWeight", std::string("\x00\x00\x20\x40", 4)},
        {"useDensityRatio", std::string("\x01", 1)},
        {"medianFilterSize", std::string("\x07\x00", 2)},
        {"originalImageDimensions", std::string("\x64\x00\x00\x00\xC8\x00\x00\x00\x1E\x00\x00\x00", 12)},
    };
    const auto all = f.meta.Snapshot();
    for (const auto& [key, bytes] : stored)
    {
        ASSERT_EQ(all.count(key), 1u) << key;
        EXPECT_EQ(all.at(key), bytes) << key;
    }

    EXPECT_EQ(f.meta.GetAcquisitionCoordinate(), glm::vec3(1.5f, -2.0f, 3.0f));
    EXPECT_EQ(f.meta.GetCitation(), "Doe et al.");
    EXPECT_EQ(f.meta.GetLiveAcquisitionDirectory(), "/data/live");
    EXPECT_EQ(f.meta.GetLiveFilesPerImage(), 3);
    EXPECT_EQ(f.meta.GetGrayLevelDensityRatio(), 0.25f);
    EXPECT_EQ(f.meta.GetSampleWeight(), 2.5f);
    EXPECT_TRUE(f.meta.GetUseDensityRatio());
    EXPECT_EQ(f.meta.GetMedianFilterSize(), 7);
    EXPECT_EQ(f.meta.GetUnpaddedImageDimensions(), glm::ivec3(100, 200, 30));
    EXPECT_EQ(f.meta.GetCurrentExperiment(), "other");

    // Channels count from 0; their records from 1.
    f.meta.DB().Write("estimatedGrayLevelCh1", uint64_t(1) << 40);
    f.meta.DB().Write("estimatedGrayLevelCh3", uint64_t(9));
    EXPECT_EQ(f.meta.GetTotalGrayLevelEstimate(0), uint64_t(1) << 40);
    EXPECT_EQ(f.meta.GetTotalGrayLevelEstimate(2), 9u);
    EXPECT_EQ(f.meta.GetTotalGrayLevelEstimate(1), 0u);
}

TEST(ProjectSettings, DVIDFieldsBelongToTheExperiment)
{
    MetaFixture f;
    ASSERT_TRUE(f.meta.SetDVIDFields("other", "http://127.0.0.1:8000", "a1b2", "grayscale"));
    EXPECT_EQ(f.meta.GetCurrentExperiment(), "other");
    EXPECT_EQ(f.meta.DB().ReadString("other::dvid_server", ""), "http://127.0.0.1:8000");
    EXPECT_EQ(f.meta.GetDVIDServer("other"), "http://127.0.0.1:8000");
    EXPECT_EQ(f.meta.GetDVIDUUID("other"), "a1b2");
    EXPECT_EQ(f.meta.GetDVIDDataTypeName("other"), "grayscale");
    EXPECT_EQ(f.meta.GetDVIDServer("default"), "");

    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    const auto before = f.meta.Snapshot();
    EXPECT_FALSE(f.meta.SetDVIDFields("missing", "s", "u", "d"));
    EXPECT_EQ(f.meta.GetDVIDServer("missing"), "");
    EXPECT_EQ(f.meta.GetDVIDUUID("missing"), "");
    EXPECT_EQ(f.meta.GetDVIDDataTypeName("missing"), "");
    EXPECT_EQ(f.meta.Snapshot(), before);
}
