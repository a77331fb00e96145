#include "platform/memory/WorkingDirectory.h"

#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

TEST(WorkingDirectory, ReportsFoldersLongerThanAFixedBuffer)
{
    ZvTest::TempDir temp;
    boost::filesystem::path deep = temp.Path();
    while (deep.string().size() < 1200)
        deep /= std::string(60, 'd');
    boost::filesystem::create_directories(deep);

    const boost::filesystem::path previous = boost::filesystem::current_path();
    boost::filesystem::current_path(deep);
    const std::string reported = TQ::Platform::QueryWorkingDirectory();
    boost::filesystem::current_path(previous);

    EXPECT_EQ(reported, boost::filesystem::canonical(deep).string());
    EXPECT_EQ(TQ::Platform::QueryWorkingDirectory(), previous.string());
}
