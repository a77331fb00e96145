#pragma once

#include "projectfileio/BlockTree.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectCreation.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>
#include <lz4.h>

#include <cstdlib>
#include <optional>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace ZvTest
{
// Points the local application data and the temporary folder into a fresh folder,
// so working databases and extracted archives stay inside the test.
class StandardProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boost::filesystem::create_directories(m_dir / "data");
        boost::filesystem::create_directories(m_dir / "tmp");
        m_data.emplace("XDG_DATA_HOME", (m_dir / "data").string());
        m_temp.emplace("TMPDIR", (m_dir / "tmp").string());
    }
    void TearDown() override
    {
        m_data.reset();
        m_temp.reset();
    }

    // The voxel value that block `path` of time point `frame` holds at (x, y, z).
    static uint8_t Voxel(int frame, int path, int x, int y, int z)
    {
        return static_cast<uint8_t>(frame * 31 + path * 7 + x + 3 * y + 5 * z);
    }

    static Raster MakeBlock(glm::ivec3 size, const std::function<uint8_t(int, int, int)>& value)
    {
        Raster raster = Raster::ConstructEmpty(Raster::R8, size);
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    raster.GetScanLinePtr(y, z, true)[x] = value(x, y, z);
        return raster;
    }

    static bool AddBlock(ProjectIO::Project& project, Raster block, int frame, int path)
    {
        const uint64_t bytes = block.GetDataSize() + LZ4_compressBound(static_cast<int>(block.GetDataSize())) + 8;
        MemoryReservation reservation = project.GetReserver().Reserve(bytes);
        return project.AddBlock(block, frame, path, reservation, false);
    }

    // A finished one-channel 8-bit project whose blocks hold Voxel(frame, path, ...).
    ProjectIO::Project WriteProject(const std::string& name, glm::ivec3 blockSize, int height, int frames)
    {
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
        project.Init(ProjectIO::UINT8, ProjectIO::SingleChannel, blockSize, frames, height);
        const int nodes = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(8, height));
        for (int t = 0; t < frames; ++t)
            for (int p = 0; p < nodes; ++p)
                AddBlock(project, MakeBlock(blockSize, [&](int x, int y, int z) { return Voxel(t, p, x, y, z); }), t, p);
        project.FinilizeConversion();
        return project;
    }

    static bool HoldsBlock(const Raster& raster, int frame, int path)
    {
        if (!raster.Valid())
            return false;
        const glm::ivec3 size = raster.GetSize();
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    if (raster.GetScanLinePtr(y, z, true)[x] != Voxel(frame, path, x, y, z))
                        return false;
        return true;
    }

    static std::string ReadBytes(const boost::filesystem::path& file)
    {
        std::ifstream in(file.string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteBytes(const boost::filesystem::path& file, const std::string& bytes)
    {
        std::ofstream out(file.string(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static int32_t IntAt(const std::string& bytes, size_t offset)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
        return static_cast<int32_t>(v);
    }
    static uint64_t UInt64At(const std::string& bytes, size_t offset)
    {
        return static_cast<uint32_t>(IntAt(bytes, offset)) |
               (static_cast<uint64_t>(static_cast<uint32_t>(IntAt(bytes, offset + 4))) << 32);
    }
    static void PutInt(std::string& bytes, size_t offset, int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    }

    boost::filesystem::path BlockFile(const std::string& name) const { return m_dir / name / (name + ".zvg"); }

    TempDir m_dir;

private:
    std::optional<ScopedEnvironmentVariable> m_data;
    std::optional<ScopedEnvironmentVariable> m_temp;
};
} // namespace ZvTest
