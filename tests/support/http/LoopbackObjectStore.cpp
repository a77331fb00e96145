#include "support/http/LoopbackObjectStore.h"

#include "support/http/SignatureV4.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

namespace ZvTest
{
namespace
{
std::string XmlEscape(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

HttpReply XmlReply(const std::string& body, int status = 200)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "application/xml";
    return reply;
}

std::string Value(const std::multimap<std::string, std::string>& query, const std::string& name)
{
    const auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}
} // namespace

LoopbackObjectStore::LoopbackObjectStore(std::string accessKey, std::string secretKey, std::string sessionToken,
                                         std::string region)
    : m_accessKey(std::move(accessKey)), m_secretKey(std::move(secretKey)), m_sessionToken(std::move(sessionToken)),
      m_region(std::move(region))
{
    m_server.HandleOthers([this](const HttpExchange& exchange) { return Serve(exchange); });
}

LoopbackObjectStore::~LoopbackObjectStore()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_released.notify_all();
}

std::string LoopbackObjectStore::Endpoint() const
{
    return m_server.Url("");
}

void LoopbackObjectStore::PutObject(const std::string& bucket, const std::string& key, const std::string& data)
{
    std::lock_guard lock(m_mutex);
    m_buckets[bucket][key] = data;
}

std::optional<std::string> LoopbackObjectStore::GetObject(const std::string& bucket, const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_buckets.find(bucket);
    if (found == m_buckets.end() || !found->second.count(key))
        return std::nullopt;
    return found->second.at(key);
}

std::vector<std::string> LoopbackObjectStore::Keys(const std::string& bucket) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> keys;
    const auto found = m_buckets.find(bucket);
    if (found != m_buckets.end())
        for (const auto& object : found->second)
            keys.push_back(object.first);
    return keys;
}

size_t LoopbackObjectStore::OpenUploads() const
{
    std::lock_guard lock(m_mutex);
    return m_uploads.size();
}

size_t LoopbackObjectStore::HeldParts() const
{
    std::lock_guard lock(m_mutex);
    size_t parts = 0;
    for (const auto& upload : m_uploads)
        parts += upload.second.parts.size();
    return parts;
}

void LoopbackObjectStore::SetPageSize(int keys)
{
    std::lock_guard lock(m_mutex);
    m_pageSize = keys;
}

void LoopbackObjectStore::SetIntercept(Intercept intercept)
{
    std::lock_guard lock(m_mutex);
    m_intercept = std::move(intercept);
}

void LoopbackObjectStore::FailNext(int count, const std::string& code, int status, const std::string& method)
{
    std::lock_guard lock(m_mutex);
    m_failCount = count;
    m_failCode = code;
    m_failStatus = status;
    m_failMethod = method;
}

void LoopbackObjectStore::HoldTransfers(bool hold)
{
    {
        std::lock_guard lock(m_mutex);
        m_hold = hold;
    }
    m_released.notify_all();
}

void LoopbackObjectStore::Release()
{
    HoldTransfers(false);
}

int LoopbackObjectStore::Waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

std::vector<LoopbackObjectStore::Seen> LoopbackObjectStore::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_seen;
}

HttpReply LoopbackObjectStore::ErrorReply(int status, const std::string& code, const std::string& message)
{
    return XmlReply("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + XmlEscape(code) +
                        "</Code><Message>" + XmlEscape(message) + "</Message><RequestId>1</RequestId></Error>",
                    status);
}

bool LoopbackObjectStore::VerifySignature(const HttpExchange& exchange, std::string& why) const
{
    return VerifySignatureV4(exchange, SigningKey{m_accessKey, m_secretKey, m_sessionToken, m_region, "s3"}, why);
}

void LoopbackObjectStore::WaitIfHeld()
{
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_released.wait(lock, [this] { return !m_hold || m_stopping; });
    --m_waiting;
}

HttpReply LoopbackObjectStore::Serve(const HttpExchange& exchange)
{
    std::string why;
    const bool valid = VerifySignature(exchange, why);
    Intercept intercept;
    {
        std::lock_guard lock(m_mutex);
        m_seen.push_back(Seen{exchange, valid});
        intercept = m_intercept;
    }
    if (!valid)
        return ErrorReply(403, "SignatureDoesNotMatch",
                          "The request signature we calculated does not match the signature you provided (" + why + ")");
    if (intercept)
        if (std::optional<HttpReply> reply = intercept(exchange))
            return *reply;
    {
        std::lock_guard lock(m_mutex);
        if (m_failCount > 0 && (m_failMethod.empty() || m_failMethod == exchange.method))
        {
            --m_failCount;
            return ErrorReply(m_failStatus, m_failCode, "Failing on request (" + m_failCode + ")");
        }
    }

    const size_t mark = exchange.target.find('?');
    const std::string path = UrlDecode(exchange.target.substr(0, mark));
    std::multimap<std::string, std::string> query;
    if (mark != std::string::npos)
    {
        std::stringstream text(exchange.target.substr(mark + 1));
        std::string item;
        while (std::getline(text, item, '&'))
        {
            const size_t equals = item.find('=');
            query.emplace(UrlDecode(item.substr(0, equals)),
                          equals == std::string::npos ? std::string() : UrlDecode(item.substr(equals + 1)));
        }
    }
    if (path.size() < 2 || path[0] != '/')
        return ErrorReply(400, "InvalidURI", "No bucket");
    const size_t slash = path.find('/', 1);
    const std::string bucket = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string key = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    return Answer(exchange.method, bucket, key, query, exchange);
}

HttpReply LoopbackObjectStore::Answer(const std::string& method, const std::string& bucket, const std::string& key,
                                      const std::multimap<std::string, std::string>& query,
                                      const HttpExchange& exchange)
{
    if (method == "GET" && key.empty())
    {
        std::lock_guard lock(m_mutex);
        const std::string prefix = Value(query, "prefix");
        const std::string token = Value(query, "continuation-token");
        int page = m_pageSize;
        if (query.count("max-keys"))
            page = std::min(page, std::stoi(Value(query, "max-keys")));
        std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListBucketResult "
                           "xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Name>" +
                           XmlEscape(bucket) + "</Name><Prefix>" + XmlEscape(prefix) + "</Prefix>";
        const std::map<std::string, std::string>& objects = m_buckets[bucket];
        // The token is the last key of the page before.
        auto it = token.empty() ? objects.lower_bound(prefix) : objects.upper_bound(token);
        int count = 0;
        std::string last;
        for (; it != objects.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        {
            if (count == page)
                break;
            body += "<Contents><Key>" + XmlEscape(it->first) + "</Key><Size>" + std::to_string(it->second.size()) +
                    "</Size><StorageClass>STANDARD</StorageClass></Contents>";
            last = it->first;
            ++count;
        }
        const bool truncated = it != objects.end() && it->first.compare(0, prefix.size(), prefix) == 0;
        body += "<KeyCount>" + std::to_string(count) + "</KeyCount><MaxKeys>" + std::to_string(page) +
                "</MaxKeys><IsTruncated>" + (truncated ? "true" : "false") + "</IsTruncated>";
        if (truncated)
            body += "<NextContinuationToken>" + XmlEscape(last) + "</NextContinuationToken>";
        return XmlReply(body + "</ListBucketResult>");
    }
    if (key.empty())
        return ErrorReply(400, "InvalidRequest", "No key");

    if (method == "POST" && query.count("uploads"))
    {
        std::lock_guard lock(m_mutex);
        const std::string id = "upload-" + std::to_string(m_nextUpload++);
        m_uploads[id] = Upload{bucket, key, {}};
        return XmlReply("<InitiateMultipartUploadResult><Bucket>" + XmlEscape(bucket) + "</Bucket><Key>" +
                        XmlEscape(key) + "</Key><UploadId>" + id + "</UploadId></InitiateMultipartUploadResult>");
    }
    if (method == "PUT" && query.count("uploadId"))
    {
        WaitIfHeld();
        std::lock_guard lock(m_mutex);
        const auto upload = m_uploads.find(Value(query, "uploadId"));
        if (upload == m_uploads.end())
            return ErrorReply(404, "NoSuchUpload", "No such upload");
        const int part = std::stoi(Value(query, "partNumber"));
        upload->second.parts[part] = exchange.body;
        HttpReply reply;
        reply.headers.emplace_back("ETag", "\"" + upload->first + "-" + std::to_string(part) + "\"");
        return reply;
    }
    if (method == "POST" && query.count("uploadId"))
    {
        std::lock_guard lock(m_mutex);
        const auto upload = m_uploads.find(Value(query, "uploadId"));
        if (upload == m_uploads.end())
            return ErrorReply(404, "NoSuchUpload", "No such upload");
        std::string data;
        for (const auto& part : upload->second.parts)
            data += part.second;
        m_buckets[bucket][key] = data;
        m_uploads.erase(upload);
        return XmlReply("<CompleteMultipartUploadResult><Key>" + XmlEscape(key) + "</Key></CompleteMultipartUploadResult>");
    }
    if (method == "DELETE" && query.count("uploadId"))
    {
        std::lock_guard lock(m_mutex);
        if (!m_uploads.erase(Value(query, "uploadId")))
            return ErrorReply(404, "NoSuchUpload", "No such upload");
        HttpReply reply;
        reply.status = 204;
        return reply;
    }
    if (method == "PUT")
    {
        WaitIfHeld();
        std::lock_guard lock(m_mutex);
        m_buckets[bucket][key] = exchange.body;
        HttpReply reply;
        reply.headers.emplace_back("ETag", "\"object\"");
        return reply;
    }
    if (method == "DELETE")
    {
        std::lock_guard lock(m_mutex);
        m_buckets[bucket].erase(key);
        HttpReply reply;
        reply.status = 204;
        return reply;
    }
    if (method == "GET")
    {
        bool hold = false;
        std::optional<std::string> data;
        {
            std::lock_guard lock(m_mutex);
            hold = m_hold;
            const auto found = m_buckets[bucket].find(key);
            if (found != m_buckets[bucket].end())
                data = found->second;
        }
        if (!data)
            return ErrorReply(404, "NoSuchKey", "The specified key does not exist.");
        // A held read announces its length and sends nothing until the server stops.
        if (hold)
            return HttpReply::Stalled(data->size() + 1);
        HttpReply reply;
        reply.body = *data;
        reply.contentType = "application/octet-stream";
        return reply;
    }
    return ErrorReply(405, "MethodNotAllowed", "Not allowed");
}
} // namespace ZvTest
