#include "platform/cloudsdk/TransferManager.h"

#include "platform/cloudsdk/PooledThreadExecutor.h"
#include "platform/cloudsdk/S3Client.h"
#include "platform/cloudsdk/S3Xml.h"

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <utility>
#include <vector>

namespace CloudSdk
{
namespace
{
CloudError LocalFileError(const std::string& what, const std::string& path)
{
    return CloudError{kLocalFileError, what + " \"" + path + "\"", 0};
}

// Reads up to length bytes; false on a read error or a file shorter than expected.
bool ReadChunk(std::ifstream& in, uint64_t length, std::string& chunk)
{
    chunk.resize(length);
    in.read(chunk.data(), static_cast<std::streamsize>(length));
    return static_cast<uint64_t>(in.gcount()) == length;
}
} // namespace

std::shared_ptr<TransferManager> TransferManager::Create(const TransferManagerConfiguration& config)
{
    if (!config.s3Client || !config.transferExecutor || config.bufferSize == 0)
        return nullptr;
    return std::shared_ptr<TransferManager>(new TransferManager(config));
}

TransferManager::TransferManager(TransferManagerConfiguration config) : m_config(std::move(config)) {}

std::shared_ptr<TransferHandle> TransferManager::UploadFile(const std::string& fileName, const std::string& bucket,
                                                            const std::string& key, const std::string& contentType,
                                                            const std::map<std::string, std::string>& /*metadata*/)
{
    auto handle = std::make_shared<TransferHandle>(TransferDirection::Upload, bucket, key, fileName, contentType);
    Submit(handle);
    return handle;
}

std::shared_ptr<TransferHandle> TransferManager::DownloadFile(const std::string& bucket, const std::string& key,
                                                              const std::string& fileName)
{
    auto handle = std::make_shared<TransferHandle>(TransferDirection::Download, bucket, key, fileName);
    Submit(handle);
    return handle;
}

std::shared_ptr<TransferHandle> TransferManager::RetryUpload(const std::string& fileName,
                                                             const std::shared_ptr<TransferHandle>& previous)
{
    if (!previous || previous->GetDirection() != TransferDirection::Upload)
        return nullptr;
    return UploadFile(fileName, previous->GetBucketName(), previous->GetKey(), previous->GetContentType(), {});
}

std::shared_ptr<TransferHandle> TransferManager::RetryDownload(const std::shared_ptr<TransferHandle>& previous)
{
    if (!previous || previous->GetDirection() != TransferDirection::Download)
        return nullptr;
    return DownloadFile(previous->GetBucketName(), previous->GetKey(), previous->GetTargetFilePath());
}

void TransferManager::AbortMultipartUpload(const std::shared_ptr<TransferHandle>& handle)
{
    if (handle)
        handle->RequestAbort();
}

void TransferManager::Submit(const std::shared_ptr<TransferHandle>& handle)
{
    if (m_config.transferInitiatedCallback)
        m_config.transferInitiatedCallback(this, handle);
    std::shared_ptr<TransferManager> self = shared_from_this();
    const bool queued = m_config.transferExecutor->Submit([self, handle] {
        if (handle->GetDirection() == TransferDirection::Upload)
            self->RunUpload(handle);
        else
            self->RunDownload(handle);
    });
    // Reported through the handle alone: the caller may hold the lock its callbacks take.
    if (!queued)
    {
        handle->SetLastError(CloudError{kCancelled, "The transfers have been stopped", 0});
        handle->SetStatus(TransferStatus::Failed);
    }
}

void TransferManager::Finish(const std::shared_ptr<TransferHandle>& handle, TransferStatus status)
{
    handle->SetStatus(status);
    if (m_config.transferStatusUpdatedCallback)
        m_config.transferStatusUpdatedCallback(this, handle);
}

void TransferManager::Fail(const std::shared_ptr<TransferHandle>& handle, const CloudError& error)
{
    handle->SetLastError(error);
    if (m_config.errorCallback)
        m_config.errorCallback(this, handle, error);
    Finish(handle, TransferStatus::Failed);
}

void TransferManager::ReportProgress(const std::shared_ptr<TransferHandle>& handle, uint64_t done)
{
    handle->SetBytesTransferred(done);
    const TransferHandleCallback& callback = handle->GetDirection() == TransferDirection::Upload
                                                 ? m_config.uploadProgressCallback
                                                 : m_config.downloadProgressCallback;
    if (callback)
        callback(this, handle);
}

bool TransferManager::EndUnlessRunning(const std::shared_ptr<TransferHandle>& handle, const CloudError& error)
{
    if (!handle->ShouldContinue())
    {
        Finish(handle, handle->IsAbortRequested() ? TransferStatus::Aborted : TransferStatus::Cancelled);
        return true;
    }
    if (!error.exceptionName.empty())
    {
        Fail(handle, error);
        return true;
    }
    return false;
}

void TransferManager::RunUpload(const std::shared_ptr<TransferHandle>& handle)
{
    const S3Client& client = *m_config.s3Client;
    const std::string& path = handle->GetTargetFilePath();
    if (EndUnlessRunning(handle, {}))
        return;
    Finish(handle, TransferStatus::InProgress);

    boost::system::error_code code;
    const uint64_t size = boost::filesystem::file_size(path, code);
    std::ifstream in(path, std::ios::binary);
    if (code || !in)
    {
        Fail(handle, LocalFileError("Cannot read the file", path));
        return;
    }
    handle->SetBytesTotalSize(size);
    const uint64_t partSize = m_config.bufferSize;
    std::string chunk;

    if (size <= partSize)
    {
        if (!ReadChunk(in, size, chunk))
        {
            Fail(handle, LocalFileError("Cannot read the file", path));
            return;
        }
        const Outcome<NoResult> put =
            client.PutObject(handle->GetBucketName(), handle->GetKey(), std::move(chunk), handle->GetContentType(),
                             handle->CancelFlag(), [this, handle](uint64_t done, uint64_t) { ReportProgress(handle, done); });
        if (EndUnlessRunning(handle, put.IsSuccess() ? CloudError{} : put.GetError()))
            return;
        ReportProgress(handle, size);
        Finish(handle, TransferStatus::Completed);
        return;
    }

    const uint64_t partCount = (size + partSize - 1) / partSize;
    if (partCount > kMaxParts)
    {
        Fail(handle, LocalFileError("Too large for one upload (more than 10000 parts):", path));
        return;
    }
    handle->SetIsMultipart(true);
    const Outcome<std::string> created =
        client.CreateMultipartUpload(handle->GetBucketName(), handle->GetKey(), handle->GetContentType());
    if (!created.IsSuccess())
    {
        EndUnlessRunning(handle, created.GetError());
        return;
    }
    const std::string uploadId = created.GetResult();
    handle->SetMultipartUploadId(uploadId);

    std::vector<CompletedPart> parts;
    CloudError error;
    uint64_t sent = 0;
    for (uint64_t part = 1; part <= partCount && handle->ShouldContinue(); ++part)
    {
        const uint64_t length = std::min(partSize, size - sent);
        if (!ReadChunk(in, length, chunk))
        {
            error = LocalFileError("Cannot read the file", path);
            break;
        }
        const uint64_t before = sent;
        const Outcome<std::string> uploaded = client.UploadPart(
            handle->GetBucketName(), handle->GetKey(), uploadId, static_cast<int>(part), std::move(chunk),
            handle->CancelFlag(), [this, handle, before](uint64_t done, uint64_t) { ReportProgress(handle, before + done); });
        if (!uploaded.IsSuccess())
        {
            error = uploaded.GetError();
            break;
        }
        parts.push_back(CompletedPart{static_cast<int>(part), uploaded.GetResult()});
        sent += length;
        ReportProgress(handle, sent);
    }
    if (error.exceptionName.empty() && handle->ShouldContinue())
    {
        const Outcome<NoResult> completed =
            client.CompleteMultipartUpload(handle->GetBucketName(), handle->GetKey(), uploadId, parts);
        if (completed.IsSuccess())
        {
            Finish(handle, TransferStatus::Completed);
            return;
        }
        error = completed.GetError();
    }
    // A stopped upload leaves no parts behind; a retry starts a new one.
    client.AbortMultipartUpload(handle->GetBucketName(), handle->GetKey(), uploadId);
    EndUnlessRunning(handle, error);
}

void TransferManager::RunDownload(const std::shared_ptr<TransferHandle>& handle)
{
    const S3Client& client = *m_config.s3Client;
    const std::string& path = handle->GetTargetFilePath();
    if (EndUnlessRunning(handle, {}))
        return;
    Finish(handle, TransferStatus::InProgress);

    // The object is written beside the file under a name of its own and takes the
    // file's name only once it is complete: a download that fails or is stopped,
    // however far it got, leaves an existing file as it was.
    const boost::filesystem::path target(path);
    const boost::filesystem::path partial =
        target.parent_path() / boost::filesystem::unique_path(target.filename().string() + ".%%%%%%%%.part");
    std::ofstream out;
    bool opened = false;
    uint64_t received = 0;
    auto openPartial = [&] {
        if (!opened)
        {
            out.open(partial.string(), std::ios::binary | std::ios::trunc);
            opened = true;
        }
        return static_cast<bool>(out);
    };
    auto sink = [&](const char* data, size_t size) {
        if (!openPartial())
            return false;
        out.write(data, static_cast<std::streamsize>(size));
        received += size;
        return static_cast<bool>(out);
    };
    const Outcome<NoResult> got = client.GetObject(
        handle->GetBucketName(), handle->GetKey(), sink, handle->CancelFlag(), [this, handle](uint64_t done, uint64_t total) {
            if (total > 0)
                handle->SetBytesTotalSize(total);
            ReportProgress(handle, done);
        });
    // An empty object is an empty file.
    if (got.IsSuccess())
        openPartial();
    if (opened)
        out.close();
    CloudError error = got.IsSuccess() ? CloudError{} : got.GetError();
    boost::system::error_code renamed;
    const bool complete = error.exceptionName.empty() && handle->ShouldContinue();
    if (complete)
    {
        if (out.fail())
            error = LocalFileError("Cannot write the file", path);
        else
        {
            boost::filesystem::rename(partial, target, renamed);
            if (renamed)
                error = LocalFileError("Cannot replace the file", path);
        }
    }
    if (!complete || !error.exceptionName.empty())
    {
        // What was written of a download that did not finish is not the object.
        if (opened)
        {
            boost::system::error_code ignored;
            boost::filesystem::remove(partial, ignored);
        }
        EndUnlessRunning(handle, error);
        return;
    }
    handle->SetBytesTotalSize(received);
    ReportProgress(handle, received);
    Finish(handle, TransferStatus::Completed);
}
} // namespace CloudSdk
