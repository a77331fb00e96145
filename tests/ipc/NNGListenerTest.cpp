#include "ChannelTestSupport.h"

#include "configsettings/ConfigManager.h"
#include "ipc/NNGDialer.h"

#include "support/LogCapture.h"
#include "support/OtherUserProcess.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using ZvTest::kEndMarker;
using ZvTest::RawPeer;
using ZvTest::ScriptedCommand;

class NNGListenerTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptedCommand::Forget(); }

    ZvTest::ChannelFolder m_folder;
};

std::string Line(const std::string& text)
{
    return text + std::string(1, '\0');
}

// Runs a host's requests on a thread of their own. Requests that have not ended within
// the limit fail the test; taking the listener away then ends them, as a dialer gives
// up once the application has gone.
bool EndsWithin(std::chrono::seconds limit, std::unique_ptr<NNGListener>& listener, std::function<void()> requests)
{
    std::future<void> done = std::async(std::launch::async, std::move(requests));
    const bool ended = done.wait_for(limit) == std::future_status::ready;
    if (!ended)
        listener.reset();
    done.get();
    return ended;
}

// A dialer connected to the listener, as a host makes one.
std::unique_ptr<NNGDialer> ConnectedDialer()
{
    auto dialer = std::make_unique<NNGDialer>();
    const auto start = std::chrono::steady_clock::now();
    while (!dialer->Connect())
    {
        if (std::chrono::steady_clock::now() - start > 30s)
            return nullptr;
        std::this_thread::sleep_for(10ms);
    }
    return dialer;
}
} // namespace

TEST_F(NNGListenerTest, LinesFromSeveralThreadsArriveInPushOrderBeforeTheEndMarker)
{
    std::mutex orderMutex;
    std::vector<std::string> pushed;
    std::thread finisher;
    NNGListener listener(nullptr, ZvTest::ScriptedCommands([&](uint32_t) {
        return [&](ScriptedCommand& command) {
            // The command goes on after Execute has returned, as background work does.
            finisher = std::thread([&command, &orderMutex, &pushed]() {
                std::vector<std::thread> workers;
                for (int worker = 0; worker < 3; ++worker)
                {
                    workers.emplace_back([&, worker]() {
                        for (int i = 0; i < 10; ++i)
                        {
                            std::lock_guard<std::mutex> lock(orderMutex);
                            pushed.push_back("worker " + std::to_string(worker) + " line " + std::to_string(i));
                            command.PushMessage(pushed.back());
                        }
                    });
                }
                for (std::thread& worker : workers)
                    worker.join();
                command.SetFinished();
            });
        };
    }));
    ASSERT_TRUE(listener.IsListening());

    RawPeer peer;
    const std::vector<std::string> reply = peer.Exchange(RawPeer::Request(7, Line("go")));
    finisher.join();
    ASSERT_EQ(reply.size(), 31u);
    for (size_t i = 0; i < pushed.size(); ++i)
        EXPECT_EQ(reply[i], Line(pushed[i])) << i;
    EXPECT_EQ(reply.back(), kEndMarker);
}

TEST_F(NNGListenerTest, PayloadReachesTheCommandAsSentAndEveryRequestIsAnswered)
{
    NNGListener listener(nullptr, ZvTest::ScriptedCommands());
    RawPeer peer;
    struct Case
    {
        std::string request;
        bool reachesCommand;
        bool nullPayload;
        std::string payload; // as the command is given it, terminator included
    };
    const std::vector<Case> cases = {
        {RawPeer::Request(2, std::string("ab\0", 3)), true, false, std::string("ab\0", 3)},
        {RawPeer::Request(2, "ab"), true, false, "ab"}, // the command drops "b" as the terminator
        {RawPeer::Request(4, ""), true, true, ""},
        {std::string("\x04\x00", 2), false, false, ""},                                  // shorter than an id
        {RawPeer::Request(1000, Line("x")), false, false, ""},                           // no command has this id
        {RawPeer::Request(3, std::string(NNGListener::kMaxRequestSize, 'x')), false, false, ""}, // too large
        {RawPeer::Request(3, Line("after")), true, false, Line("after")},                // still serving
    };
    for (const Case& test : cases)
    {
        ScriptedCommand::Forget();
        EXPECT_EQ(peer.Exchange(test.request), std::vector<std::string>{kEndMarker}) << test.request.size();
        const std::vector<ScriptedCommand::Call> calls = ScriptedCommand::Calls();
        ASSERT_EQ(calls.size(), test.reachesCommand ? 1u : 0u) << test.request.size();
        if (test.reachesCommand)
        {
            EXPECT_EQ(calls[0].null, test.nullPayload);
            EXPECT_EQ(calls[0].bytes, test.payload);
            EXPECT_EQ(calls[0].size, test.payload.size());
        }
    }
}

TEST_F(NNGListenerTest, DialerPrintsTheLinesAndNothingForAnEmptyReply)
{
    NNGListener listener(nullptr, ZvTest::ScriptedCommands([](uint32_t id) -> ScriptedCommand::Action {
        if (id != 1)
            return {};
        return [](ScriptedCommand& command) {
            command.PushMessage("Opening project");
            command.PushMessage("Done");
            command.SetFinished();
        };
    }));
    NNGDialer dialer;
    ASSERT_TRUE(dialer.Connect());

    testing::internal::CaptureStdout();
    const int lines = dialer.SendMessage(1, Line("brain"));
    const int empty = dialer.SendMessage(4, "");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(printed, "Opening project\nDone\n");
    ASSERT_EQ(ScriptedCommand::Calls().size(), 2u);
    EXPECT_EQ(ScriptedCommand::Calls()[0].bytes, Line("brain"));
    EXPECT_TRUE(ScriptedCommand::Calls()[1].null);
}

TEST_F(NNGListenerTest, DialerWithoutAListenerSaysSoAndSendsNothing)
{
    NNGDialer dialer;
    testing::internal::CaptureStdout();
    const int sent = dialer.SendMessage(1, Line("x"));
    const bool connected = dialer.Connect();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sent, -1);
    EXPECT_FALSE(connected);
    EXPECT_EQ(printed, "ERROR: Cannot send message from invalid dialer.\n"
                       "Attempting to connect to Zovista, please wait...\n");
}

TEST_F(NNGListenerTest, SocketIsTheUsersAloneAndGoesWithTheListener)
{
    const boost::filesystem::path socket = m_folder.Folder() / "Zovista";
    {
        NNGListener listener(nullptr, ZvTest::ScriptedCommands());
        ASSERT_TRUE(listener.IsListening());
        struct stat info{};
        ASSERT_EQ(lstat(socket.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_EQ(lstat(m_folder.Folder().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(boost::filesystem::exists(socket));
    // A second listener takes the address over.
    NNGListener again(nullptr, ZvTest::ScriptedCommands());
    EXPECT_TRUE(again.IsListening());
}

TEST_F(NNGListenerTest, SecondListenerOnTheSameAddressLogsAndRunsWithoutTheChannel)
{
    NNGListener first(nullptr, ZvTest::ScriptedCommands());
    ZvTest::LogCapture log;
    NNGListener second(nullptr, ZvTest::ScriptedCommands());
    EXPECT_FALSE(second.IsListening());
    // One warning line, without a source location.
    EXPECT_TRUE(log.Contains("W: Failed to begin listening on NNG socket ")) << log.Text();
    // What holds the channel, and what to set: the user reads it on standard error.
    EXPECT_TRUE(log.Contains("Another Zovista engine of this user holds the local channel")) << log.Text();
    EXPECT_TRUE(log.Contains("ZV_IPC_FOLDER")) << log.Text();
    EXPECT_FALSE(log.Contains("File:")) << log.Text();
    EXPECT_FALSE(log.Contains("E: ")) << log.Text();
}

TEST_F(NNGListenerTest, ListenerIsDestroyedPromptlyWhenIdleAndWhileRelayingACommandThatNeverEnds)
{
    {
        auto listener = std::make_unique<NNGListener>(nullptr, ZvTest::ScriptedCommands());
        const auto start = std::chrono::steady_clock::now();
        listener.reset();
        // One receive time-out (100 ms) and the join; the limit only guards against a hang.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }

    std::atomic<bool> executed{false};
    auto listener = std::make_unique<NNGListener>(nullptr, ZvTest::ScriptedCommands([&](uint32_t) {
        return [&](ScriptedCommand& command) {
            command.PushMessage("working");
            executed = true; // and never finished
        };
    }));
    NNGDialer dialer;
    ASSERT_TRUE(dialer.Connect());
    int result = 0;
    testing::internal::CaptureStdout();
    std::thread script([&]() { result = dialer.SendMessage(9, Line("forever")); });
    const auto waitStart = std::chrono::steady_clock::now();
    while (!executed && std::chrono::steady_clock::now() - waitStart < 30s)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(executed);
    const auto start = std::chrono::steady_clock::now();
    listener.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    script.join();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -1);
    EXPECT_NE(printed.find("working\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("ERROR: Zovista closed the connection before the reply ended.\n"), std::string::npos)
        << printed;
}

TEST_F(NNGListenerTest, DialerGivesUpAfterTheSettingsSecondsWithoutAReply)
{
    ConfigManager::SetIntVariable(ChannelSettings::kReplyTimeoutSetting, 1);
    NNGListener listener(nullptr, ZvTest::ScriptedCommands([](uint32_t) {
        return [](ScriptedCommand&) {}; // never finishes
    }));
    NNGDialer dialer;
    ASSERT_TRUE(dialer.Connect());
    testing::internal::CaptureStdout();
    const int result = dialer.SendMessage(9, Line("slow"));
    const std::string printed = testing::internal::GetCapturedStdout();
    ConfigManager::SetIntVariable(ChannelSettings::kReplyTimeoutSetting, 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(printed, "ERROR: No reply from Zovista for 1 seconds.\n");
}

TEST_F(NNGListenerTest, PeerOfAnotherUserIsClosedBeforeItsRequestIsRead)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "running a peer under another user id needs root";
    // The listener runs under another user id in a child process; this (root) process
    // may connect to its socket, but must be turned away as a peer of another user.
    ZvTest::OtherUserProcess listener(m_folder.Folder(), ZV_TEST_IPC_LISTENER);
    ASSERT_TRUE(listener.Started());
    const boost::filesystem::path socket = m_folder.Folder() / "Zovista";
    ASSERT_TRUE(ZvTest::OtherUserProcess::WaitFor(socket));
    {
        // The request may go out before the listener drops the connection; no reply comes.
        RawPeer peer("ipc://" + socket.string());
        EXPECT_TRUE(peer.Exchange(RawPeer::Request(1, Line("shut down")), 2s).empty());
    }
    // The exit status counts the requests that reached the command factory.
    EXPECT_EQ(listener.Stop(), 0);
}


TEST_F(NNGListenerTest, HostsThatConnectForEachRequestOneAfterAnotherAreEachAnswered)
{
    // A host that opens a new connection for every request comes back while the
    // application may still be letting the previous connection go.
    struct Sequence
    {
        const char* name;
        int requests;
        bool answerFromAnotherThread; // a line and the end after Execute has returned
        bool pauseBetween;            // a host polling every few milliseconds
    };
    const std::vector<Sequence> sequences = {
        {"answered at once", 40, false, false},
        {"answered later", 20, true, false},
        {"polling", 20, false, true},
    };
    for (const Sequence& sequence : sequences)
    {
        SCOPED_TRACE(sequence.name);
        ScriptedCommand::Forget();
        std::mutex answersMutex;
        std::vector<std::thread> answers;
        auto listener = std::make_unique<NNGListener>(nullptr, ZvTest::ScriptedCommands([&](uint32_t) {
            return [&](ScriptedCommand& command) {
                if (!sequence.answerFromAnotherThread)
                {
                    command.PushMessage("answer");
                    command.SetFinished();
                    return;
                }
                std::lock_guard<std::mutex> lock(answersMutex);
                answers.emplace_back([self = command.shared_from_this()]() {
                    std::this_thread::sleep_for(15ms);
                    self->PushMessage("answer");
                    self->SetFinished();
                });
            };
        }));
        ASSERT_TRUE(listener->IsListening());

        std::vector<int> results;
        testing::internal::CaptureStdout();
        const bool ended = EndsWithin(120s, listener, [&]() {
            for (int i = 0; i < sequence.requests; ++i)
            {
                std::unique_ptr<NNGDialer> dialer = ConnectedDialer();
                if (!dialer)
                    break;
                results.push_back(dialer->SendMessage(1, Line(std::to_string(i))));
                if (results.back() != 0)
                    break;
                if (sequence.pauseBetween)
                    std::this_thread::sleep_for(5ms);
            }
        });
        const std::string printed = testing::internal::GetCapturedStdout();
        listener.reset();
        for (std::thread& answer : answers)
            answer.join();

        EXPECT_TRUE(ended) << "a request went unanswered after " << results.size() << " requests";
        EXPECT_EQ(results, std::vector<int>(sequence.requests, 0)) << printed;
        const std::vector<ScriptedCommand::Call> calls = ScriptedCommand::Calls();
        ASSERT_EQ(calls.size(), results.size());
        for (size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(calls[i].bytes, Line(std::to_string(i)));
    }
}

TEST_F(NNGListenerTest, ARequestTurnedAwayWhileAnotherHostHoldsTheChannelFailsWithAMessage)
{
    auto listener = std::make_unique<NNGListener>(nullptr, ZvTest::ScriptedCommands());
    std::unique_ptr<NNGDialer> holder = ConnectedDialer();
    ASSERT_TRUE(holder);
    ASSERT_EQ(holder->SendMessage(1, Line("first")), 0);

    int result = 0;
    testing::internal::CaptureStdout();
    const bool ended = EndsWithin(60s, listener, [&]() {
        std::unique_ptr<NNGDialer> other = ConnectedDialer();
        result = other ? other->SendMessage(1, Line("second")) : 0;
    });
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended) << "the turned-away request waited for a reply";
    EXPECT_EQ(result, -1);
    EXPECT_EQ(printed, "ERROR: Zovista closed the connection before answering; the request may not have reached it.\n");

    // The holder goes on, and the next host is served once it has gone.
    EXPECT_EQ(holder->SendMessage(1, Line("third")), 0);
    holder.reset();
    std::unique_ptr<NNGDialer> next = ConnectedDialer();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->SendMessage(1, Line("fourth")), 0);
    const std::vector<ScriptedCommand::Call> calls = ScriptedCommand::Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].bytes, Line("first"));
    EXPECT_EQ(calls[1].bytes, Line("third"));
    EXPECT_EQ(calls[2].bytes, Line("fourth"));
}

TEST_F(NNGListenerTest, TheRestOfAReplyWhoseHostHasGoneReachesNoOtherHost)
{
    // Id 9 runs on, pushing a line now and then, until the test ends; the others
    // answer at once.
    std::atomic<bool> over{false};
    std::thread pusher;
    auto listener = std::make_unique<NNGListener>(
        nullptr, ZvTest::ScriptedCommands([&](uint32_t id) -> ScriptedCommand::Action {
            if (id != 9)
                return [](ScriptedCommand& command) {
                    command.PushMessage("answer");
                    command.SetFinished();
                };
            return [&](ScriptedCommand& command) {
                pusher = std::thread([&over, self = command.shared_from_this()]() {
                    while (!over)
                    {
                        self->PushMessage("earlier work");
                        std::this_thread::sleep_for(20ms);
                    }
                });
            };
        }));
    {
        // A host that reads the first lines of a long reply and goes away.
        RawPeer first;
        EXPECT_FALSE(first.Exchange(RawPeer::Request(9, Line("long")), 1s).empty());
    }

    int result = -1;
    testing::internal::CaptureStdout();
    const bool ended = EndsWithin(60s, listener, [&]() {
        std::unique_ptr<NNGDialer> next = ConnectedDialer();
        result = next ? next->SendMessage(1, Line("short")) : -1;
    });
    const std::string printed = testing::internal::GetCapturedStdout();
    over = true;
    if (pusher.joinable())
        pusher.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(printed, "answer\n");
}
