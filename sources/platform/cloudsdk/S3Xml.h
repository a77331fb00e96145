#pragma once

#include "platform/cloudsdk/Outcome.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CloudSdk
{
struct S3Object
{
    std::string key;
    uint64_t size = 0;
};

// One page of a listing.
struct ListObjectsResult
{
    std::vector<S3Object> contents;
    bool isTruncated = false;
    std::string nextContinuationToken;
};

// The store's answers as XML. Each parser fails on text that is not XML, lacks the
// elements it needs or holds a number that does not parse.

// "<Error><Code/><Message/></Error>"; anything else gives the layer's name for a
// malformed answer and no message.
CloudError ParseErrorAnswer(const std::string& xml);
Outcome<ListObjectsResult> ParseListObjects(const std::string& xml);
// The upload id of "InitiateMultipartUploadResult".
Outcome<std::string> ParseInitiateMultipartUpload(const std::string& xml);
// The store may answer the completion with status 200 and an error inside.
Outcome<NoResult> ParseCompleteMultipartUpload(const std::string& xml);

struct CompletedPart
{
    int partNumber = 0;
    std::string eTag;
};
std::string CompleteMultipartUploadBody(const std::vector<CompletedPart>& parts);
} // namespace CloudSdk
