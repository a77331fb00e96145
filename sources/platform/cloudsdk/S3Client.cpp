#include "platform/cloudsdk/S3Client.h"

#include <utility>

namespace CloudSdk
{
S3Client::S3Client(Credentials credentials, ClientConfiguration config)
    : ServiceClient(std::move(credentials), std::move(config))
{
}

Outcome<ListObjectsResult> S3Client::ListObjects(const ListObjectsRequest& request) const
{
    RestRequest rest;
    rest.bucket = request.bucket;
    rest.query = {{"list-type", "2"}, {"prefix", request.prefix}};
    if (!request.continuationToken.empty())
        rest.query.emplace_back("continuation-token", request.continuationToken);
    if (request.maxKeys > 0)
        rest.query.emplace_back("max-keys", std::to_string(request.maxKeys));
    const Outcome<RestAnswer> answer = Send(rest);
    if (!answer.IsSuccess())
        return answer.GetError();
    return ParseListObjects(answer.GetResult().body);
}

Outcome<NoResult> S3Client::DeleteObject(const DeleteObjectRequest& request) const
{
    if (request.key.empty())
        return CloudError{kInvalidRequest, "No key given", 0};
    RestRequest rest;
    rest.method = "DELETE";
    rest.bucket = request.bucket;
    rest.key = request.key;
    const Outcome<RestAnswer> answer = Send(rest);
    if (!answer.IsSuccess())
        return answer.GetError();
    return NoResult{};
}

Outcome<NoResult> S3Client::PutObject(const std::string& bucket, const std::string& key, std::string body,
                                      const std::string& contentType, const std::atomic<bool>* cancel,
                                      std::function<void(uint64_t, uint64_t)> progress) const
{
    RestRequest rest;
    rest.method = "PUT";
    rest.bucket = bucket;
    rest.key = key;
    rest.body = std::move(body);
    rest.headers = {{"Content-Type", contentType}};
    rest.cancel = cancel;
    rest.progress = std::move(progress);
    const Outcome<RestAnswer> answer = Send(rest);
    if (!answer.IsSuccess())
        return answer.GetError();
    return NoResult{};
}

Outcome<std::string> S3Client::CreateMultipartUpload(const std::string& bucket, const std::string& key,
                                                     const std::string& contentType) const
{
    RestRequest rest;
    rest.method = "POST";
    rest.bucket = bucket;
    rest.key = key;
    rest.query = {{"uploads", ""}};
    rest.headers = {{"Content-Type", contentType}};
    const Outcome<RestAnswer> answer = Send(rest);
    if (!answer.IsSuccess())
        return answer.GetError();
    return ParseInitiateMultipartUpload(answer.GetResult().body);
}

Outcome<std::string> S3Client::UploadPart(const std::string& bucket, const std::string& key,
                                          const std::string& uploadId, int partNumber, std::string body,
                                          const std::atomic<bool>* cancel,
                                          std::function<void(uint64_t, uint64_t)> progress) const
{
    RestRequest rest;
    rest.method = "PUT";
    rest.bucket = bucket;
    rest.key = key;
    rest.query = {{"partNumber", std::to_string(partNumber)}, {"uploadId", uploadId}};
    rest.body = std::move(body);
    rest.cancel = cancel;
    rest.progress = std::move(progress);
    const Outcome<RestAnswer> answer = Send(rest);
    if (!answer.IsSuccess())
        return answer.GetError();
    const auto tag = answer.GetResult().headers.find("etag");
    if (tag == answer.GetResult().headers.end() || tag->second.empty())
        return CloudError{kMalformedAnswer, "Malformed answer from the object store: a part without an ETag", 0};
    return tag->second;
}

Outcome<NoResult> S3Client::CompleteMultipartUpload(const std::string& bucket, const std::string& key,
                                                    const std::string& uploadId,
                                                    const std::vector<CompletedPart>& parts) const
{
    RestRequest rest;
    rest.method = "POST";
    rest.bucket = bucket;
    rest.key = key;
    rest.query = {{"uploadId", uploadId}};
    rest.body = CompleteMultipartUploadBody(parts);
    const Outcome<RestAnswer> answer = Send(rest);
    if (!answer.IsSuccess())
        return answer.GetError();
    return ParseCompleteMultipartUpload(answer.GetResult().body);
}

Outcome<NoResult> S3Client::AbortMultipartUpload(const std::string& bucket, const std::string& key,
                                                 const std::string& uploadId) const
{
    RestRequest rest;
    rest.method = "DELETE";
    rest.bucket = bucket;
    rest.key = key;
    rest.query = {{"uploadId", uploadId}};
    const Outcome<RestAnswer> answer = Send(rest);
    if (!answer.IsSuccess())
        return answer.GetError();
    return NoResult{};
}

Outcome<NoResult> S3Client::GetObject(const std::string& bucket, const std::string& key,
                                      std::function<bool(const char*, size_t)> sink, const std::atomic<bool>* cancel,
                                      std::function<void(uint64_t, uint64_t)> progress) const
{
    RestRequest rest;
    rest.bucket = bucket;
    rest.key = key;
    rest.sink = std::move(sink);
    rest.cancel = cancel;
    rest.progress = std::move(progress);
    const Outcome<RestAnswer> answer = Send(rest);
    if (!answer.IsSuccess())
        return answer.GetError();
    return NoResult{};
}
} // namespace CloudSdk
