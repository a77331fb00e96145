#pragma once

#include "projectfileio/metadata/DBAccessor.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
        OpenMetadataDatabase(m_db, m_dir / "meta");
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
