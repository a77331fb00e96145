#include "cloudstorage/S3Handler.h"

#include "configsettings/ConfigManager.h"
#include "hostcallback/HostCallback.h"
#include "online/accounts/UserAuthenticator.h"
#include "platform/cloudsdk/PooledThreadExecutor.h"
#include "platform/cloudsdk/S3Client.h"
#include "platform/cloudsdk/TransferManager.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace
{
constexpr const char* kExpiredToken = "ExpiredToken";
constexpr const char* kCancelMessage = "Can't cancel transfer now; no transfer is in progress.";

CloudSdk::Credentials StorageCredentials(const UserAuthenticator& user)
{
    return CloudSdk::Credentials{user.GetAwsTokenID_DYDB_S3(), user.GetAwsTokenSecret_DYDB_S3(),
                                 user.GetAwsSessionToken_DYDB_S3()};
}
} // namespace

S3Handler::S3Handler(UserAuthenticator* authenticator) : m_authenticator(authenticator) {}

S3Handler::~S3Handler()
{
    m_closing.store(true);
    std::shared_ptr<CloudSdk::PooledThreadExecutor> executor;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_signedIn)
            ConfigManager::SetVariableChangedCallback({});
        executor = m_executor;
    }
    // The running transfer is asked to stop so that joining the executor does not
    // wait for a whole file.
    {
        std::lock_guard lock(m_queueMutex);
        if (!m_queue.empty() && m_queue.front().transferHandle)
            m_queue.front().transferHandle->Cancel();
    }
    if (executor)
        executor->Stop();
    std::lock_guard lock(m_stateMutex);
    m_transferManager.reset();
    m_client.reset();
}

std::string S3Handler::UserIdFromRole(const std::string& roleId)
{
    return CloudSdk::UserIdFromRoleId(roleId);
}

S3Handler::Session S3Handler::CurrentSession() const
{
    std::lock_guard lock(m_stateMutex);
    Session session;
    session.client = m_client;
    session.transfers = m_transferManager;
    session.userId = m_userId;
    session.bucket = m_bucket;
    session.signedIn = m_signedIn && m_client && m_transferManager;
    return session;
}

void S3Handler::SetCredentials()
{
    if (!m_authenticator)
    {
        LogMessage(LogError, "The cloud storage has no user account to take its credentials from.");
        ZVLOG_LOCATION();
        return;
    }
    const CloudSdk::Credentials credentials = StorageCredentials(*m_authenticator);
    CloudSdk::ClientConfiguration config;
    config.region = ConfigManager::GetStringVariable(kRegionSetting);
    config.endpoint = ConfigManager::GetStringVariable(kEndpointSetting);
    m_retryLimit.store(std::max(0, ConfigManager::GetIntVariable(kRetryLimitSetting)));
    const std::string bucket = ConfigManager::GetStringVariable(kBucketSetting);
    {
        std::lock_guard lock(m_stateMutex);
        m_accessKeyId = credentials.accessKeyId;
        m_secretKey = credentials.secretKey;
        m_sessionToken = credentials.sessionToken;
        m_userId = UserIdFromRole(m_authenticator->GetAwsRoleID_DYDB_S3());
        m_bucket = bucket;
        m_client = std::make_shared<CloudSdk::S3Client>(credentials, config);
        // One executor for the handler's life: a running transfer keeps its threads.
        if (!m_executor)
        {
            const unsigned hardware = std::thread::hardware_concurrency();
            m_executor = std::make_shared<CloudSdk::PooledThreadExecutor>(hardware > 1 ? hardware - 1 : 1);
        }
        CloudSdk::TransferManagerConfiguration transfers;
        transfers.s3Client = m_client;
        transfers.transferExecutor = m_executor;
        transfers.computeContentMD5 = false;
        transfers.bufferSize = 5242880;
        transfers.transferBufferMaxHeapSize = 52428800;
        const auto progress = [this](const CloudSdk::TransferManager*,
                                     const std::shared_ptr<const CloudSdk::TransferHandle>& handle) {
            OnProgress(handle);
        };
        transfers.uploadProgressCallback = progress;
        transfers.downloadProgressCallback = progress;
        transfers.transferStatusUpdatedCallback =
            [this](const CloudSdk::TransferManager*, const std::shared_ptr<const CloudSdk::TransferHandle>& handle) {
                OnStatusChanged(handle);
            };
        transfers.errorCallback = [this](const CloudSdk::TransferManager*,
                                         const std::shared_ptr<const CloudSdk::TransferHandle>&,
                                         const CloudSdk::CloudError& error) { OnError(error); };
        m_transferManager = CloudSdk::TransferManager::Create(transfers);
        m_signedIn = true;
    }
    ConfigManager::SetVariableChangedCallback([this] { BackUpSettings(); });
}

void S3Handler::ClearCredentials()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_accessKeyId.clear();
        m_secretKey.clear();
        m_sessionToken.clear();
        m_userId.clear();
        m_bucket.clear();
        // No request may go out under the last user's rights from now on.
        m_client.reset();
        m_transferManager.reset();
        m_signedIn = false;
    }
    ConfigManager::SetVariableChangedCallback({});
    Notifications notifications;
    {
        std::lock_guard lock(m_queueMutex);
        for (auto it = m_queue.begin(); it != m_queue.end();)
        {
            if (it->transferHandle)
            {
                ++it;
                continue;
            }
            NotifyCancelled(notifications, *it, true);
            it = m_queue.erase(it);
        }
    }
    Notify(notifications);
}

bool S3Handler::RenewAfterExpiredToken(const Session& session, const CloudSdk::CloudError& error)
{
    if (error.exceptionName != kExpiredToken || !m_authenticator)
        return false;
    if (m_authenticator->LogInWithToken() != UserAuthenticator::Success)
        return false;
    const CloudSdk::Credentials renewed = StorageCredentials(*m_authenticator);
    {
        std::lock_guard lock(m_stateMutex);
        if (m_client == session.client)
        {
            m_accessKeyId = renewed.accessKeyId;
            m_secretKey = renewed.secretKey;
            m_sessionToken = renewed.sessionToken;
        }
    }
    session.client->SetCredentials(renewed);
    return true;
}

StringToSizeMap S3Handler::ListFiles()
{
    StringToSizeMap files;
    const Session session = CurrentSession();
    if (!session.signedIn)
    {
        LogMessage(LogError, "S3 error listing files: not signed in to the cloud storage");
        ZVLOG_LOCATION();
        return files;
    }
    const std::string prefix = session.userId + "/";
    CloudSdk::ListObjectsRequest request{session.bucket, prefix, "", 0};
    for (int page = 0;; ++page)
    {
        if (page == kMaxListingPages)
        {
            LogMessage(LogError, "S3 error listing files: the listing did not end after %d pages", page);
            ZVLOG_LOCATION();
            return {};
        }
        CloudSdk::Outcome<CloudSdk::ListObjectsResult> outcome = session.client->ListObjects(request);
        if (!outcome.IsSuccess() && RenewAfterExpiredToken(session, outcome.GetError()))
            outcome = session.client->ListObjects(request);
        if (!outcome.IsSuccess())
        {
            LogMessage(LogError, "S3 error listing files: %s", outcome.GetError().message.c_str());
            ZVLOG_LOCATION();
            return {};
        }
        const CloudSdk::ListObjectsResult& result = outcome.GetResult();
        for (const CloudSdk::S3Object& object : result.contents)
        {
            if (object.key.compare(0, prefix.size(), prefix) != 0)
            {
                LogMessage(LogWarning, "The cloud storage listed \"%s\", which is not in the user's folder; skipped",
                           object.key.c_str());
                continue;
            }
            files[object.key.substr(prefix.size())] = object.size;
        }
        if (!result.isTruncated)
            return files;
        if (result.nextContinuationToken == request.continuationToken)
        {
            LogMessage(LogError, "S3 error listing files: the listing repeats its continuation token");
            ZVLOG_LOCATION();
            return {};
        }
        request.continuationToken = result.nextContinuationToken;
    }
}

bool S3Handler::DeleteS3File(const boost::filesystem::path& name)
{
    const Session session = CurrentSession();
    if (!session.signedIn)
    {
        LogMessage(LogError, "S3 error deleting %s: not signed in to the cloud storage",
                   name.filename().string().c_str());
        ZVLOG_LOCATION();
        return false;
    }
    if (!IsSafeName(name.string(), "delete"))
        return false;
    const CloudSdk::DeleteObjectRequest request{session.bucket, session.userId + "/" + name.string()};
    CloudSdk::Outcome<CloudSdk::NoResult> outcome = session.client->DeleteObject(request);
    if (!outcome.IsSuccess() && RenewAfterExpiredToken(session, outcome.GetError()))
        outcome = session.client->DeleteObject(request);
    if (outcome.IsSuccess())
        return true;
    LogMessage(LogError, "S3 error deleting %s: %s", name.filename().string().c_str(),
               outcome.GetError().message.c_str());
    ZVLOG_LOCATION();
    return false;
}

bool S3Handler::IsSafeName(const std::string& name, const char* what)
{
    bool safe = !name.empty() && name.front() != '/';
    size_t start = 0;
    while (safe && start <= name.size())
    {
        const size_t end = std::min(name.find('/', start), name.size());
        safe = name.compare(start, end - start, "..") != 0 || end - start != 2;
        start = end + 1;
    }
    if (!safe)
    {
        LogMessage(LogError, "Refused to %s \"%s\": the name is empty or leaves the user's folder", what,
                   name.c_str());
        ZVLOG_LOCATION();
    }
    return safe;
}

namespace
{
S3TransferTask NewTransferTask(const boost::filesystem::path& source, const boost::filesystem::path& destination,
                               IHostCallback* started, IHostCallback* completed)
{
    S3TransferTask task;
    task.sourcePath = source;
    task.destinationPath = destination;
    task.transferStartedCallback = started;
    task.transferCompletedCallback = completed;
    task.startedRef = started;
    task.completedRef = completed;
    return task;
}
} // namespace

void S3Handler::QueueTransfer(S3TransferTask task, bool refused, const char* what)
{
    if (!refused && !CurrentSession().signedIn)
    {
        LogMessage(LogError, "Can't %s \"%s\": not signed in to the cloud storage", what,
                   task.sourcePath.string().c_str());
        ZVLOG_LOCATION();
        refused = true;
    }
    if (refused)
    {
        Notifications notifications;
        NotifyCancelled(notifications, task, true);
        Notify(notifications);
        return;
    }
    std::lock_guard lock(m_queueMutex);
    m_queue.push_back(std::move(task));
}

void S3Handler::AddDownloadTask(const boost::filesystem::path& source, const boost::filesystem::path& destination,
                                IHostCallback* started, IHostCallback* completed)
{
    S3TransferTask task = NewTransferTask(source, destination, started, completed);
    bool refused = !IsSafeName(source.string(), "download");
    if (!refused && destination.empty())
    {
        LogMessage(LogError, "Refused to download \"%s\": no local file given", source.string().c_str());
        ZVLOG_LOCATION();
        refused = true;
    }
    // The user id is read when the transfer starts.
    task.StartTransfer = [this, source, destination]() -> std::shared_ptr<CloudSdk::TransferHandle> {
        const Session session = CurrentSession();
        if (!session.signedIn)
            return nullptr;
        return session.transfers->DownloadFile(session.bucket, session.userId + "/" + source.string(),
                                               destination.string());
    };
    QueueTransfer(std::move(task), refused, "download");
}

void S3Handler::AddUploadTask(const boost::filesystem::path& source, const std::string& key, IHostCallback* started,
                              IHostCallback* completed)
{
    S3TransferTask task = NewTransferTask(source, boost::filesystem::path(key), started, completed);
    task.StartTransfer = [this, source, key]() -> std::shared_ptr<CloudSdk::TransferHandle> {
        const Session session = CurrentSession();
        if (!session.signedIn)
            return nullptr;
        return session.transfers->UploadFile(source.string(), session.bucket, key, "application/octet-stream", {});
    };
    QueueTransfer(std::move(task), !IsSafeName(key, "upload to"), "upload");
}

void S3Handler::Update()
{
    Notifications notifications;
    {
        std::lock_guard lock(m_queueMutex);
        if (m_queue.empty() || m_queue.front().transferHandle)
            return;
        S3TransferTask& task = m_queue.front();
        std::shared_ptr<CloudSdk::TransferHandle> handle = task.StartTransfer ? task.StartTransfer() : nullptr;
        if (!handle || handle->GetStatus() == CloudSdk::TransferStatus::Failed)
        {
            LogMessage(LogError, "The transfer of \"%s\" could not start", task.sourcePath.string().c_str());
            ZVLOG_LOCATION();
            NotifyCancelled(notifications, task, true);
            m_queue.pop_front();
            m_progress.store(0.0f);
        }
        else
        {
            task.transferHandle = std::move(handle);
            if (task.startedRef)
                notifications.push_back([callback = task.startedRef] {
                    if (IHostCallback* alive = callback.Get())
                        alive->PerformVoidCallback();
                });
        }
    }
    Notify(notifications);
}

void S3Handler::OnStatusChanged(const std::shared_ptr<const CloudSdk::TransferHandle>& handle)
{
    if (m_closing.load())
        return;
    const Session session = CurrentSession();
    Notifications notifications;
    {
        std::lock_guard lock(m_queueMutex);
        // A report of a handle that a retry or a cancel has replaced is stale.
        if (m_queue.empty() || !m_queue.front().transferHandle || m_queue.front().transferHandle != handle)
            return;
        S3TransferTask& task = m_queue.front();
        const CloudSdk::TransferStatus status = handle->GetStatus();
        if (status == CloudSdk::TransferStatus::InProgress || status == CloudSdk::TransferStatus::NotStarted)
            return;
        if (status == CloudSdk::TransferStatus::Failed)
        {
            std::shared_ptr<CloudSdk::TransferHandle> retry;
            if (task.retries < m_retryLimit.load() && session.transfers)
            {
                retry = handle->GetDirection() == CloudSdk::TransferDirection::Upload
                            ? session.transfers->RetryUpload(handle->GetTargetFilePath(), task.transferHandle)
                            : session.transfers->RetryDownload(task.transferHandle);
            }
            if (retry && retry->GetStatus() != CloudSdk::TransferStatus::Failed)
            {
                ++task.retries;
                task.transferHandle = std::move(retry);
                return;
            }
            LogMessage(LogError, "Gave up the transfer of \"%s\" after %d retries", task.sourcePath.string().c_str(),
                       task.retries);
            ZVLOG_LOCATION();
        }
        if (task.completedRef)
        {
            const bool completed = status == CloudSdk::TransferStatus::Completed;
            notifications.push_back([callback = task.completedRef, completed] {
                if (IHostCallback* alive = callback.Get())
                {
                    if (completed)
                        alive->PerformVoidCallback();
                    else
                        alive->CancelCallback();
                }
            });
        }
        m_queue.pop_front();
        m_progress.store(0.0f);
    }
    Notify(notifications);
}

void S3Handler::OnProgress(const std::shared_ptr<const CloudSdk::TransferHandle>& handle)
{
    std::lock_guard lock(m_queueMutex);
    if (m_queue.empty() || m_queue.front().transferHandle != handle)
        return;
    const uint64_t total = handle->GetBytesTotalSize();
    if (total > 0)
        m_progress.store(static_cast<float>(handle->GetBytesTransferred()) / static_cast<float>(total));
}

void S3Handler::OnError(const CloudSdk::CloudError& error)
{
    LogMessage(LogError, "%s", error.message.c_str());
    ZVLOG_LOCATION();
}

bool S3Handler::CancelTransfer(boost::filesystem::path source, boost::filesystem::path destination)
{
    Notifications notifications;
    {
        std::lock_guard lock(m_queueMutex);
        if (m_queue.empty())
        {
            LogMessage(LogError, "%s", kCancelMessage);
            ZVLOG_LOCATION();
            return false;
        }
        const auto matches = [&](const S3TransferTask& task) {
            return task.sourcePath == source && task.destinationPath == destination;
        };
        S3TransferTask& front = m_queue.front();
        if (matches(front) && front.transferHandle)
        {
            // The status report of the stopped transfer ends the task.
            if (front.transferHandle->GetDirection() == CloudSdk::TransferDirection::Upload &&
                front.transferHandle->IsMultipart())
            {
                const Session session = CurrentSession();
                if (session.transfers)
                    session.transfers->AbortMultipartUpload(front.transferHandle);
                else
                    front.transferHandle->RequestAbort();
            }
            else
                front.transferHandle->Cancel();
            return true;
        }
        for (auto it = m_queue.begin(); it != m_queue.end();)
        {
            if (!it->transferHandle && matches(*it))
            {
                NotifyCancelled(notifications, *it, true);
                it = m_queue.erase(it);
            }
            else
                ++it;
        }
    }
    Notify(notifications);
    return true;
}

bool S3Handler::GetIsInProgress()
{
    std::lock_guard lock(m_queueMutex);
    return !m_queue.empty() && m_queue.front().transferHandle != nullptr;
}

std::string S3Handler::GetUserID() const
{
    std::lock_guard lock(m_stateMutex);
    return m_userId;
}

void S3Handler::BackUpSettings()
{
    const Session session = CurrentSession();
    if (!session.signedIn)
        return;
    const boost::filesystem::path copy = ConfigManager::CreateTempConfig();
    AddUploadTask(copy, session.userId + "/" + kSettingsObject);
}

void S3Handler::Notify(const Notifications& notifications)
{
    for (const auto& notification : notifications)
        notification();
}

void S3Handler::NotifyCancelled(Notifications& notifications, const S3TransferTask& task, bool started)
{
    if (started && task.startedRef)
        notifications.push_back([callback = task.startedRef] {
            if (IHostCallback* alive = callback.Get())
                alive->CancelCallback();
        });
    if (task.completedRef)
        notifications.push_back([callback = task.completedRef] {
            if (IHostCallback* alive = callback.Get())
                alive->CancelCallback();
        });
}
