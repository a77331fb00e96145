#pragma once

#include "platform/cloudsdk/ClientConfiguration.h"
#include "platform/cloudsdk/Credentials.h"
#include "platform/cloudsdk/Outcome.h"
#include "platform/cloudsdk/RestExchange.h"
#include "platform/cloudsdk/S3Xml.h"
#include "platform/cloudsdk/ServiceClient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CloudSdk
{
struct ListObjectsRequest
{
    std::string bucket;
    std::string prefix;
    // Empty for the first page.
    std::string continuationToken;
    // 0 leaves the page size to the store.
    int maxKeys = 0;
};

struct DeleteObjectRequest
{
    std::string bucket;
    std::string key;
};

// The object store's operations that the engine uses, each one signed exchange on
// the calling thread. Safe to call from several threads at once.
class S3Client : public ServiceClient
{
public:
    S3Client(Credentials credentials, ClientConfiguration config);

    // One page of the objects whose keys begin with the prefix (ListObjectsV2).
    Outcome<ListObjectsResult> ListObjects(const ListObjectsRequest& request) const;
    Outcome<NoResult> DeleteObject(const DeleteObjectRequest& request) const;

    Outcome<NoResult> PutObject(const std::string& bucket, const std::string& key, std::string body,
                                const std::string& contentType, const std::atomic<bool>* cancel = nullptr,
                                std::function<void(uint64_t, uint64_t)> progress = {}) const;
    Outcome<std::string> CreateMultipartUpload(const std::string& bucket, const std::string& key,
                                               const std::string& contentType) const;
    // The part's entity tag.
    Outcome<std::string> UploadPart(const std::string& bucket, const std::string& key, const std::string& uploadId,
                                    int partNumber, std::string body, const std::atomic<bool>* cancel = nullptr,
                                    std::function<void(uint64_t, uint64_t)> progress = {}) const;
    Outcome<NoResult> CompleteMultipartUpload(const std::string& bucket, const std::string& key,
                                              const std::string& uploadId,
                                              const std::vector<CompletedPart>& parts) const;
    Outcome<NoResult> AbortMultipartUpload(const std::string& bucket, const std::string& key,
                                           const std::string& uploadId) const;
    // The object's bytes go to the sink as they arrive.
    Outcome<NoResult> GetObject(const std::string& bucket, const std::string& key,
                                std::function<bool(const char*, size_t)> sink, const std::atomic<bool>* cancel,
                                std::function<void(uint64_t, uint64_t)> progress) const;
};
} // namespace CloudSdk
