#include "support/TestIsolation.h"
#include "support/main/ProcessStateProbes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// The engine's settings, libraries, program data and local channel of a test process
// go to folders of its own, never to the user's: a narration or a setting that one run left there
// would be what the next run finds. A test that needs other folders sets its own.
class PrivateProgramFolders
{
public:
    PrivateProgramFolders()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zovista-test-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        m_root = pattern;
        for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
                                               std::pair{"XDG_STATE_HOME", "state"}})
        {
            const std::filesystem::path path = m_root / folder;
            std::error_code error;
            std::filesystem::create_directories(path, error);
            setenv(variable, path.c_str(), 1);
        }
        // The session's runtime folder, where the local channel's socket goes: two
        // test processes (or a test and the user's engine) never share a channel.
        const std::filesystem::path run = m_root / "run";
        std::error_code error;
        if (std::filesystem::create_directory(run, error))
        {
            std::filesystem::permissions(run, std::filesystem::perms::owner_all, error);
            setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        }
    }
    ~PrivateProgramFolders()
    {
        std::error_code error;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, error);
    }
    PrivateProgramFolders(const PrivateProgramFolders&) = delete;
    PrivateProgramFolders& operator=(const PrivateProgramFolders&) = delete;

private:
    std::filesystem::path m_root;
};
} // namespace

// The main of every test program: GoogleTest's, with the listener that keeps one
// test's process state from reaching the next when several run in one process.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const PrivateProgramFolders folders;
    ZvTest::AddProcessStateProbes();
    ZvTest::TestIsolation::Install();
    return RUN_ALL_TESTS();
}
