#include "StandardProjectFixture.h"

#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "foundation/swcmanager/HocFixture.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "foundation/swcmanager/swcgraph/SWCP.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "support/FileText.h"

#include "projectfileio/metadata/DBPrefixIterator.h"

#include <glm/gtx/string_cast.hpp>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

using ProjectIO::Project;
using ZvTest::ReadFile;
using ZvTest::WriteFile;

namespace
{
// Blocks of 4 voxels, two per axis: an extent of 8, so the corner lies 4 voxels
// from the centre on every axis.
constexpr float kHalfExtent = 4.0f;

struct FileKind
{
    const char* name;
    const char* extension;
    // A file in physical units from the volume's corner, as a user writes it by hand.
    const char* handWritten;
    std::function<bool(Project&, const std::string&)> import;
    std::function<bool(Project&, const std::string&)> exportTo;
    // The stored positions of the kind, in voxels from the centre.
    std::function<std::vector<glm::vec3>(Project&)> storedPoints;
    // The hand-written file's first point, in physical units from the corner.
    glm::vec3 firstPoint;
};

std::vector<glm::vec3> StoredVertices(Project& project)
{
    std::vector<glm::vec3> positions;
    const ProjectIO::DBAccessor db = project.GetDBAccessor();
    for (ProjectIO::DBPrefixIterator it(db, "default::swcVertices::"); it.Valid(); it.Next())
    {
        const SWCP::Vertex vertex = db.Read(it.GetKey(), SWCP::Vertex(-1, 0, 0, 0, 0, 0.0f));
        positions.emplace_back(float(vertex.x), float(vertex.y), float(vertex.z));
    }
    return positions;
}

// The export's text without its time stamp. A hoc export walks each section from its
// far end, so a file read back is written in the other direction: its points are
// compared as a sorted list.
std::string ReadExport(const boost::filesystem::path& path, const char* extension)
{
    std::string text = ReadFile(path);
    // The skeleton exports write files numbered after the given name.
    if (!boost::filesystem::exists(path))
        text = ReadFile(path.parent_path() / (path.stem().string() + "00000" + extension));
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.find("Export Timestamp") != std::string::npos)
            continue;
        const size_t point = line.find("pt3dadd(");
        lines.push_back(point == std::string::npos ? line : line.substr(point, line.find(')', point) - point + 1));
    }
    if (std::string(extension) == ".hoc")
        std::sort(lines.begin(), lines.end());
    std::string kept;
    for (const std::string& line : lines)
        kept += line + "\n";
    return kept;
}

std::vector<FileKind> Kinds()
{
    return {
        {"hoc", ".hoc", "sections[0] {\n\tpt3dadd(10, 10, 10, 4)\n\tpt3dadd(12, 10, 10, 4)\n}\n",
         [](Project& p, const std::string& file) { return p.ImportSkeletonHOC("default", {file}); },
         [](Project& p, const std::string& file) { return p.ExportSkeletonHOC("default", file); },
         StoredVertices, {10, 10, 10}},
        {"swc", ".swc", "1 1 1 2 4 1 -1\n2 1 3 2 4 1 1\n",
         [](Project& p, const std::string& file) { return p.ImportSkeletonSWC("default", {file}); },
         [](Project& p, const std::string& file) { return p.ExportSkeletonSWC("default", file); },
         StoredVertices, {1, 2, 4}},
        {"count csv", ".csv", "color,x,y,z\nRed,1,2,4\nBlue,3,3,3\n",
         [](Project& p, const std::string& file) { return p.ImportCountCSV("default", file); },
         [](Project& p, const std::string& file) { return p.ExportCountCSV("default", file); },
         [](Project& p) {
             return std::vector<glm::vec3>{
                 p.GetDBAccessor().Read("default::countingPoints::0", ProjectIO::ColorPoint{}).position};
         },
         {1, 2, 4}},
        {"count json", ".json",
         R"({"countingPoints": [{"color": "Red", "x": 1, "y": 2, "z": 4}, {"color": "Blue", "x": 3, "y": 3, "z": 3}]})",
         [](Project& p, const std::string& file) { return p.ImportCountJSON("default", file); },
         [](Project& p, const std::string& file) { return p.ExportCountJSON("default", file); },
         [](Project& p) {
             return std::vector<glm::vec3>{
                 p.GetDBAccessor().Read("default::countingPoints::0", ProjectIO::ColorPoint{}).position};
         },
         {1, 2, 4}},
        {"measurement json", ".json",
         R"({"measurements": [{"anchors": [{"x": 1, "y": 2, "z": 4}, {"x": 6, "y": 2, "z": 4}]}],
             "angles": [{"position": {"x": 1, "y": 1, "z": 1}, "ref1": {"x": 3, "y": 1, "z": 1},
                         "ref2": {"x": 1, "y": 3, "z": 1}}]})",
         [](Project& p, const std::string& file) { return p.ImportMeasurementJSON("default", file); },
         [](Project& p, const std::string& file) { return p.ExportMeasurementJSON("default", file); },
         [](Project& p) {
             return std::vector<glm::vec3>{
                 p.GetDBAccessor()
                     .Read("default::distanceMeasurements::1::1", MeasuringToolManager::Anchor{})
                     .position};
         },
         {1, 2, 4}},
        {"trace csv", ".csv", "series,frame,x,y,z\nRed,0,1,2,4\nRed,2,3,3,3\n",
         [](Project& p, const std::string& file) { return p.ImportTraceCSV("default", file); },
         [](Project& p, const std::string& file) { return p.ExportTraceCSV("default", file); },
         [](Project& p) {
             const auto trace = p.GetDBAccessor().Read("default::tracking::Red", PointTraceManager::Trace{});
             const auto first = trace.pointMap.find(0);
             return first == trace.pointMap.end() ? std::vector<glm::vec3>{} : std::vector<glm::vec3>{first->second};
         },
         {1, 2, 4}},
        {"onion series csv", ".csv", "SERIES,COLOR,FRAME,X,Y,Z\n2,Green,0,1,2,4\n2,Green,3,2,2,2\n",
         [](Project& p, const std::string& file) { return p.ImportOnionSeriesCSV("default", file); },
         [](Project& p, const std::string& file) { return p.ExportOnionSeriesCSV("default", file); },
         [](Project& p) {
             const auto series = p.GetDBAccessor().Read("default::multiTracking::2",
                                                        OnionTrackingManager::OnionPointSeries{});
             const auto first = series.m_framePositions.find(0);
             return first == series.m_framePositions.end() ? std::vector<glm::vec3>{}
                                                           : std::vector<glm::vec3>{first->second};
         },
         {1, 2, 4}},
    };
}

bool Holds(const std::vector<glm::vec3>& points, const glm::vec3& point)
{
    return std::find(points.begin(), points.end(), point) != points.end();
}

class ProjectAnnotationFrameTest : public ZvTest::StandardProjectTest
{
protected:
    // A finished project with the voxel size, closed and opened again as a user opens it.
    Project Reopened(const std::string& name, const glm::vec3& voxelSize)
    {
        {
            Project written = WriteProject(name, glm::ivec3(4), 1, 1);
            written.SetVoxelSize(voxelSize);
            written.Close();
        }
        return ProjectIO::OpenProject(m_dir / name);
    }
};
} // namespace

TEST_F(ProjectAnnotationFrameTest, FilesOfEveryKindComeBackAsTheyWereAtEveryVoxelSize)
{
    ZvTest::HocFixture types;
    const std::vector<FileKind> kinds = Kinds();
    const std::vector<glm::vec3> voxelSizes = {{1, 1, 1}, {2, 2, 2}, {0.5f, 0.5f, 2}};
    int run = 0;
    for (const glm::vec3& voxelSize : voxelSizes)
        for (const FileKind& kind : kinds)
        {
            SCOPED_TRACE(std::string(kind.name) + " at voxel size " + glm::to_string(voxelSize));
            const std::string name = "p" + std::to_string(run++);
            Project project = Reopened(name, voxelSize);
            ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);

            const auto given = m_dir / (name + "_given" + kind.extension);
            const auto first = m_dir / (name + "_first" + kind.extension);
            const auto second = m_dir / (name + "_second" + kind.extension);
            WriteFile(given, kind.handWritten);
            ASSERT_TRUE(kind.import(project, given.string()));
            // The file's point lies that far from the corner in physical units.
            const glm::vec3 stored = kind.firstPoint / voxelSize - glm::vec3(kHalfExtent);
            EXPECT_TRUE(Holds(kind.storedPoints(project), stored)) << glm::to_string(stored);
            ASSERT_TRUE(kind.exportTo(project, first.string()));
            const std::string exported = ReadExport(first, kind.extension);
            ASSERT_FALSE(exported.empty());
            // The skeleton exports number their files; the import takes the one written.
            if (!boost::filesystem::exists(first))
                boost::filesystem::rename(m_dir / (name + "_first00000" + kind.extension), first);
            project.Close();

            // Another session of the project reads its own export back where it was.
            project = ProjectIO::OpenProject(m_dir / name);
            ASSERT_TRUE(kind.import(project, first.string()));
            EXPECT_TRUE(Holds(kind.storedPoints(project), stored)) << glm::to_string(stored);
            ASSERT_TRUE(kind.exportTo(project, second.string()));
            EXPECT_EQ(ReadExport(second, kind.extension), exported);
            project.Close();
        }
}

TEST_F(ProjectAnnotationFrameTest, ANewVoxelSizeReachesTheProjectsFrameAndOneThatWasSet)
{
    const auto file = m_dir / "count.csv";
    WriteFile(file, "color,x,y,z\nRed,4,4,4\n");
    const auto stored = [](Project& project) {
        return project.GetDBAccessor().Read("default::countingPoints::0", ProjectIO::ColorPoint{}).position;
    };

    // A project in hand, never reopened, follows its voxel size at once.
    Project project = Reopened("own", glm::vec3(1.0f));
    project.SetVoxelSize(glm::vec3(2.0f));
    ASSERT_TRUE(project.ImportCountCSV("default", file.string()));
    EXPECT_EQ(stored(project), glm::vec3(2.0f - kHalfExtent));

    // A frame that was set keeps its origin and units and takes the new voxel size.
    project.SetCoordinateFrame(ProjectIO::CoordinateFrame(glm::vec3(1.0f), glm::vec3(8.0f)));
    ASSERT_TRUE(project.ImportCountCSV("default", file.string()));
    EXPECT_EQ(stored(project), glm::vec3(4.0f));
    project.SetVoxelSize(glm::vec3(4.0f));
    ASSERT_TRUE(project.ImportCountCSV("default", file.string()));
    EXPECT_EQ(stored(project), glm::vec3(1.0f));
    project.Close();
}
