#pragma once

#include "platform/cloudsdk/Outcome.h"
#include "platform/cloudsdk/TransferHandle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace CloudSdk
{
class PooledThreadExecutor;
class S3Client;
class TransferManager;

using TransferHandleCallback =
    std::function<void(const TransferManager*, const std::shared_ptr<const TransferHandle>&)>;
using TransferErrorCallback =
    std::function<void(const TransferManager*, const std::shared_ptr<const TransferHandle>&, const CloudError&)>;

struct TransferManagerConfiguration
{
    std::shared_ptr<S3Client> s3Client;
    std::shared_ptr<PooledThreadExecutor> transferExecutor;
    // The store checks the parts' SHA-256 through the signature; no MD5 is sent.
    bool computeContentMD5 = false;
    // Files longer than this go up in parts of this size.
    uint64_t bufferSize = 5ull * 1024 * 1024;
    // Parts are sent one after another, so one buffer of bufferSize is held per
    // running transfer; transfers that would need more than this wait in the executor.
    uint64_t transferBufferMaxHeapSize = 50ull * 1024 * 1024;
    TransferHandleCallback uploadProgressCallback;
    TransferHandleCallback downloadProgressCallback;
    // Called on the transfer's thread when it starts and when it ends.
    TransferHandleCallback transferStatusUpdatedCallback;
    TransferErrorCallback errorCallback;
    TransferHandleCallback transferInitiatedCallback;
};

// Runs uploads and downloads of whole files on the executor, one job per transfer,
// and reports through the configuration's callbacks.
class TransferManager : public std::enable_shared_from_this<TransferManager>
{
public:
    // The store allows at most this many parts in one upload.
    static constexpr uint64_t kMaxParts = 10000;

    static std::shared_ptr<TransferManager> Create(const TransferManagerConfiguration& config);

    std::shared_ptr<TransferHandle> UploadFile(const std::string& fileName, const std::string& bucket,
                                               const std::string& key, const std::string& contentType,
                                               const std::map<std::string, std::string>& metadata);
    std::shared_ptr<TransferHandle> DownloadFile(const std::string& bucket, const std::string& key,
                                                 const std::string& fileName);
    // A new transfer of the same file and key; the earlier handle is left as it is. A
    // transfer the stopped executor refuses comes back already failed, with no callback.
    std::shared_ptr<TransferHandle> RetryUpload(const std::string& fileName,
                                                const std::shared_ptr<TransferHandle>& previous);
    std::shared_ptr<TransferHandle> RetryDownload(const std::shared_ptr<TransferHandle>& previous);
    // Stops a multipart upload and removes its parts from the store; it ends as aborted.
    void AbortMultipartUpload(const std::shared_ptr<TransferHandle>& handle);

private:
    explicit TransferManager(TransferManagerConfiguration config);

    void Submit(const std::shared_ptr<TransferHandle>& handle);
    void RunUpload(const std::shared_ptr<TransferHandle>& handle);
    void RunDownload(const std::shared_ptr<TransferHandle>& handle);
    // Ends the transfer when it was cancelled or aborted, or with the error when one is
    // given; true when it ended.
    bool EndUnlessRunning(const std::shared_ptr<TransferHandle>& handle, const CloudError& error);
    void Finish(const std::shared_ptr<TransferHandle>& handle, TransferStatus status);
    void Fail(const std::shared_ptr<TransferHandle>& handle, const CloudError& error);
    void ReportProgress(const std::shared_ptr<TransferHandle>& handle, uint64_t done);

    const TransferManagerConfiguration m_config;
};
} // namespace CloudSdk
