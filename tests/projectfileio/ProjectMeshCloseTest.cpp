#include "StandardProjectFixture.h"

#include "projectfileio/ProjectOpening.h"

#include <fstream>
#include <string>

using ZvTest::StandardProjectTest;

// The project packs its database when it closes: a mesh import still running then
// is waited for, and its records are in the packed project.
TEST_F(StandardProjectTest, ClosingWaitsForTheRunningMeshImport)
{
    const auto model = m_dir / "strip.obj";
    {
        std::ofstream file(model.string());
        for (int i = 0; i < 30000; ++i)
            file << "v " << i << " " << (i % 2) << " 0\n";
        for (int i = 1; i + 2 <= 30000; ++i)
            file << "f " << i << " " << i + 1 << " " << i + 2 << "\n";
    }
    {
        ProjectIO::Project project = WriteProject("meshes", glm::ivec3(8, 8, 8), 0, 1);
        ASSERT_TRUE(project.ImportMeshOBJs("default", model.string()));
    }
    const auto meshes = ProjectIO::OpenProject(m_dir / "meshes").GetMeshNamesAndSizes("default");
    EXPECT_EQ(meshes, (std::map<std::string, std::pair<int, int>>{{"strip.obj", {30000, 29998}}}));
}
