#pragma once

#include "platform/cloudsdk/Outcome.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace CloudSdk
{
enum class TransferStatus
{
    NotStarted,
    InProgress,
    Cancelled,
    Failed,
    Completed,
    Aborted,
    ExactObjectAlreadyExists,
};

enum class TransferDirection
{
    Upload,
    Download,
};

// One transfer of a file to or from the store, as the transfer manager runs it. Its
// status and counts are read from any thread.
class TransferHandle
{
public:
    TransferHandle(TransferDirection direction, std::string bucket, std::string key, std::string localPath,
                   std::string contentType = {});

    TransferStatus GetStatus() const { return m_status.load(); }
    TransferDirection GetDirection() const { return m_direction; }
    uint64_t GetBytesTransferred() const { return m_bytesTransferred.load(); }
    uint64_t GetBytesTotalSize() const { return m_bytesTotal.load(); }
    bool IsMultipart() const { return m_multipart.load(); }
    const std::string& GetBucketName() const { return m_bucket; }
    const std::string& GetKey() const { return m_key; }
    // The local file read by an upload or written by a download.
    const std::string& GetTargetFilePath() const { return m_localPath; }
    const std::string& GetContentType() const { return m_contentType; }
    std::string GetMultipartUploadId() const;
    CloudError GetLastError() const;

    // Asks the transfer to stop; it ends as cancelled (a multipart upload's parts are
    // removed from the store).
    void Cancel();
    bool ShouldContinue() const { return !m_cancel.load(); }

    // The transfer manager's side.
    void SetStatus(TransferStatus status) { m_status.store(status); }
    void SetBytesTransferred(uint64_t bytes) { m_bytesTransferred.store(bytes); }
    void SetBytesTotalSize(uint64_t bytes) { m_bytesTotal.store(bytes); }
    void SetIsMultipart(bool multipart) { m_multipart.store(multipart); }
    void SetMultipartUploadId(const std::string& id);
    void SetLastError(const CloudError& error);
    // An abort asked for instead of a cancel: the transfer ends as aborted.
    void RequestAbort();
    bool IsAbortRequested() const { return m_abort.load(); }
    const std::atomic<bool>* CancelFlag() const { return &m_cancel; }

private:
    const TransferDirection m_direction;
    const std::string m_bucket;
    const std::string m_key;
    const std::string m_localPath;
    const std::string m_contentType;
    std::atomic<TransferStatus> m_status{TransferStatus::NotStarted};
    std::atomic<uint64_t> m_bytesTransferred{0};
    std::atomic<uint64_t> m_bytesTotal{0};
    std::atomic<bool> m_multipart{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_abort{false};
    mutable std::mutex m_mutex;
    std::string m_uploadId;
    CloudError m_lastError;
};
} // namespace CloudSdk
