#include "platform/registration/RegistrationBackend.h"
#include "platform/registration/RegistrationImage.h"

#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;

// Programs that stand in for elastix and fail in each way it can: each run leaves
// its private folder behind it no more than a successful one would.
TEST(ElastixProgramBackend, FailuresSayWhyAndLeaveNoFolderBehind)
{
    ZvTest::TempDir dir;
    const fs::path temp = dir / "tmp";
    fs::create_directories(temp);
    ZvTest::ScopedEnvironmentVariable tmpdir("TMPDIR", temp.string());

    RegistrationImage image;
    image.geometry.size = {4, 4, 4};
    image.samples.assign(64, 1.0f);

    struct Case
    {
        const char* program;
        const char* errorStart;
    };
    const Case cases[] = {
        {"/nonexistent/elastix",
         "the elastix program \"/nonexistent/elastix\" could not be started: No such file or directory"},
        {"false", "elastix failed (the program exited with status 1)"},
        // Succeeds without writing a result.
        {"true", "the elastix result "},
    };
    for (const Case& c : cases)
    {
        RegistrationImage result;
        std::string error;
        EXPECT_FALSE(MakeElastixProgramBackend(c.program)->Register(image, image, result, error)) << c.program;
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        EXPECT_TRUE(fs::is_empty(temp)) << c.program;
    }

    // No temporary folder to work in.
    ZvTest::ScopedEnvironmentVariable missing("TMPDIR", (dir / "missing").string());
    RegistrationImage result;
    std::string error;
    EXPECT_FALSE(MakeElastixProgramBackend("true")->Register(image, image, result, error));
    EXPECT_EQ(error, "no private folder could be made under the temporary folder: No such file or directory");
}
