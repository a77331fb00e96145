#include "platform/filemapping/ReadOnlyFileMapping.h"

#include "support/FileText.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{
using TQ::Platform::MapFileReadOnly;
using TQ::Platform::ReadOnlyMappingStep;

TEST(ReadOnlyFileMapping, MapsTheBytesWithANulAfterThemAndLeavesTheFileAsItWas)
{
    ZvTest::TempDir dir;
    // Sizes that end mid-page and exactly at a page's end, where no byte of the
    // file's last page follows.
    for (const size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(8192), size_t(10000)})
    {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>('a' + i % 26);
        const auto path = dir / ("file" + std::to_string(size));
        ZvTest::WriteFile(path, bytes);
        const auto written = boost::filesystem::last_write_time(path);
        {
            const auto mapping = MapFileReadOnly(path.string());
            ASSERT_TRUE(mapping.data);
            EXPECT_EQ(mapping.failedStep, ReadOnlyMappingStep::None);
            EXPECT_EQ(mapping.size, size);
            EXPECT_EQ(std::string(mapping.data.get(), size), bytes);
            EXPECT_EQ(mapping.data.get()[size], '\0');
            EXPECT_EQ(std::strlen(mapping.data.get()), size);
        }
        ASSERT_TRUE(boost::filesystem::exists(path));
        EXPECT_EQ(ZvTest::ReadFile(path), bytes);
        EXPECT_EQ(boost::filesystem::last_write_time(path), written);
    }
}

TEST(ReadOnlyFileMapping, NamesTheFailedStepAndTheSystemError)
{
    ZvTest::TempDir dir;
    const auto missing = MapFileReadOnly((dir / "missing.cif").string());
    EXPECT_FALSE(missing.data);
    EXPECT_EQ(missing.failedStep, ReadOnlyMappingStep::OpenFile);
    EXPECT_EQ(missing.systemError, ENOENT);
    EXPECT_FALSE(boost::filesystem::exists(dir / "missing.cif"));

    // A folder opens but cannot be mapped.
    const auto folder = MapFileReadOnly(dir.Path().string());
    EXPECT_FALSE(folder.data);
    EXPECT_EQ(folder.failedStep, ReadOnlyMappingStep::MapView);
    EXPECT_NE(folder.systemError, 0);
}
} // namespace
