#include "MetaFixture.h"
#include "StoreRecordsFixture.h"

#include "foundation/swcmanager/HocFixture.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "support/ScriptedMessageBoxes.h"

#include <boost/filesystem/operations.hpp>

using ZvTest::HocFixture;
using ZvTest::MetaFixture;

TEST(ProjectSkeletonHocFiles, ExportAndImportGoThroughTheNamedExperiment)
{
    MetaFixture f;
    HocFixture types;
    // Voxels of 2 units; files in physical units from the centre.
    f.meta.SetCoordinateFrame(ProjectIO::CoordinateFrame(glm::vec3(2.0f), glm::vec3(10.0f)));
    f.meta.DB().Write("voxelSize", glm::vec3(2.0f));
    f.meta.DB().Write("other::swcVertices::1", SWCP::Vertex(1, 1, 1, 2, 3, 1.0f));
    f.meta.DB().Write("other::swcVertices::2", SWCP::Vertex(2, 1, 4, 2, 3, 1.0f));
    f.meta.DB().Write("other::edge::1-2", SWCP::Edge(1, 2));

    const auto path = f.dir / "skeleton.hoc";
    ASSERT_TRUE(f.meta.ExportSkeletonHOC("other", path.string()));
    EXPECT_EQ(f.meta.GetCurrentExperiment(), "other");
    const std::string text = HocFixture::Read(path);
    EXPECT_NE(text.find("//    Project = meta\r\n"), std::string::npos);
    EXPECT_NE(text.find("objref soma\r\n"
                        "soma = new SectionList()\r\n"
                        "create sections[1]\r\n"
                        "\r\n"
                        "access sections[0]\r\n"
                        "soma.append()\r\n"
                        "sections[0] {\r\n"
                        "\tpt3dadd(8, 4, 6, 4) // SWC ID = 2\r\n"
                        "\tpt3dadd(2, 4, 6, 4) // SWC ID = 1\r\n"
                        "}\r\n"),
              std::string::npos)
        << text;

    // The import replaces the default experiment's skeleton; the other one stays.
    f.meta.DB().Write("default::swcVertices::9", SWCP::Vertex(9, 1, 0, 0, 0, 1.0f));
    ASSERT_TRUE(f.meta.ImportSkeletonHOC("default", {path.string()}));
    EXPECT_EQ(f.meta.GetCurrentExperiment(), "default");
    EXPECT_EQ(f.meta.Keys("default::swcVertices::"),
              (std::vector<std::string>{"default::swcVertices::0", "default::swcVertices::1"}));
    EXPECT_EQ(f.meta.Keys("default::edge::"), std::vector<std::string>{"default::edge::0-1"});
    EXPECT_EQ(f.meta.Keys("default::sectionMapping::"),
              (std::vector<std::string>{"default::sectionMapping::0-0", "default::sectionMapping::1-0"}));
    const SWCP::Vertex first = f.meta.DB().Read("default::swcVertices::0", SWCP::Vertex(-1, 0, 0, 0, 0, 0.0f));
    EXPECT_EQ(first.x, 4.0);
    EXPECT_EQ(first.radius, 1.0f);
    EXPECT_EQ(first.type, 1);
    EXPECT_EQ(f.meta.GetNumberOfSkeletonNodes("other"), 2);
}

TEST(ProjectSkeletonHocFiles, AnUnknownExperimentTouchesNeitherFileNorDatabase)
{
    MetaFixture f;
    HocFixture types;
    ZvTest::ScriptedMessageBoxes boxes;
    f.meta.DB().Write("default::swcVertices::1", SWCP::Vertex(1, 1, 1, 2, 3, 1.0f));
    const auto input = types.Write("in.hoc", "sections[0] {\n1, 2, 3, 4\n}\n");
    const auto before = f.meta.Snapshot();
    const auto path = f.dir / "absent.hoc";
    EXPECT_FALSE(f.meta.ExportSkeletonHOC("missing", path.string()));
    EXPECT_FALSE(f.meta.ImportSkeletonHOC("missing", {input.string()}));
    EXPECT_FALSE(boost::filesystem::exists(path));
    EXPECT_EQ(f.meta.Snapshot(), before);
}

TEST(ProjectSkeletonHocFiles, TheProjectHandleForwardsBothWays)
{
    ZvTest::RecordsProject p;
    HocFixture types;
    const auto input = types.Write("in.hoc", "axon.append()\nsections[0] {\n1, 2, 3, 4\n5, 6, 7, 8\n}\n");
    ASSERT_TRUE(p.project.ImportSkeletonHOC("default", {input.string()}));
    EXPECT_EQ(p.project.GetNumberOfSkeletonNodes("default"), 2);
    const auto output = p.dir / "out.hoc";
    ASSERT_TRUE(p.project.ExportSkeletonHOC("default", output.string()));
    const std::string text = HocFixture::Read(output);
    EXPECT_NE(text.find("//    Project = records\r\n"), std::string::npos);
    EXPECT_NE(text.find("axon.append()\r\n"), std::string::npos);
}
