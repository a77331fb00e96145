#pragma once

#include "cloudstorage/S3TransferTask.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IHostCallback;
class UserAuthenticator;

namespace CloudSdk
{
class PooledThreadExecutor;
class S3Client;
class TransferManager;
struct CloudError;
} // namespace CloudSdk

// Object names relative to the user's folder and their sizes in bytes.
using StringToSizeMap = std::map<std::string, uint64_t>;

// The signed-in user's folder in the cloud object store: every object whose key
// begins with the user id and "/". Lists and deletes on the caller's thread, runs
// uploads and downloads one at a time from a queue, and backs up the settings file
// whenever a setting changes.
//
// Transfers run on the cloud layer's executor; their status reports arrive on its
// threads. The host's callbacks are told after the queue lock is released, so a
// callback may call back into the handler.
class S3Handler
{
public:
    // Deployment settings: the store's address ("https://..."), the user-data bucket,
    // the region requests are signed for, and how often a failed transfer is retried
    // before it is given up.
    static constexpr const char* kEndpointSetting = "cloudStorageEndpoint";
    static constexpr const char* kBucketSetting = "cloudStorageBucket";
    static constexpr const char* kRegionSetting = "cloudStorageRegion";
    static constexpr const char* kRetryLimitSetting = "cloudTransferRetryLimit";
    static constexpr const char* kSettingsObject = "config.xml";
    // A listing that goes on for more pages than this is given up.
    static constexpr int kMaxListingPages = 100000;

    // Not owned; may be null (nothing can sign in then).
    explicit S3Handler(UserAuthenticator* authenticator);
    // Stops the transfers first; queued tasks go without notifications.
    ~S3Handler();

    S3Handler(const S3Handler&) = delete;
    S3Handler& operator=(const S3Handler&) = delete;

    // Builds the clients from the authenticator's storage credentials and registers
    // the settings backup.
    void SetCredentials();
    // Forgets the credentials and the clients, unregisters the backup and cancels the
    // queued tasks that have not started; a running transfer may finish.
    void ClearCredentials();

    StringToSizeMap ListFiles();
    bool DeleteS3File(const boost::filesystem::path& name);

    void AddDownloadTask(const boost::filesystem::path& source, const boost::filesystem::path& destination,
                         IHostCallback* started = nullptr, IHostCallback* completed = nullptr);
    void AddUploadTask(const boost::filesystem::path& source, const std::string& key,
                       IHostCallback* started = nullptr, IHostCallback* completed = nullptr);

    // Starts the front task when it has not started.
    void Update();
    bool CancelTransfer(boost::filesystem::path source, boost::filesystem::path destination);

    bool GetIsInProgress();
    float GetProgress() const { return m_progress.load(); }
    std::string GetUserID() const;

    // The user id of a role id: its last ":"-separated piece.
    static std::string UserIdFromRole(const std::string& roleId);

private:
    // What the operations need of a signed-in handler, taken under m_stateMutex.
    struct Session
    {
        std::shared_ptr<CloudSdk::S3Client> client;
        std::shared_ptr<CloudSdk::TransferManager> transfers;
        std::string userId;
        std::string bucket;
        bool signedIn = false;
    };
    Session CurrentSession() const;

    // Host notifications gathered under the queue lock and run after it.
    using Notifications = std::vector<std::function<void()>>;
    static void Notify(const Notifications& notifications);
    static void NotifyCancelled(Notifications& notifications, const S3TransferTask& task, bool started);

    void OnStatusChanged(const std::shared_ptr<const CloudSdk::TransferHandle>& handle);
    void OnProgress(const std::shared_ptr<const CloudSdk::TransferHandle>& handle);
    void OnError(const CloudSdk::CloudError& error);
    void BackUpSettings();
    // Refuses a key name that is empty or would leave the user's folder.
    static bool IsSafeName(const std::string& name, const char* what);
    // Queues the task, or, when it was refused or nobody is signed in, ends it at
    // once with its callbacks' cancel notice.
    void QueueTransfer(S3TransferTask task, bool refused, const char* what);

    // After a request failed with an expired token: logs in again with the stored user
    // token and, when that worked, signs with the renewed credentials; true when the
    // request is to be sent once more.
    bool RenewAfterExpiredToken(const Session& session, const CloudSdk::CloudError& error);

    UserAuthenticator* const m_authenticator;

    mutable std::mutex m_stateMutex;
    std::string m_accessKeyId;
    std::string m_secretKey;
    std::string m_sessionToken;
    std::shared_ptr<CloudSdk::S3Client> m_client;
    std::shared_ptr<CloudSdk::TransferManager> m_transferManager;
    std::shared_ptr<CloudSdk::PooledThreadExecutor> m_executor;
    std::string m_userId;
    std::string m_bucket;
    bool m_signedIn = false;

    std::mutex m_queueMutex;
    std::deque<S3TransferTask> m_queue;
    std::atomic<float> m_progress{0.0f};
    std::atomic<int> m_retryLimit{3};
    // Set by the destructor: status reports that arrive while it stops the transfers
    // tell no one.
    std::atomic<bool> m_closing{false};
};
