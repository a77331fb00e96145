#pragma once

#include "projectfileio/metadata/DBAccessor.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <map>
#include <string>

namespace ZvTest
{
// A project database in a fresh folder with the experiment "default" current, for
// the fixtures of the annotation stores.
struct StoreDatabase
{
    TempDir dir;
    ProjectIO::DBAccessor db;

    StoreDatabase()
    {
        OpenMetadataDatabase(db, dir / "db");
        db.SetExperiment("default");
    }

    std::map<std::string, std::string> Snapshot() const { return ZvTest::Snapshot(db); }
};
} // namespace ZvTest
