// The test programs' main puts back after each test the process-wide state that a
// process of its own would have started with (tests/support/TestIsolation.h): the
// first test changes each piece, the second, run after it in the same process, finds
// it as the first found it.

#include "support/TempDir.h"

#include "configsettings/ConfigManager.h"
#include "platform/messagebox/MessageBoxProvider.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fstream>

namespace
{
constexpr const char* kResource = "process-state-isolation.txt";
constexpr const char* kSetting = "processStateIsolation";

void QuietSink(const char*, va_list) {}

struct Before
{
    bool seen = false;
    LoggingFuncType sink = nullptr;
    bool messageBoxes = false;
    TQ::Platform::MessageBoxResult yesNo = TQ::Platform::MessageBoxResult::Yes;
};
Before s_before;

TEST(ProcessStateIsolation, ATestChangesTheProcessState)
{
    s_before.seen = true;
    s_before.sink = LoggingFunc.load();
    s_before.messageBoxes = TQ::Platform::HasMessageBoxCallback();
    s_before.yesNo = TQ::Platform::GetDefaultMessageBoxResult(TQ::Platform::MessageBoxButtons::YesNo);
    ASSERT_FALSE(TQ::FileSystem::OpenFile(kResource).Valid());

    // The folder outlives the test, as a helper's folder for a whole suite does.
    static const ZvTest::TempDir* s_folder = new ZvTest::TempDir();
    std::ofstream(((*s_folder) / kResource).string()) << "left behind";
    TQ::FileSystem::AddResourcesSearchPath(s_folder->Path().string());
    ConfigManager::SetIntVariable(kSetting, 7);
    SetLoggingFunc(&QuietSink);
    TQ::Platform::SetMessageBoxCallback([](const TQ::Platform::MessageBoxRequest&) {
        return TQ::Platform::MessageBoxResult::Cancel;
    });
    TQ::Platform::SetDefaultMessageBoxResult(TQ::Platform::MessageBoxButtons::YesNo,
                                             TQ::Platform::MessageBoxResult::No);

    EXPECT_TRUE(TQ::FileSystem::OpenFile(kResource).Valid());
    EXPECT_EQ(ConfigManager::GetIntVariable(kSetting), 7);
}

TEST(ProcessStateIsolation, TheNextTestFindsItAsTheFirstFoundIt)
{
    if (!s_before.seen)
        GTEST_SKIP() << "runs after ATestChangesTheProcessState in its process";
    EXPECT_FALSE(TQ::FileSystem::OpenFile(kResource).Valid()) << "the search folder is gone";
    EXPECT_EQ(ConfigManager::GetIntVariable(kSetting), 0) << "the setting is gone";
    EXPECT_EQ(LoggingFunc.load(), s_before.sink);
    EXPECT_EQ(TQ::Platform::HasMessageBoxCallback(), s_before.messageBoxes);
    EXPECT_EQ(TQ::Platform::GetDefaultMessageBoxResult(TQ::Platform::MessageBoxButtons::YesNo), s_before.yesNo);
}
} // namespace
