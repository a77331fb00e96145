#include "ZovistaProcess.h"

#include "platform/links/LinkSocket.h"
#include "support/ChannelFolder.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(LinkCommandTest, HandsTheTextToTheRunningEngineAndFailsWithAMessageWhenNoneListens)
{
    ZvTest::TempDir dir;
    // The program inherits the socket's folder from this process.
    ZvTest::ChannelFolder channel;
    const std::string link = "zovista::gallery::https://example.org/sample?id=7&x=1";

    EXPECT_EQ(ZvTest::RunZovista(dir.Path(), "link '" + link + "'"), 1);
    const std::string refused = ZvTest::ReadFile(dir.Path() / "log.txt");
    EXPECT_NE(refused.find("zovista link: no Zovista engine is running for this user"), std::string::npos)
        << refused;

    TQ::Platform::LinkListener listener;
    std::string error;
    ASSERT_TRUE(listener.Start(std::string(), error)) << error;
    std::mutex mutex;
    std::vector<std::string> texts;
    std::atomic<bool> stop{false};
    // Polled as the engine's frames poll it.
    std::thread frames([&] {
        while (!stop)
        {
            for (std::string& text : listener.Poll())
            {
                std::lock_guard<std::mutex> lock(mutex);
                texts.push_back(std::move(text));
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    const int delivered = ZvTest::RunZovista(dir.Path(), "link '" + link + "'");
    stop = true;
    frames.join();
    EXPECT_EQ(delivered, 0) << ZvTest::ReadFile(dir.Path() / "log.txt");
    EXPECT_EQ(texts, std::vector<std::string>{link});
}
