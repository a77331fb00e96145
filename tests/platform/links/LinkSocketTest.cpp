#include "LinkCommand.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/links/LinkSocket.h"

#include "support/ChannelFolder.h"
#include "support/OtherUserProcess.h"
#include "support/ProgramOutput.h"

#include <gtest/gtest.h>
#include <nng/protocol/pair0/pair.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// A listener that a thread of the test polls as the frame thread would.
class PolledListener
{
public:
    PolledListener()
    {
        std::string error;
        m_started = m_listener.Start(std::string(), error);
        EXPECT_TRUE(m_started) << error;
        m_thread = std::thread([this] {
            while (!m_stop)
            {
                for (std::string& text : m_listener.Poll())
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_texts.push_back(std::move(text));
                    // As the engine does once it has looked up a room's code; a sender
                    // of another link does not wait for it.
                    m_listener.Report("joined:");
                }
                std::this_thread::sleep_for(5ms);
            }
        });
    }

    ~PolledListener()
    {
        m_stop = true;
        m_thread.join();
    }

    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

    // The texts once that many have been handed on, at most after five seconds: a
    // sender hears that its text was taken before the poll that read it hands it on.
    std::vector<std::string> TextsOnceThereAre(size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (Texts().size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return Texts();
    }

private:
    TQ::Platform::LinkListener m_listener;
    bool m_started = false;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
    std::thread m_thread;
};
} // namespace

namespace
{
// The listening end of the link socket played by the test, message by message: for
// the nth message a sender's connection brings (from 1), the script gives the
// answers to send back, in order. What a busy engine's socket may do when the sender
// has dropped and remade its connection in between: an answer overtaken by the
// report, or a report that went nowhere.
class ScriptedListener
{
public:
    using Script = std::function<std::vector<std::string>(int message, const std::string& delivery)>;

    explicit ScriptedListener(Script script) : m_script(std::move(script))
    {
        std::string address;
        std::string error;
        EXPECT_TRUE(TQ::Platform::ResolveIpcAddress(TQ::Platform::kLinkAddress, std::string(), address, error))
            << error;
        EXPECT_EQ(nng_pair0_open(&m_socket), 0);
        EXPECT_EQ(nng_socket_set_ms(m_socket, NNG_OPT_RECVTIMEO, 20), 0);
        EXPECT_EQ(nng_socket_set_ms(m_socket, NNG_OPT_SENDTIMEO, 1000), 0);
        EXPECT_EQ(nng_listen(m_socket, address.c_str(), nullptr, 0), 0);
        m_thread = std::thread([this] { Serve(); });
    }

    ~ScriptedListener()
    {
        m_stop = true;
        m_thread.join();
        nng_close(m_socket);
    }

private:
    void Serve()
    {
        while (!m_stop)
        {
            char* body = nullptr;
            size_t size = 0;
            if (nng_recv(m_socket, &body, &size, NNG_FLAG_ALLOC) != 0)
                continue;
            // The delivery mark, the sender's sixteen characters, then the text.
            const std::string message(body, size);
            nng_free(body, size);
            const std::string delivery = message.size() > 17 ? message.substr(1, 16) : std::string();
            for (const std::string& answer : m_script(++m_messages, delivery))
                nng_send(m_socket, const_cast<char*>(answer.data()), answer.size(), 0);
        }
    }

    Script m_script;
    nng_socket m_socket = NNG_SOCKET_INITIALIZER;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_messages{0};
    std::thread m_thread;
};

// The listener's answer that it has the text, as it sends it.
const std::string kTakenAnswer("taken", sizeof("taken"));
} // namespace

TEST(LinkSocketTest, ReadLinkTextKeepsTheFirst255BytesUpToTheFirstZero)
{
    const std::string longText(300, 'x');
    const std::string withZero("ab\0cd", 5);
    const std::string zeroAfterTheCut = std::string(255, 'y') + std::string(1, '\0');
    EXPECT_EQ(TQ::Platform::ReadLinkText(longText.data(), longText.size()), std::string(255, 'x'));
    EXPECT_EQ(TQ::Platform::ReadLinkText(withZero.data(), withZero.size()), "ab");
    EXPECT_EQ(TQ::Platform::ReadLinkText(zeroAfterTheCut.data(), zeroAfterTheCut.size()), std::string(255, 'y'));
    EXPECT_EQ(TQ::Platform::ReadLinkText(nullptr, 0), "");
}

TEST(LinkSocketTest, LinkCommandDeliversToTheRunningListenerInAnOwnerOnlySocket)
{
    ZvTest::ChannelFolder folder;
    PolledListener listener;

    struct stat info{};
    ASSERT_EQ(stat((folder.Folder() / "Zovista_DDE").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, geteuid());

    testing::internal::CaptureStderr();
    EXPECT_EQ(RunLink({"zovista::ab12cd"}), 0);
    EXPECT_EQ(RunLink({"zovista::gallery::https://example.org/a?b=c"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(listener.TextsOnceThereAre(2),
              (std::vector<std::string>{"zovista::ab12cd", "zovista::gallery::https://example.org/a?b=c"}));
}

// The desktop hands over links one after another, each by a process that connects,
// sends and goes: every one reaches the engine, once and in order.
TEST(LinkSocketTest, LinksHandedOverOneAfterAnotherAreEachTakenOnce)
{
    ZvTest::ChannelFolder folder;
    PolledListener listener;
    std::vector<std::string> links;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20; ++i)
    {
        links.push_back("zovista::" + std::to_string(i));
        EXPECT_EQ(RunLink({links.back()}), 0) << i;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(listener.TextsOnceThereAre(links.size()), links);
}

// An engine busy with a long frame answers late; the sender, hearing nothing, sends
// again, and the engine still takes the link once.
TEST(LinkSocketTest, ALinkSentAgainWhileTheEngineWasBusyIsTakenOnce)
{
    ZvTest::ChannelFolder folder;
    TQ::Platform::LinkListener listener;
    std::string error;
    ASSERT_TRUE(listener.Start(std::string(), error)) << error;
    const std::string link = "zovista::gallery::https://example.org/sample?id=7";
    std::future<bool> sent = std::async(std::launch::async, [&link] {
        std::string sendError;
        return TQ::Platform::SendLink(std::string(), link, 10000, sendError);
    });
    // Longer than one attempt's wait, so the sender has tried again.
    std::this_thread::sleep_for(1500ms);
    std::vector<std::string> texts;
    while (sent.wait_for(5ms) != std::future_status::ready)
        for (std::string& text : listener.Poll())
            texts.push_back(std::move(text));
    EXPECT_TRUE(sent.get());
    for (std::string& text : listener.Poll())
        texts.push_back(std::move(text));
    EXPECT_EQ(texts, std::vector<std::string>{link});

    // A second sending of the same text is a new link.
    std::future<bool> again = std::async(std::launch::async, [&link] {
        std::string sendError;
        return TQ::Platform::SendLink(std::string(), link, 10000, sendError);
    });
    texts.clear();
    while (again.wait_for(5ms) != std::future_status::ready)
        for (std::string& text : listener.Poll())
            texts.push_back(std::move(text));
    EXPECT_TRUE(again.get());
    EXPECT_EQ(texts, std::vector<std::string>{link});
}

// A sender that dropped its connection while the engine was busy and sent again
// still hears what came of its link: when the engine's report arrives before the
// answer that it has the text, and when the report went to the dropped connection,
// so that only the text sent again brings it.
TEST(LinkSocketTest, TheSenderOfARoomLinkHearsTheOutcomeThatRacedItsRetry)
{
    struct Case
    {
        const char* name;
        ScriptedListener::Script script;
    };
    const auto report = [](const std::string& delivery) { return "outcome:" + delivery + ":joined:In the room."; };
    const std::vector<Case> cases = {
        {"the report comes in place of the answer",
         [&](int, const std::string& delivery) { return std::vector<std::string>{report(delivery)}; }},
        {"the report is lost and sent again when the text comes again",
         [&](int message, const std::string& delivery) {
             return message == 1 ? std::vector<std::string>{kTakenAnswer}
                                 : std::vector<std::string>{kTakenAnswer, report(delivery)};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::ChannelFolder folder;
        ScriptedListener listener(c.script);
        std::string outcome;
        std::string error;
        // Well within the time the engine has to report, the report is heard.
        EXPECT_TRUE(TQ::Platform::SendLinkAndWait(std::string(), "zovista::ab12cd", 5000, 10000, outcome, error))
            << error;
        EXPECT_EQ(outcome, "joined:In the room.");
    }
}

TEST(LinkSocketTest, LinkCommandFailsWithAMessageWhenNoEngineListens)
{
    ZvTest::ChannelFolder folder;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunLink({"zovista::ab12cd"}), 1);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("zovista link: no Zovista engine is running for this user"), std::string::npos) << printed;

    // Wrong arguments are a usage error, not a failed delivery.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunLink({}), 2);
    EXPECT_EQ(RunLink({"a", "b"}), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Usage: zovista link <link>"), std::string::npos);
}

TEST(LinkSocketTest, PeerOfAnotherUserIsClosedBeforeItsTextIsRead)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "running a listener under another user id needs root";
    // The listener runs under another user id in a child process; this (root) process
    // may connect to its socket, but is turned away as a peer of another user.
    ZvTest::ChannelFolder folder;
    ZvTest::OtherUserProcess listener(folder.Folder(), ZV_TEST_LINK_LISTENER);
    ASSERT_TRUE(listener.Started());
    const boost::filesystem::path socket = folder.Folder() / "Zovista_DDE";
    ASSERT_TRUE(ZvTest::OtherUserProcess::WaitFor(socket));
    {
        // Root may enter the folder and the socket, so only the peer check stands in
        // the way. The text may go out before the listener drops the connection; no
        // answer comes, and the listener reads nothing.
        nng_socket peer = NNG_SOCKET_INITIALIZER;
        ASSERT_EQ(nng_pair0_open(&peer), 0);
        ASSERT_EQ(nng_socket_set_ms(peer, NNG_OPT_RECVTIMEO, 1000), 0);
        ASSERT_EQ(nng_socket_set_ms(peer, NNG_OPT_SENDTIMEO, 1000), 0);
        const std::string text = "zovista::ab12cd";
        if (nng_dial(peer, ("ipc://" + socket.string()).c_str(), nullptr, 0) == 0 &&
            nng_send(peer, const_cast<char*>(text.data()), text.size(), 0) == 0)
        {
            char* answer = nullptr;
            size_t size = 0;
            EXPECT_NE(nng_recv(peer, &answer, &size, NNG_FLAG_ALLOC), 0);
        }
        nng_close(peer);
    }
    // The exit status counts the texts it read; 101: it could not listen.
    EXPECT_EQ(listener.Stop(), 0);
}

TEST(LinkSocketTest, DesktopEntryHandlesTheZovistaSchemeAndValidates)
{
    const std::string entry = ZV_LINK_DESKTOP_ENTRY;
    if (ZvTest::ProgramOutput("command -v desktop-file-validate").empty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup installs it)";
    // It prints nothing for a valid entry, and its problems otherwise.
    EXPECT_EQ(ZvTest::ProgramOutput("desktop-file-validate '" + entry + "' 2>&1; echo \"exit $?\""), "exit 0\n");
    const std::string mime =
        ZvTest::ProgramOutput("grep -E '^(MimeType|Exec)=' '" + entry + "'");
    EXPECT_EQ(mime, "Exec=zovista link %u\nMimeType=x-scheme-handler/zovista;\n");
}
