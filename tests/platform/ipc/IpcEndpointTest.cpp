#include "platform/ipc/IpcEndpoint.h"

#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace
{
using TQ::Platform::ResolveIpcAddress;

mode_t ModeOf(const boost::filesystem::path& path)
{
    struct stat info{};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// Every variable the resolution reads, pointed into a fresh folder or removed.
class IpcEndpointTest : public ::testing::Test
{
protected:
    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_temp{"TMPDIR", m_dir.Path().string()};
    ZvTest::ScopedEnvironmentVariable m_runtime{"XDG_RUNTIME_DIR", ""};
    ZvTest::ScopedEnvironmentVariable m_folder{TQ::Platform::kIpcFolderVariable, ""};

    void SetUp() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv(TQ::Platform::kIpcFolderVariable);
    }

    std::string Resolve(const std::string& configured = "")
    {
        std::string address;
        std::string error;
        EXPECT_TRUE(ResolveIpcAddress("ipc:///Zovista", configured, address, error)) << error;
        return address;
    }

    void ExpectRefused(const std::string& logical, const std::string& configured = "")
    {
        std::string address;
        std::string error;
        EXPECT_FALSE(ResolveIpcAddress(logical, configured, address, error)) << logical << " " << configured;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(address.empty());
    }
};
} // namespace

TEST_F(IpcEndpointTest, FolderComesFromTheVariableThenTheSettingThenTheRuntimeFolderThenTemp)
{
    const std::string uidFolder = "zovista-" + std::to_string(geteuid());
    EXPECT_EQ(Resolve(), "ipc://" + (m_dir / uidFolder / "Zovista").string());
    EXPECT_EQ(ModeOf(m_dir / uidFolder), 0700u);

    boost::filesystem::create_directory(m_dir / "runtime");
    chmod((m_dir / "runtime").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (m_dir / "runtime").c_str(), 1);
    EXPECT_EQ(Resolve(), "ipc://" + (m_dir / "runtime" / "Zovista").string());

    // A named folder that does not exist yet is made for this user alone.
    EXPECT_EQ(Resolve((m_dir / "setting/").string()), "ipc://" + (m_dir / "setting" / "Zovista").string());
    EXPECT_EQ(ModeOf(m_dir / "setting"), 0700u);

    setenv(TQ::Platform::kIpcFolderVariable, (m_dir / "variable").c_str(), 1);
    EXPECT_EQ(Resolve((m_dir / "setting").string()), "ipc://" + (m_dir / "variable" / "Zovista").string());
}

TEST_F(IpcEndpointTest, TheTemporaryFolderOfThisUserIsNarrowedAgain)
{
    const boost::filesystem::path folder = m_dir / ("zovista-" + std::to_string(geteuid()));
    boost::filesystem::create_directory(folder);
    chmod(folder.c_str(), 0777);
    Resolve();
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST_F(IpcEndpointTest, AddressesAndFoldersThatAreNotThisUsersAloneAreRefused)
{
    for (const char* logical : {"ipc://Zovista", "ipc:///", "tcp:///Zovista", "ipc:///a/b", "ipc:///..", ""})
        ExpectRefused(logical);

    std::ofstream((m_dir / "file").string()) << "x";
    boost::filesystem::create_directory(m_dir / "open");
    chmod((m_dir / "open").c_str(), 0755);
    boost::filesystem::create_directory(m_dir / "real");
    chmod((m_dir / "real").c_str(), 0700);
    boost::filesystem::create_directory_symlink(m_dir / "real", m_dir / "link");
    const std::string tooLong = (m_dir / std::string(120, 'x')).string();
    for (const std::string& folder : {(m_dir / "file").string(), (m_dir / "open").string(), (m_dir / "link").string(),
                                      std::string("relative"), (m_dir / "missing" / "deeper").string(), tooLong})
        ExpectRefused("ipc:///Zovista", folder);
    // A named folder is never widened or narrowed by the engine.
    EXPECT_EQ(ModeOf(m_dir / "open"), 0755u);
}

TEST_F(IpcEndpointTest, TheTemporaryFolderOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    const boost::filesystem::path folder = m_dir / ("zovista-" + std::to_string(geteuid()));
    boost::filesystem::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    chmod(folder.c_str(), 0700);
    ExpectRefused("ipc:///Zovista");
}
