#pragma once

#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/octree/TestMaskWriter.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <string>
#include <vector>

namespace ZvTest
{
// Stands in for the region store of a project: appends records as the test
// writer does, saves a block by reading its mask texture back and writing it over
// its record, and notes every region call in order.
class FakeRegionStore final : public IMaskRegionStore
{
public:
    FakeRegionStore(OctreeDriver& driver, const boost::filesystem::path& maskPath)
        : m_driver(driver), m_path(maskPath),
          m_writer(maskPath, [&driver](bool atIndexOffset) { return driver.AppendMaskOctreeIndex(atIndexOffset); })
    {
    }

    void AppendMaskBlock(int id, uint64_t offset, uint64_t payloadSize) override
    {
        calls.push_back("append " + std::to_string(id));
        m_writer.AppendMaskBlock(id, offset, payloadSize);
    }
    void SaveMaskBlock(int id, bool async) override
    {
        calls.push_back("save " + std::to_string(id) + (async ? " async" : " sync"));
        const Raster labels = m_driver.GetMaskOctreeVoxelGrid(id).ReadLabels();
        TQ::FileHandle file = TQ::FileSystem::OpenFile(m_path, TQ::IFile::FILE_READ_UPDATE, TQ::Location::WorkingDir);
        file.Seek(m_driver.GetOctreeBlockOffsetByID(id));
        saved = labels.Valid() && file.Write(reinterpret_cast<const char*>(labels.GetData()), labels.GetDataSize()) &&
                saved;
        file.Flush();
        m_driver.SetIsSavingMaskBlock(false);
    }
    void SetAreMenusDirty() override { calls.push_back("menus dirty"); }
    void SelectRoiByID(int id) override { calls.push_back("select " + std::to_string(id)); }
    void SetIsRoiDrawn(bool drawn) override { calls.push_back(drawn ? "drawn" : "not drawn"); }
    void SetRoiBB(const glm::vec3& min, const glm::vec3& max, bool) override
    {
        roiMin = min;
        roiMax = max;
        calls.push_back("box");
    }
    void SetMaskEditMode(int mode) override
    {
        editMode = mode;
        calls.push_back("edit mode " + std::to_string(mode));
    }
    int GetMaskEditMode() const override { return editMode; }
    void SetEnableResizingForMaskOctree(bool enable) override { calls.push_back(enable ? "resizing" : "no resizing"); }
    void SetLocked(bool locked) override { calls.push_back(locked ? "locked" : "unlocked"); }
    void SetShowRoi(bool show) override { calls.push_back(show ? "shown" : "hidden"); }

    std::vector<std::string> calls;
    glm::vec3 roiMin{0.0f};
    glm::vec3 roiMax{0.0f};
    bool saved = true;
    int editMode = 0;
    TestMaskWriter& Writer() { return m_writer; }

private:
    OctreeDriver& m_driver;
    boost::filesystem::path m_path;
    TestMaskWriter m_writer;
};
} // namespace ZvTest
