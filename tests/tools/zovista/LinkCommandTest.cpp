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

// Only links reach the engine: --help prints the usage, other texts are refused
// before anything is sent, and a link that no engine takes fails with a message.
TEST(LinkCommandTest, HandsOnlyLinksToTheRunningEngineAndFailsWithAMessageWhenNoneTakesThem)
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
    // Options and texts that are not links the engine acts on are never sent.
    struct Refused
    {
        const char* arguments;
        int status;
        const char* says;
    };
    const Refused refusals[] = {
        {"link --help", 0, "Usage: zovista link <link>"},
        {"link -h", 0, "zovista::gallery::<address>"},
        {"link", 2, "Usage: zovista link <link>"},
        {"link hello", 2, "zovista link: \"hello\" is not a zovista: link"},
        {"link 'zovista:'", 2, "is not a zovista: link"},
        {"link 'https://example.org/a:b:c'", 2, "is not a zovista: link"},
        {"link 'zovista:ab12cd'", 2, "nothing was sent"},
    };
    for (const Refused& refused : refusals)
    {
        SCOPED_TRACE(refused.arguments);
        EXPECT_EQ(ZvTest::RunZovista(dir.Path(), refused.arguments), refused.status);
        const std::string output = ZvTest::ReadFile(dir.Path() / "log.txt");
        EXPECT_NE(output.find(refused.says), std::string::npos) << output;
    }
    // A sample-data link is taken as it is sent, with or without its scheme; a room's
    // link waits for what the engine makes of it (the next test).
    const int delivered = ZvTest::RunZovista(dir.Path(), "link '" + link + "'");
    const int withoutScheme = ZvTest::RunZovista(dir.Path(), "link '" + link.substr(7) + "'");
    stop = true;
    frames.join();
    EXPECT_EQ(delivered, 0) << ZvTest::ReadFile(dir.Path() / "log.txt");
    EXPECT_EQ(withoutScheme, 0) << ZvTest::ReadFile(dir.Path() / "log.txt");
    EXPECT_EQ(texts, (std::vector<std::string>{link, link.substr(7)}));
}

// A room's link waits for what the engine makes of it: the engine's report that it
// joins ends the command with 0 and the sentence on standard output; a failure (a
// room service that could not be reached) with 1 and the engine's sentence on
// standard error.
TEST(LinkCommandTest, ARoomsLinkEndsWithWhatTheEngineMadeOfIt)
{
    ZvTest::ChannelFolder channel;
    TQ::Platform::LinkListener listener;
    std::string error;
    ASSERT_TRUE(listener.Start(std::string(), error)) << error;

    struct Case
    {
        const char* name;
        std::string report; // empty: the engine says nothing
        int status;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"joined", "joined:The engine joins the room \"Lab\" at 127.0.0.1.", 0,
         "The engine joins the room \"Lab\" at 127.0.0.1."},
        {"unreachable", "failed:The room service could not be reached (http://127.0.0.1:1), so the room with access "
                        "code lab77 cannot be found.",
         1, "zovista link: The room service could not be reached (http://127.0.0.1:1)"},
    };
    for (const Case& c : cases)
    {
        ZvTest::TempDir dir;
        std::atomic<bool> stop{false};
        std::thread frames([&] {
            while (!stop)
            {
                if (!listener.Poll().empty() && !c.report.empty())
                {
                    // The lookup takes a moment.
                    std::this_thread::sleep_for(100ms);
                    listener.Report(c.report);
                }
                std::this_thread::sleep_for(5ms);
            }
        });
        const int status = ZvTest::RunZovista(dir.Path(), "link zovista:room:lab77", true);
        stop = true;
        frames.join();
        const std::string out = ZvTest::ReadFile(dir.Path() / "log.txt");
        const std::string err = ZvTest::ReadFile(dir.Path() / "errors.txt");
        EXPECT_EQ(status, c.status) << c.name << "\n" << out << err;
        EXPECT_NE((c.status == 0 ? out : err).find(c.said), std::string::npos) << c.name << "\n" << out << err;
    }
}
