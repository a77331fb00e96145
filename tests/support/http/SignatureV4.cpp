#include "support/http/SignatureV4.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>
#include <vector>

namespace ZvTest
{
namespace
{
std::string Hex(const unsigned char* data, size_t size)
{
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i)
    {
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 15];
    }
    return out;
}

std::string Sha256Hex(const std::string& data)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return Hex(digest, sizeof digest);
}

std::string Hmac(const std::string& key, const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), digest, &length);
    return std::string(reinterpret_cast<char*>(digest), length);
}

std::string PercentDecodeText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i] == '+' ? ' ' : text[i];
    }
    return out;
}

std::string AwsEncode(const std::string& text)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text)
    {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value after "name=" in the Authorization field, up to the next comma.
std::string AuthorizationPart(const std::string& field, const std::string& name)
{
    const size_t at = field.find(name + "=");
    if (at == std::string::npos)
        return {};
    const size_t start = at + name.size() + 1;
    const size_t end = field.find(',', start);
    return Trim(field.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

} // namespace

std::string UrlDecode(const std::string& text)
{
    return PercentDecodeText(text);
}

bool VerifySignatureV4(const HttpExchange& exchange, const SigningKey& key, std::string& why)
{
    const std::string authorization = exchange.Header("Authorization");
    if (authorization.rfind("AWS4-HMAC-SHA256 ", 0) != 0)
    {
        why = "no version 4 signature";
        return false;
    }
    const std::string credential = AuthorizationPart(authorization, "Credential");
    const std::string signedHeaders = AuthorizationPart(authorization, "SignedHeaders");
    const std::string signature = AuthorizationPart(authorization, "Signature");
    const std::string date = exchange.Header("x-amz-date");
    const std::string scopeDate = date.substr(0, 8);
    const std::string scope = scopeDate + "/" + key.region + "/" + key.service + "/aws4_request";
    if (credential != key.accessKey + "/" + scope)
    {
        why = "credential scope " + credential;
        return false;
    }
    // The object store needs the payload's hash in a header; the other services take
    // the hash of the body as sent when there is none.
    std::string payloadHash = exchange.Header("x-amz-content-sha256");
    if (payloadHash.empty() && key.service != "s3")
        payloadHash = Sha256Hex(exchange.body);
    if (payloadHash.empty() || (payloadHash != "UNSIGNED-PAYLOAD" && payloadHash != Sha256Hex(exchange.body)))
    {
        why = "payload hash";
        return false;
    }
    if (!key.sessionToken.empty() && (exchange.Header("x-amz-security-token") != key.sessionToken ||
                                    (";" + signedHeaders + ";").find(";x-amz-security-token;") == std::string::npos))
    {
        why = "session token";
        return false;
    }

    const size_t mark = exchange.target.find('?');
    const std::string path = exchange.target.substr(0, mark);
    std::vector<std::pair<std::string, std::string>> pairs;
    if (mark != std::string::npos)
    {
        std::stringstream query(exchange.target.substr(mark + 1));
        std::string item;
        while (std::getline(query, item, '&'))
        {
            const size_t equals = item.find('=');
            pairs.emplace_back(AwsEncode(PercentDecodeText(item.substr(0, equals))),
                               equals == std::string::npos ? std::string() : AwsEncode(PercentDecodeText(item.substr(equals + 1))));
        }
    }
    std::sort(pairs.begin(), pairs.end());
    std::string canonicalQuery;
    for (const auto& [name, value] : pairs)
        canonicalQuery += (canonicalQuery.empty() ? "" : "&") + name + "=" + value;

    std::string canonicalHeaders;
    std::stringstream names(signedHeaders);
    std::string name;
    while (std::getline(names, name, ';'))
    {
        if (exchange.CountHeader(name) == 0)
        {
            why = "signed header " + name + " missing";
            return false;
        }
        canonicalHeaders += Lower(name) + ":" + Trim(exchange.Header(name)) + "\n";
    }
    const std::string canonical = exchange.method + "\n" + path + "\n" + canonicalQuery + "\n" + canonicalHeaders +
                                  "\n" + signedHeaders + "\n" + payloadHash;
    const std::string toSign = "AWS4-HMAC-SHA256\n" + date + "\n" + scope + "\n" + Sha256Hex(canonical);
    const std::string signingKey =
        Hmac(Hmac(Hmac(Hmac("AWS4" + key.secretKey, scopeDate), key.region), key.service), "aws4_request");
    const std::string expected = Hex(reinterpret_cast<const unsigned char*>(Hmac(signingKey, toSign).data()), 32);
    if (expected != signature)
    {
        why = "signature";
        return false;
    }
    return true;
}

} // namespace ZvTest
