#include "CloudFixture.h"

#include "platform/cloudsdk/PooledThreadExecutor.h"
#include "platform/cloudsdk/TransferManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace CloudSdk;

namespace
{

// A transfer manager on the loopback store that records what its callbacks hear.
struct Transfers : CloudFixture
{
    Transfers()
    {
        TransferManagerConfiguration config;
        config.s3Client = Client();
        config.transferExecutor = executor;
        config.transferStatusUpdatedCallback = [this](const TransferManager*,
                                                      const std::shared_ptr<const TransferHandle>& handle) {
            std::lock_guard lock(mutex);
            statuses.push_back(handle->GetStatus());
            changed.notify_all();
        };
        config.errorCallback = [this](const TransferManager*, const std::shared_ptr<const TransferHandle>&,
                                      const CloudError& error) {
            std::lock_guard lock(mutex);
            errors.push_back(error.exceptionName);
        };
        config.uploadProgressCallback = [this](const TransferManager*, const std::shared_ptr<const TransferHandle>&) {
            ++progressCalls;
        };
        config.downloadProgressCallback = config.uploadProgressCallback;
        manager = TransferManager::Create(config);
    }
    ~Transfers() { executor->Stop(); }

    TransferStatus WaitForEnd(const std::shared_ptr<TransferHandle>& handle)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] {
            const TransferStatus status = handle->GetStatus();
            return status != TransferStatus::NotStarted && status != TransferStatus::InProgress;
        });
        return handle->GetStatus();
    }

    static bool WaitFor(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 3000 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    }

    ZvTest::TempDir dir;
    std::shared_ptr<PooledThreadExecutor> executor = std::make_shared<PooledThreadExecutor>(2);
    std::shared_ptr<TransferManager> manager;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<TransferStatus> statuses;
    std::vector<std::string> errors;
    std::atomic<int> progressCalls{0};
};
} // namespace

TEST(TransferManagerTest, UploadsGoWholeOrInFiveMebibyteParts)
{
    struct Case
    {
        size_t size;
        bool multipart;
        size_t parts; // part uploads the store receives
    };
    for (const Case& c : {Case{0, false, 0}, Case{5242880, false, 0}, Case{5242881, true, 2},
                          Case{12u << 20, true, 3}})
    {
        Transfers transfers;
        const std::string data = CloudPattern(c.size);
        WriteCloudFile(transfers.dir / "up.bin", data);
        const auto handle = transfers.manager->UploadFile((transfers.dir / "up.bin").string(), CloudFixture::kBucket,
                                                          "u/up.bin", "application/octet-stream", {});
        ASSERT_EQ(transfers.WaitForEnd(handle), TransferStatus::Completed) << c.size;
        EXPECT_EQ(handle->IsMultipart(), c.multipart);
        EXPECT_TRUE(transfers.store.GetObject(CloudFixture::kBucket, "u/up.bin") == data);
        EXPECT_EQ(handle->GetBytesTransferred(), c.size);
        EXPECT_EQ(handle->GetBytesTotalSize(), c.size);
        size_t partRequests = 0;
        for (const auto& seen : transfers.store.Requests())
        {
            if (seen.exchange.target.find("partNumber=") != std::string::npos)
            {
                ++partRequests;
                EXPECT_LE(seen.exchange.body.size(), 5242880u);
            }
        }
        EXPECT_EQ(partRequests, c.parts);
        EXPECT_EQ(transfers.store.OpenUploads(), 0u);
        EXPECT_TRUE(transfers.AllSigned());
        EXPECT_EQ(transfers.statuses.front(), TransferStatus::InProgress);
    }
}

TEST(TransferManagerTest, DownloadWritesTheObjectAndAFailureLeavesTheFileAlone)
{
    Transfers transfers;
    const std::string data = CloudPattern(3 << 20);
    transfers.store.PutObject(CloudFixture::kBucket, "u/sub/down.bin", data);
    const boost::filesystem::path target = transfers.dir / "down.bin";
    const auto handle = transfers.manager->DownloadFile(CloudFixture::kBucket, "u/sub/down.bin", target.string());
    ASSERT_EQ(transfers.WaitForEnd(handle), TransferStatus::Completed);
    EXPECT_TRUE(ReadCloudFile(target) == data);
    EXPECT_EQ(handle->GetBytesTransferred(), data.size());
    EXPECT_GT(transfers.progressCalls.load(), 0);

    // A missing object fails without touching what the target holds.
    WriteCloudFile(target, "kept");
    const auto missing = transfers.manager->DownloadFile(CloudFixture::kBucket, "u/none", target.string());
    ASSERT_EQ(transfers.WaitForEnd(missing), TransferStatus::Failed);
    EXPECT_EQ(missing->GetLastError().exceptionName, "NoSuchKey");
    EXPECT_EQ(ReadCloudFile(target), "kept");
    EXPECT_EQ(transfers.errors, std::vector<std::string>{"NoSuchKey"});

    // A retry is a new transfer of the same object to the same file.
    const auto retried = transfers.manager->RetryDownload(handle);
    ASSERT_NE(retried, handle);
    EXPECT_EQ(transfers.WaitForEnd(retried), TransferStatus::Completed);
}

TEST(TransferManagerTest, FailedUploadsReportAndLeaveNoParts)
{
    Transfers transfers;
    WriteCloudFile(transfers.dir / "big.bin", CloudPattern(11 << 20));
    // The second part fails.
    int parts = 0;
    std::mutex partsMutex;
    transfers.store.SetIntercept([&](const ZvTest::HttpExchange& exchange) -> std::optional<ZvTest::HttpReply> {
        std::lock_guard lock(partsMutex);
        if (exchange.target.find("partNumber=") != std::string::npos && ++parts == 2)
            return ZvTest::LoopbackObjectStore::ErrorReply(500, "InternalError", "part lost");
        return std::nullopt;
    });
    const auto handle = transfers.manager->UploadFile((transfers.dir / "big.bin").string(), CloudFixture::kBucket,
                                                      "u/big.bin", "application/octet-stream", {});
    ASSERT_EQ(transfers.WaitForEnd(handle), TransferStatus::Failed);
    EXPECT_EQ(handle->GetLastError().exceptionName, "InternalError");
    EXPECT_EQ(transfers.store.OpenUploads(), 0u);
    EXPECT_FALSE(transfers.store.GetObject(CloudFixture::kBucket, "u/big.bin").has_value());

    const auto retried = transfers.manager->RetryUpload((transfers.dir / "big.bin").string(), handle);
    EXPECT_EQ(transfers.WaitForEnd(retried), TransferStatus::Completed);
    EXPECT_TRUE(transfers.store.GetObject(CloudFixture::kBucket, "u/big.bin") == CloudPattern(11 << 20));

    const auto missing = transfers.manager->UploadFile((transfers.dir / "absent").string(), CloudFixture::kBucket,
                                                       "u/absent", "application/octet-stream", {});
    EXPECT_EQ(transfers.WaitForEnd(missing), TransferStatus::Failed);
    EXPECT_EQ(missing->GetLastError().exceptionName, kLocalFileError);
}

TEST(TransferManagerTest, AbortAndCancelStopRunningTransfers)
{
    Transfers transfers;
    WriteCloudFile(transfers.dir / "big.bin", CloudPattern(12 << 20));
    transfers.store.HoldTransfers(true);
    const auto upload = transfers.manager->UploadFile((transfers.dir / "big.bin").string(), CloudFixture::kBucket,
                                                      "u/big.bin", "application/octet-stream", {});
    ASSERT_TRUE(Transfers::WaitFor([&] { return transfers.store.Waiting() > 0; }));
    transfers.manager->AbortMultipartUpload(upload);
    EXPECT_EQ(transfers.WaitForEnd(upload), TransferStatus::Aborted);
    transfers.store.Release();
    ASSERT_TRUE(Transfers::WaitFor([&] { return transfers.store.OpenUploads() == 0; }));
    EXPECT_EQ(transfers.store.HeldParts(), 0u);
    EXPECT_FALSE(transfers.store.GetObject(CloudFixture::kBucket, "u/big.bin").has_value());

    transfers.store.PutObject(CloudFixture::kBucket, "u/down.bin", CloudPattern(1000));
    transfers.store.HoldTransfers(true);
    const boost::filesystem::path target = transfers.dir / "down.bin";
    const auto download = transfers.manager->DownloadFile(CloudFixture::kBucket, "u/down.bin", target.string());
    ASSERT_TRUE(Transfers::WaitFor([&] { return download->GetStatus() == TransferStatus::InProgress; }));
    download->Cancel();
    EXPECT_EQ(transfers.WaitForEnd(download), TransferStatus::Cancelled);
    EXPECT_FALSE(boost::filesystem::exists(target));
}

TEST(TransferManagerTest, ADownloadThatDoesNotFinishLeavesTheOldFileByteForByte)
{
    Transfers transfers;
    const std::string newer = CloudPattern(3 << 20);
    const std::string older = CloudPattern(5000).substr(7) + "the user's copy";
    transfers.store.PutObject(CloudFixture::kBucket, "u/down.bin", newer);
    const boost::filesystem::path target = transfers.dir / "down.bin";

    // Each way a transfer can end early, first and on its retry.
    struct Case
    {
        const char* what;
        std::function<std::optional<ZvTest::HttpReply>(const ZvTest::HttpExchange&)> answer;
    };
    const Case cases[] = {
        {"cut halfway",
         [&newer](const ZvTest::HttpExchange&) {
             ZvTest::HttpReply reply;
             reply.body = newer;
             reply.contentType = "application/octet-stream";
             reply.cutAfter = newer.size() / 2;
             return std::optional<ZvTest::HttpReply>(reply);
         }},
        {"cut after one byte",
         [&newer](const ZvTest::HttpExchange&) {
             ZvTest::HttpReply reply;
             reply.body = newer;
             reply.cutAfter = 1;
             return std::optional<ZvTest::HttpReply>(reply);
         }},
        {"refused",
         [](const ZvTest::HttpExchange&) {
             return std::optional<ZvTest::HttpReply>(
                 ZvTest::LoopbackObjectStore::ErrorReply(500, "InternalError", "try later"));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteCloudFile(target, older);
        transfers.store.SetIntercept([&c](const ZvTest::HttpExchange& exchange) -> std::optional<ZvTest::HttpReply> {
            if (exchange.method != "GET")
                return std::nullopt;
            return c.answer(exchange);
        });
        auto handle = transfers.manager->DownloadFile(CloudFixture::kBucket, "u/down.bin", target.string());
        ASSERT_EQ(transfers.WaitForEnd(handle), TransferStatus::Failed);
        handle = transfers.manager->RetryDownload(handle);
        ASSERT_EQ(transfers.WaitForEnd(handle), TransferStatus::Failed);
        EXPECT_TRUE(ReadCloudFile(target) == older);
        // Nothing of the unfinished transfers stays beside it.
        std::vector<std::string> names;
        for (const auto& entry : boost::filesystem::directory_iterator(transfers.dir.Path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"down.bin"});
    }

    // A download that arrives whole replaces the file.
    transfers.store.SetIntercept({});
    const auto whole = transfers.manager->DownloadFile(CloudFixture::kBucket, "u/down.bin", target.string());
    ASSERT_EQ(transfers.WaitForEnd(whole), TransferStatus::Completed);
    EXPECT_TRUE(ReadCloudFile(target) == newer);
}
