#include "platform/audio/AudioApi.h"

#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Standard error of this process goes to a file while the object lives.
class StandardErrorToFile
{
public:
    explicit StandardErrorToFile(const std::string& path)
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~StandardErrorToFile()
    {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    StandardErrorToFile(const StandardErrorToFile&) = delete;
    StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

private:
    int m_saved = -1;
};
} // namespace

// Opening the devices through the library's ALSA backend: on a machine without a
// sound card both opens fail, and neither libasound nor OpenAL writes to the
// terminal; libasound's lines reach the engine's log. The library reads its
// settings once a process, so the opens run in a process of their own.
TEST(AudioLibraryMessages, FailedOpensLeaveTheTerminalAlone)
{
    ZvTest::TempDir dir;
    const std::string printedFile = (dir / "stderr.txt").string();
    const std::string logFile = (dir / "log.txt").string();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv("ALSOFT_DRIVERS", "alsa", 1);
        unsetenv("ALSOFT_LOGLEVEL");
        ZvTest::LogCapture log;
        const std::shared_ptr<AudioApi> api = CreateOpenALAudioApi();
        AudioApi::Device playback = nullptr;
        {
            StandardErrorToFile redirect(printedFile);
            playback = api->OpenDevice(nullptr);
            if (AudioApi::Device capture = api->CaptureOpenDevice(nullptr, 16000, 1024))
                api->CaptureCloseDevice(capture);
            if (playback)
                api->CloseDevice(playback);
        }
        // Whether the playback device opened, then what the engine's log holds.
        ZvTest::WriteFile(logFile, std::string(playback ? "opened\n" : "failed\n") + log.Text());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string printed = ZvTest::ReadFile(printedFile);
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("AL lib"), std::string::npos) << printed;
    const std::string log = ZvTest::ReadFile(logFile);
    if (log.rfind("failed\n", 0) == 0)
    {
        EXPECT_NE(log.find("I: ALSA "), std::string::npos) << log;
    }
}
