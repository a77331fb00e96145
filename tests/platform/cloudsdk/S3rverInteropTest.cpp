// The cloud layer against an object store written by others: s3rver parses the
// requests, pages the listing with its own continuation tokens, assembles the parts
// and serves the objects.
#include "CloudFixture.h"

#include "platform/cloudsdk/PooledThreadExecutor.h"
#include "platform/cloudsdk/S3Client.h"
#include "platform/cloudsdk/TransferManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

extern char** environ;

using namespace CloudSdk;

namespace
{
constexpr const char* kNode = "/usr/bin/node";
constexpr const char* kBucket = "interop";
// s3rver's own key pair.
constexpr const char* kAccessKey = "S3RVER";
constexpr const char* kSecretKey = "S3RVER";

bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// A loopback port below the range that outgoing connections and the other loopback
// servers (ephemeral ports) take theirs from, free when asked.
int FreeLowPort(unsigned seed)
{
    for (unsigned attempt = 0; attempt < 200; ++attempt)
    {
        const int port = 20000 + static_cast<int>((seed + attempt * 7919u) % 12000u);
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (free)
            return port;
    }
    return 0;
}

// s3rver on a loopback port with its data in a temporary folder, stopped with the object.
class S3rver
{
public:
    explicit S3rver(const ZvTest::TempDir& folder)
    {
        const std::string data = (folder / "s3rver").string();
        boost::filesystem::create_directories(data);
        // Another program may take the port between the check and s3rver's start:
        // then s3rver ends at once and the next port is tried.
        for (unsigned attempt = 0; attempt < 5 && !Running(); ++attempt)
        {
            Stop();
            m_port = FreeLowPort(static_cast<unsigned>(getpid()) * 31u + attempt * 101u +
                                 static_cast<unsigned>(time(nullptr)));
            Start(data);
        }
    }
    ~S3rver() { Stop(); }
    S3rver(const S3rver&) = delete;
    S3rver& operator=(const S3rver&) = delete;

    bool Running() const { return m_pid != 0 && Accepts(m_port); }
    ClientConfiguration Config() const
    {
        ClientConfiguration config;
        config.endpoint = "http://127.0.0.1:" + std::to_string(m_port);
        return config;
    }

private:
    void Start(const std::string& data)
    {
        const std::string port = std::to_string(m_port);
        // Its continuation tokens are DES-encrypted, which OpenSSL 3 keeps in its legacy provider.
        const char* argv[] = {kNode,       "--openssl-legacy-provider", ZV_S3RVER_SCRIPT, "-d", data.c_str(),
                              "-a",        "127.0.0.1", "-p", port.c_str(), "-s", "--no-vhost-buckets",
                              "--configure-bucket", kBucket, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (m_port == 0 || posix_spawn(&m_pid, kNode, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_pid != 0 && !Accepts(m_port) && std::chrono::steady_clock::now() < deadline)
        {
            // Ended already: the port was taken.
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                m_pid = 0;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void Stop()
    {
        if (m_pid == 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

    int m_port = 0;
    pid_t m_pid = 0;
};
} // namespace

TEST(S3rverInterop, ListUploadDownloadAndDelete)
{
    ASSERT_TRUE(boost::filesystem::exists(ZV_S3RVER_SCRIPT)) << "s3rver is not installed; scripts/setup installs it";
    ZvTest::TempDir dir;
    S3rver server(dir);
    ASSERT_TRUE(server.Running());
    const Credentials credentials{kAccessKey, kSecretKey, "interop-session"};
    auto client = std::make_shared<S3Client>(credentials, server.Config());

    // A listing of three pages.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(client->PutObject(kBucket, "u-1/f " + std::to_string(i), std::string(i + 1, 'x'),
                                      "application/octet-stream")
                        .IsSuccess());
    ASSERT_TRUE(client->PutObject(kBucket, "u-2/other", "x", "application/octet-stream").IsSuccess());
    ListObjectsRequest request{kBucket, "u-1/", "", 2};
    std::set<std::string> keys;
    int pages = 0;
    for (;;)
    {
        const Outcome<ListObjectsResult> page = client->ListObjects(request);
        ASSERT_TRUE(page.IsSuccess()) << page.GetError().exceptionName << ": " << page.GetError().message;
        ++pages;
        for (const S3Object& object : page.GetResult().contents)
        {
            EXPECT_EQ(object.size, static_cast<uint64_t>(object.key.back() - '0' + 1)) << object.key;
            keys.insert(object.key);
        }
        if (!page.GetResult().isTruncated)
            break;
        request.continuationToken = page.GetResult().nextContinuationToken;
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(keys.size(), 5u);

    // A single and a multipart upload, each read back by a download.
    auto executor = std::make_shared<PooledThreadExecutor>(2);
    std::mutex mutex;
    std::condition_variable changed;
    TransferManagerConfiguration config;
    config.s3Client = client;
    config.transferExecutor = executor;
    config.transferStatusUpdatedCallback = [&](const TransferManager*, const std::shared_ptr<const TransferHandle>&) {
        std::lock_guard lock(mutex);
        changed.notify_all();
    };
    const auto manager = TransferManager::Create(config);
    const auto waitForEnd = [&](const std::shared_ptr<TransferHandle>& handle) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [&] {
            return handle->GetStatus() != TransferStatus::NotStarted &&
                   handle->GetStatus() != TransferStatus::InProgress;
        });
        return handle->GetStatus();
    };
    for (const size_t size : {size_t(1000), size_t(12) << 20})
    {
        const std::string data = CloudPattern(size);
        const boost::filesystem::path local = dir / "up.bin";
        std::ofstream(local.string(), std::ios::binary) << data;
        const auto upload = manager->UploadFile(local.string(), kBucket, "u-1/up.bin", "application/octet-stream", {});
        ASSERT_EQ(waitForEnd(upload), TransferStatus::Completed) << upload->GetLastError().message;
        EXPECT_EQ(upload->IsMultipart(), size > 5242880);
        const boost::filesystem::path back = dir / "back.bin";
        const auto download = manager->DownloadFile(kBucket, "u-1/up.bin", back.string());
        ASSERT_EQ(waitForEnd(download), TransferStatus::Completed) << download->GetLastError().message;
        EXPECT_TRUE(ReadCloudFile(back) == data) << size;
    }

    // A deletion, and a request with a key the store does not know, which it refuses.
    // (This s3rver checks the key of a version 4 signature but not the signature
    // itself; the loopback store of the other tests does.)
    EXPECT_TRUE(client->DeleteObject({kBucket, "u-1/f 0"}).IsSuccess());
    const Outcome<ListObjectsResult> after = client->ListObjects({kBucket, "u-1/f", "", 0});
    ASSERT_TRUE(after.IsSuccess());
    EXPECT_EQ(after.GetResult().contents.size(), 4u);
    const Outcome<NoResult> wrong =
        S3Client({"UNKNOWN", kSecretKey, ""}, server.Config()).DeleteObject({kBucket, "u-1/f 1"});
    ASSERT_FALSE(wrong.IsSuccess());
    EXPECT_EQ(wrong.GetError().exceptionName, "InvalidAccessKeyId");
    EXPECT_EQ(wrong.GetError().httpStatus, 403);
    executor->Stop();
}
