#pragma once

#include "projectfileio/metadata/DBAccessor.h"

#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>
#include <leveldb/options.h>

#include <map>
#include <string>

namespace ZvTest
{
// Opens (creating it) a metadata database in the folder as opening a project does:
// the experiment "default" is listed. A failed open fails the test.
inline void OpenMetadataDatabase(ProjectIO::DBAccessor& db, const boost::filesystem::path& folder)
{
    db.SetPath(folder);
    leveldb::Options options;
    options.create_if_missing = true;
    std::string error;
    ASSERT_TRUE(db.OpenDatabase(options, &error)) << error;
    db.AddExperiment("default");
}

// Every key of the database with its stored bytes.
inline std::map<std::string, std::string> Snapshot(const ProjectIO::DBAccessor& db)
{
    std::map<std::string, std::string> all;
    db.ForEachWithPrefix("", [&all](const std::string& key, const char* value, size_t size) {
        all[key] = std::string(value, size);
    });
    return all;
}
} // namespace ZvTest
