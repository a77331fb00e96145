#pragma once

#include "projectfileio/DBAccessor.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <leveldb/options.h>

#include <string>

namespace ZvTest
{
// A metadata database in a fresh folder with the experiment "default", as a project
// opens it.
class MultivariateDatabase : public testing::Test
{
protected:
    void SetUp() override
    {
        m_db.SetPath(m_dir / "meta");
        leveldb::Options options;
        options.create_if_missing = true;
        std::string error;
        ASSERT_TRUE(m_db.OpenDatabase(options, &error)) << error;
        m_db.AddExperiment("default");
    }

    bool Has(const std::string& key) const
    {
        std::string value;
        return m_db.Get(key, &value);
    }

    TempDir m_dir;
    ProjectIO::DBAccessor m_db;
};
} // namespace ZvTest
