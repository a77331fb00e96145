#pragma once

#include "projectfileio/ProjectMeta.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "projectfileio/metadata/DBPrefixIterator.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ZvTest
{
// Project metadata alone, opened as a project opens it ("default" current), with
// any further experiments listed.
class RecordsMeta final : public ProjectMeta
{
public:
    explicit RecordsMeta(const boost::filesystem::path& folder, const std::vector<std::string>& experiments = {})
    {
        OpenMetadataDatabase(m_dbAccessor, folder);
        for (const std::string& experiment : experiments)
            m_dbAccessor.AddExperiment(experiment);
    }

    std::string GetProjectName() override { return "meta"; }
    bool Select(const std::string& name) { return SelectExperiment(name); }
    ProjectIO::DBAccessor& DB() { return m_dbAccessor; }

    // Every key under the prefix, in key order.
    std::vector<std::string> Keys(const std::string& prefix)
    {
        std::vector<std::string> keys;
        for (ProjectIO::DBPrefixIterator it(m_dbAccessor, prefix); it.Valid(); it.Next())
            keys.push_back(it.GetKey());
        return keys;
    }

    std::map<std::string, std::string> Snapshot() { return ZvTest::Snapshot(m_dbAccessor); }
};

// Metadata with the experiments "default" (current) and "other".
struct MetaFixture
{
    TempDir dir;
    RecordsMeta meta{dir / "db", {"other"}};

    // Voxels of 2 units, 10 per axis; files in voxels from the corner.
    void UseCornerVoxelFrame()
    {
        ProjectIO::CoordinateFrame frame(glm::vec3(2.0f), glm::vec3(10.0f));
        frame.SetOrigin(ProjectIO::CoordinateFrame::BottomLeft);
        frame.SetUnits(ProjectIO::CoordinateFrame::Voxels);
        meta.SetCoordinateFrame(frame);
        meta.DB().Write("voxelSize", glm::vec3(2.0f));
    }
};
} // namespace ZvTest
