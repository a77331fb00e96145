#include "S3HandlerFixture.h"

#include "support/LogCapture.h"

#include <boost/filesystem/operations.hpp>

namespace
{
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 4099) & 0xff);
    return data;
}
} // namespace

TEST_F(S3HandlerTest, UploadsRunOneAtATimeFromTheFront)
{
    S3Handler& handler = SignIn();
    RecordingCallback started1, completed1, started2, completed2;
    handler.AddUploadTask(LocalFile("one", "first"), "u-7/one", &started1, &completed1);
    handler.AddUploadTask(LocalFile("two", "second"), "u-7/two", &started2, &completed2);
    EXPECT_FALSE(handler.GetIsInProgress());
    EXPECT_EQ(handler.GetProgress(), 0.0f);

    handler.Update();
    EXPECT_EQ(started1.performed.load(), 1);
    EXPECT_TRUE(handler.GetIsInProgress());
    // The first has to end before any frame starts the second.
    for (int i = 0; i < 3; ++i)
        handler.Update();
    ASSERT_TRUE(PumpUntil([&] { return completed1.performed.load() == 1; }));
    EXPECT_TRUE(m_store.GetObject(kBucket, "u-7/one") == std::string("first"));
    ASSERT_TRUE(PumpUntil([&] { return completed2.performed.load() == 1; }));
    EXPECT_EQ(started2.performed.load(), 1);
    EXPECT_TRUE(m_store.GetObject(kBucket, "u-7/two") == std::string("second"));
    EXPECT_FALSE(handler.GetIsInProgress());
    EXPECT_EQ(handler.GetProgress(), 0.0f);
    EXPECT_EQ(completed1.cancelled.load() + completed2.cancelled.load(), 0);

    // Two PUTs, and the second was sent only after the first had ended.
    const auto requests = m_store.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].exchange.target.find("/one"), std::string::npos);
    EXPECT_NE(requests[1].exchange.target.find("/two"), std::string::npos);
}

TEST_F(S3HandlerTest, AMultipartUploadAndADownloadCarryTheWholeFile)
{
    S3Handler& handler = SignIn();
    const std::string data = Pattern(12u << 20);
    RecordingCallback uploaded, downloaded;
    handler.AddUploadTask(LocalFile("big.bin", data), "u-7/big.bin", nullptr, &uploaded);
    handler.AddDownloadTask("big.bin", m_dir / "back.bin", nullptr, &downloaded);
    ASSERT_TRUE(PumpUntil([&] { return downloaded.performed.load() == 1; }));
    EXPECT_EQ(uploaded.performed.load(), 1);
    EXPECT_EQ(RequestsTo("PUT", "partNumber="), 3u);
    EXPECT_TRUE(m_store.GetObject(kBucket, "u-7/big.bin") == data);
    std::ifstream in((m_dir / "back.bin").string(), std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(back == data);
    EXPECT_EQ(handler.GetProgress(), 0.0f);
}

TEST_F(S3HandlerTest, FailedTransfersAreRetriedUpToTheLimit)
{
    S3Handler& handler = SignIn();
    RecordingCallback started, completed;
    // Two failures, then success: two retries, in progress throughout.
    m_store.FailNext(2, "InternalError", 500, "PUT");
    handler.AddUploadTask(LocalFile("f", "data"), "u-7/f", &started, &completed);
    handler.Update();
    // The task leaves the queue just before its callback runs on the transfer's
    // thread, so "not in progress" is right only once the last PUT has stored it.
    bool alwaysInProgress = true;
    ASSERT_TRUE(PumpUntil([&] {
        const bool inProgress = handler.GetIsInProgress();
        const bool stored = m_store.GetObject(kBucket, "u-7/f").has_value();
        alwaysInProgress = alwaysInProgress && (inProgress || stored);
        return completed.performed.load() == 1;
    }));
    EXPECT_TRUE(alwaysInProgress);
    EXPECT_EQ(started.performed.load(), 1);
    EXPECT_EQ(RequestsTo("PUT", "/u-7/f"), 3u);

    // Failing every time: the first try and three retries, then the task is given up.
    ZvTest::LogCapture log;
    m_store.FailNext(100, "InternalError", 500, "PUT");
    RecordingCallback gaveUp;
    handler.AddUploadTask(LocalFile("g", "data"), "u-7/g", nullptr, &gaveUp);
    ASSERT_TRUE(PumpUntil([&] { return gaveUp.cancelled.load() == 1; }));
    EXPECT_EQ(RequestsTo("PUT", "/u-7/g"), 4u);
    EXPECT_FALSE(handler.GetIsInProgress());
    EXPECT_TRUE(log.Contains("Gave up the transfer"));
    m_store.FailNext(0, "");
}

TEST_F(S3HandlerTest, CancelStopsRunningTransfersAndRemovesQueuedOnes)
{
    S3Handler& handler = SignIn();
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(handler.CancelTransfer("a", "b"));
        EXPECT_TRUE(log.Contains("Can't cancel transfer now; no transfer is in progress."));
    }

    // A running multipart upload is aborted: the store keeps no parts.
    m_store.PutObject(kBucket, "u-7/x", "x");
    m_store.HoldTransfers(true);
    const boost::filesystem::path big = LocalFile("big.bin", Pattern(11u << 20));
    RecordingCallback upload;
    handler.AddUploadTask(big, "u-7/big.bin", nullptr, &upload);
    // Two queued tasks with the same paths, and one that differs.
    RecordingCallback sameStarted1, same1, sameStarted2, same2, other;
    handler.AddDownloadTask("x", m_dir / "x", &sameStarted1, &same1);
    handler.AddDownloadTask("x", m_dir / "x", &sameStarted2, &same2);
    handler.AddDownloadTask("x", m_dir / "y", nullptr, &other);
    handler.Update();
    ASSERT_TRUE(PumpUntil([&] { return m_store.Waiting() > 0; }));

    EXPECT_TRUE(handler.CancelTransfer("x", m_dir / "x"));
    EXPECT_EQ(same1.cancelled.load() + same2.cancelled.load(), 2);
    EXPECT_EQ(sameStarted1.cancelled.load() + sameStarted2.cancelled.load(), 2);
    EXPECT_TRUE(handler.CancelTransfer("nothing", "matches"));
    EXPECT_EQ(other.cancelled.load(), 0);

    EXPECT_TRUE(handler.CancelTransfer(big, "u-7/big.bin"));
    // Released at once: the queued download may start as soon as the upload has
    // ended, and a read that arrives while transfers are held never completes.
    m_store.Release();
    ASSERT_TRUE(PumpUntil([&] { return upload.cancelled.load() == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return m_store.OpenUploads() == 0; }));
    EXPECT_EQ(m_store.HeldParts(), 0u);
    EXPECT_FALSE(m_store.GetObject(kBucket, "u-7/big.bin").has_value());

    // A running download is cancelled.
    m_store.PutObject(kBucket, "u-7/y", "data");
    ASSERT_TRUE(PumpUntil([&] { return other.performed.load() == 1; }));
    m_store.HoldTransfers(true);
    RecordingCallback download;
    handler.AddDownloadTask("y", m_dir / "held", nullptr, &download);
    ASSERT_TRUE(PumpUntil([&] { return handler.GetIsInProgress(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(handler.CancelTransfer("y", m_dir / "held"));
    ASSERT_TRUE(PumpUntil([&] { return download.cancelled.load() == 1; }));
    EXPECT_FALSE(handler.GetIsInProgress());
    m_store.Release();
}

// A host callback may call back into the handler: notifications run after the lock.
TEST_F(S3HandlerTest, ACallbackMayCallTheHandler)
{
    S3Handler& handler = SignIn();
    RecordingCallback completed;
    std::atomic<int> inProgressSeen{-1};
    completed.onPerform = [&] {
        handler.CancelTransfer("none", "none");
        inProgressSeen = handler.GetIsInProgress() ? 1 : 0;
        handler.AddUploadTask(LocalFile("again", "x"), "u-7/again");
    };
    handler.AddUploadTask(LocalFile("f", "x"), "u-7/f", nullptr, &completed);
    ASSERT_TRUE(PumpUntil([&] { return m_store.GetObject(kBucket, "u-7/again").has_value(); }));
    EXPECT_EQ(inProgressSeen.load(), 0);
}

TEST_F(S3HandlerTest, EverySettingChangeQueuesABackupUntilSignOut)
{
    ConfigManager::SaveConfig();
    S3Handler& handler = SignIn();
    m_store.HoldTransfers(true);
    for (int i = 0; i < 10; ++i)
    {
        ConfigManager::SetIntVariable("backupTestValue", i);
        ConfigManager::SaveConfig();
        ASSERT_TRUE(ConfigManager::m_variableChangedCallback);
        ConfigManager::m_variableChangedCallback();
    }
    m_store.Release();
    ASSERT_TRUE(PumpUntil([&] { return RequestsTo("PUT", "/u-7/config.xml") == 10u && !handler.GetIsInProgress(); }));
    const std::string saved = *m_store.GetObject(kBucket, "u-7/config.xml");
    EXPECT_NE(saved.find("backupTestValue"), std::string::npos);

    // Signed out: the backup is gone, queued tasks are cancelled and nothing is sent.
    m_store.HoldTransfers(true);
    RecordingCallback first, queued;
    handler.AddUploadTask(LocalFile("a", "a"), "u-7/a", nullptr, &first);
    handler.AddUploadTask(LocalFile("b", "b"), "u-7/b", nullptr, &queued);
    handler.Update();
    ASSERT_TRUE(PumpUntil([&] { return m_store.Waiting() > 0 || RequestsTo("PUT", "/u-7/a") > 0; }));
    handler.ClearCredentials();
    EXPECT_FALSE(ConfigManager::m_variableChangedCallback);
    EXPECT_EQ(queued.cancelled.load(), 1);
    m_store.Release();
    // The running one may finish.
    ASSERT_TRUE(PumpUntil([&] { return first.performed.load() + first.cancelled.load() == 1; }));
    const size_t sent = m_store.Requests().size();
    for (int i = 0; i < 5; ++i)
        handler.Update();
    EXPECT_EQ(m_store.Requests().size(), sent);
    EXPECT_FALSE(m_store.GetObject(kBucket, "u-7/b").has_value());
}
