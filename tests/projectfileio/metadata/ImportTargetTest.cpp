#include "projectfileio/metadata/ImportTarget.h"

#include "projectfileio/metadata/DBAccessor.h"
#include "support/LogCapture.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(ImportTarget, OnlyAnOpenDatabaseTakesAnImport)
{
    ZvTest::LogCapture log;
    ProjectIO::DBAccessor closed;
    EXPECT_FALSE(ProjectIO::CanImportInto(closed, "Tracking series"));
    EXPECT_TRUE(log.Contains("Tracking series can only be imported into an open project.")) << log.Text();

    ZvTest::TempDir dir;
    ProjectIO::DBAccessor open;
    ZvTest::OpenMetadataDatabase(open, dir / "db");
    log.Clear();
    EXPECT_TRUE(ProjectIO::CanImportInto(open, "Tracking series"));
    EXPECT_EQ(log.Text(), "");
}
