#pragma once

#include "core/Core.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/ProjectCreation.h"
#include "taskmanager/taskmanager.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <string>

namespace ZvTest
{
// A converted project of one 16³ block of constant voxels, written under
// folder/projects and listed in the library; answers its path.
inline std::string AddConvertedProject(VolumeLibrary& library, const boost::filesystem::path& folder,
                                       const std::string& name, int channels = 1, uint8_t value = 90)
{
    ProjectIO::Project project = ProjectIO::CreateProject((folder / "projects").string(), name);
    project.Init(ProjectIO::UINT8, ProjectIO::Channels(channels), glm::ivec3(16), 1, 0);
    Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, channels), glm::ivec3(16));
    std::fill(block.GetData(), block.GetData() + block.GetDataSize(), value);
    MemoryReservation reservation = project.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
    EXPECT_TRUE(project.AddBlock(block, 0, 0, reservation, false));
    project.FinilizeConversion();
    project.Close();

    VolumeLibrary::LibraryEntry entry;
    entry.name = name;
    entry.path = (folder / "projects" / name).string();
    library.PutEntry(entry);
    return entry.path;
}

// Opens a library project as a card restore does. The card has a pose, so
// restoring its view ends the intro.
inline void OpenAsCardRestore(Core& core, const std::string& name)
{
    CardRecord card;
    card.m_projectName = name;
    card.m_hasPose = true;
    core.GetCardManager()->RestoreState(card);
    TaskManager::GetInstance().RunMainThreadJobs();
}
} // namespace ZvTest
