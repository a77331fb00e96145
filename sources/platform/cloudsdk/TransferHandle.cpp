#include "platform/cloudsdk/TransferHandle.h"

#include <utility>

namespace CloudSdk
{
TransferHandle::TransferHandle(TransferDirection direction, std::string bucket, std::string key,
                               std::string localPath, std::string contentType)
    : m_direction(direction), m_bucket(std::move(bucket)), m_key(std::move(key)), m_localPath(std::move(localPath)),
      m_contentType(std::move(contentType))
{
}

std::string TransferHandle::GetMultipartUploadId() const
{
    std::lock_guard lock(m_mutex);
    return m_uploadId;
}

CloudError TransferHandle::GetLastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

void TransferHandle::Cancel()
{
    m_cancel.store(true);
}

void TransferHandle::RequestAbort()
{
    m_abort.store(true);
    m_cancel.store(true);
}

void TransferHandle::SetMultipartUploadId(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    m_uploadId = id;
}

void TransferHandle::SetLastError(const CloudError& error)
{
    std::lock_guard lock(m_mutex);
    m_lastError = error;
}
} // namespace CloudSdk
