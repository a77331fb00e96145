#pragma once

#include "faults/writer/FaultPattern.h"
#include "narration/NarrationFileSaving.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/MemoryFile.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ZvTest
{
// A working folder that the fault writer and the test share (projects, the data
// folders of the database and the libraries) and a pristine copy of it, so that
// every kill point starts from the same files.
class FaultFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* sub : {"data", "state", "tmp"})
            boost::filesystem::create_directories(Work() / sub);
        boost::filesystem::create_directories(Work() / "state" / "Zovista");
        boost::filesystem::create_directories(Work() / "data" / "Zovista");
        m_data.emplace("XDG_DATA_HOME", (Work() / "data").string());
        m_state.emplace("XDG_STATE_HOME", (Work() / "state").string());
        m_temp.emplace("TMPDIR", (Work() / "tmp").string());
    }
    void TearDown() override
    {
        m_data.reset();
        m_state.reset();
        m_temp.reset();
    }

    boost::filesystem::path Work() const { return m_dir / "work"; }
    boost::filesystem::path BlockFile(const std::string& name) const { return Work() / name / (name + ".zvg"); }

    // Keeps the working folder as it is now; Restore brings it back.
    void KeepPristine()
    {
        boost::filesystem::remove_all(m_dir / "pristine");
        boost::filesystem::copy(Work(), m_dir / "pristine", boost::filesystem::copy_options::recursive);
    }
    void Restore()
    {
        boost::filesystem::remove_all(Work());
        boost::filesystem::copy(m_dir / "pristine", Work(), boost::filesystem::copy_options::recursive);
    }

    // A finished project of `frames` time points, octree height 1.
    void WriteFaultProject(const std::string& name, int frames)
    {
        ProjectIO::Project project = ProjectIO::CreateProject(Work(), name);
        project.Init(ProjectIO::UINT8, ProjectIO::SingleChannel, glm::ivec3(kFaultBlockSide), frames, 1);
        for (int frame = 0; frame < frames; ++frame)
            AddFaultTimepoint(project, frame, 1);
        project.FinilizeConversion();
        project.Close();
    }

    // narration/<name>.zvn in the program-data folder, with a recording of 2 KiB.
    boost::filesystem::path WriteNarration(const std::string& name)
    {
        boost::filesystem::create_directories(Work() / "state" / "Zovista" / "narration");
        auto recording = std::make_shared<TQ::MemoryFile>(nullptr, 2048);
        for (size_t i = 0; i < 2048; ++i)
            recording->GetPointer()[i] = static_cast<char>(i);
        auto preview = std::make_shared<TQ::MemoryFile>(nullptr, 16);
        SaveNewNarrationFile(1, name, TQ::FileHandle(recording, "recording"), 10, {"live"}, {},
                             TQ::FileHandle(preview, "preview"));
        return Work() / "state" / "Zovista" / "narration" / (name + ".zvn");
    }

    // The time points of an open project whose every block holds its pattern.
    static int WholeFrames(ProjectIO::Project& project)
    {
        int whole = 0;
        for (int frame = 0; frame < project.GetFrameCount(); ++frame)
        {
            bool complete = true;
            for (int path = 0; path < 9 && complete; ++path)
            {
                MemoryReservation reservation = project.GetReserver().Reserve(8192);
                complete = HoldsFaultBlock(project.GetBlockSynchronous(frame, path, reservation, false), frame, path);
            }
            if (!complete)
                break;
            ++whole;
        }
        return whole;
    }

    static uint64_t FileSize(const boost::filesystem::path& path)
    {
        boost::system::error_code error;
        const uint64_t size = boost::filesystem::file_size(path, error);
        return error ? 0 : size;
    }

    // Limits chosen from a seeded generator between two sizes, in ascending order,
    // with the given extra points.
    static std::vector<uint64_t> KillPoints(uint32_t seed, uint64_t low, uint64_t high, int count,
                                            std::vector<uint64_t> extra = {})
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<uint64_t> pick(low, high);
        for (int i = 0; i < count; ++i)
            extra.push_back(pick(random));
        std::sort(extra.begin(), extra.end());
        return extra;
    }

    // Every file under the working folder whose name ends with the suffix.
    std::vector<std::string> FilesEndingWith(const std::string& suffix) const
    {
        std::vector<std::string> found;
        for (const auto& entry : boost::filesystem::recursive_directory_iterator(Work()))
        {
            const std::string name = entry.path().filename().string();
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                found.push_back(entry.path().string());
        }
        return found;
    }

    TempDir m_dir;

private:
    std::optional<ScopedEnvironmentVariable> m_data;
    std::optional<ScopedEnvironmentVariable> m_state;
    std::optional<ScopedEnvironmentVariable> m_temp;
};
} // namespace ZvTest
