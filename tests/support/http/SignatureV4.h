#pragma once

#include "support/http/LoopbackHttpServer.h"

#include <string>

namespace ZvTest
{
// What a stand-in of a cloud service checks a request's signature with.
struct SigningKey
{
    std::string accessKey;
    std::string secretKey;
    std::string sessionToken;
    std::string region;
    // "s3", "ec2", "ssm", ...
    std::string service;
};

// Computes the request's version-4 signature again for the key and compares it, as the
// real services do; false with the first mismatch named in why.
bool VerifySignatureV4(const HttpExchange& exchange, const SigningKey& key, std::string& why);

// Percent-decoding of a form or query text; "+" is a space.
std::string UrlDecode(const std::string& text);
} // namespace ZvTest
