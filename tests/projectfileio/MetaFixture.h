#pragma once

#include "projectfileio/DBPrefixIterator.h"
#include "projectfileio/ProjectMeta.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <leveldb/options.h>

#include <map>
#include <string>

namespace ZvTest
{
// Project metadata alone, opened as a project opens it, with the experiments
// "default" (current) and "other".
class RecordsMeta final : public ProjectMeta
{
public:
    explicit RecordsMeta(const boost::filesystem::path& folder)
    {
        m_dbAccessor.SetPath(folder);
        leveldb::Options options;
        options.create_if_missing = true;
        EXPECT_TRUE(m_dbAccessor.OpenDatabase(options, nullptr));
        m_dbAccessor.AddExperiment("default");
        m_dbAccessor.AddExperiment("other");
    }

    std::string GetProjectName() override { return "meta"; }
    ProjectIO::DBAccessor& DB() { return m_dbAccessor; }

    // Every key of the database with its stored bytes.
    std::map<std::string, std::string> Snapshot()
    {
        std::map<std::string, std::string> all;
        m_dbAccessor.ForEachWithPrefix("", [&all](const std::string& key, const char* value, size_t size) {
            all[key] = std::string(value, size);
        });
        return all;
    }
};

struct MetaFixture
{
    TempDir dir;
    RecordsMeta meta{dir / "db"};
};
} // namespace ZvTest
