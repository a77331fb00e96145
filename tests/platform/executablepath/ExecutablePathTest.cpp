#include "platform/executablepath/ExecutablePath.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

TEST(ExecutablePath, NamesTheRunningProgram)
{
    const std::string path = TQ::Platform::GetExecutablePath();
    ASSERT_FALSE(path.empty());
    const boost::filesystem::path file(path);
    EXPECT_TRUE(file.is_absolute());
    EXPECT_TRUE(boost::filesystem::is_regular_file(file));
    EXPECT_EQ(file.filename().string(), "test_platform_executablepath");
}
