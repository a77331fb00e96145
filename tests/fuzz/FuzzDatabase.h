#pragma once

#include "FuzzSupport.h"

#include "configsettings/ConfigManager.h"
#include "projectfileio/metadata/CoordinateFrame.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <leveldb/options.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ZvFuzz
{
// The settings the stores read, from the application's own defaults, with the
// user's folders in the scratch folder. Call once, from LLVMFuzzerInitialize.
inline void UseApplicationSettings()
{
    PointUserFoldersAtScratch();
    TQ::FileSystem::AddResourcesSearchPath(ZV_ASSETS_DIR);
    ConfigManager::LoadConfig();
    // Imports write their records only outside the demonstration mode.
    ConfigManager::SetBoolVariable("demoMode", false);
}

// Voxels of (2, 2, 4) units in a volume of 10 voxels per axis, in units from the
// volume's centre: a frame in which every import converts its numbers.
inline ProjectIO::CoordinateFrame UserFrame()
{
    ProjectIO::CoordinateFrame frame(glm::vec3(2, 2, 4), glm::vec3(10));
    frame.SetOrigin(ProjectIO::CoordinateFrame::Center);
    frame.SetUnits(ProjectIO::CoordinateFrame::PhysicalUnits);
    return frame;
}

// The project database that imports write into: one per process in the scratch
// folder, the experiment "default" current, emptied of that experiment's records
// before each input so that it holds what one input made.
inline ProjectIO::DBAccessor& Database()
{
    static ProjectIO::DBAccessor* db = [] {
        auto* opened = new ProjectIO::DBAccessor();
        opened->SetPath(Scratch() / "db");
        leveldb::Options options;
        options.create_if_missing = true;
        std::string error;
        if (!opened->OpenDatabase(options, &error))
        {
            std::fprintf(stderr, "cannot open the database: %s\n", error.c_str());
            std::exit(1);
        }
        opened->AddExperiment("default");
        opened->SetExperiment("default");
        return opened;
    }();
    db->DeleteByPrefix("default::");
    return *db;
}
} // namespace ZvFuzz
