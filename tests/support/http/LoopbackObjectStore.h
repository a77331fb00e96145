#pragma once

#include "support/http/LoopbackHttpServer.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ZvTest
{
// An object store on 127.0.0.1 that speaks the path-style REST interface the cloud
// layer uses (ListObjectsV2 with continuation, PUT, GET and DELETE of objects, the
// multipart upload). Every request's signature (version 4) is computed again for the
// store's key and compared, and a mismatch is refused with 403
// "SignatureDoesNotMatch", as the real store does.
class LoopbackObjectStore
{
public:
    LoopbackObjectStore(std::string accessKey, std::string secretKey, std::string sessionToken,
                        std::string region = "us-east-1");
    ~LoopbackObjectStore();

    LoopbackObjectStore(const LoopbackObjectStore&) = delete;
    LoopbackObjectStore& operator=(const LoopbackObjectStore&) = delete;

    // "http://127.0.0.1:<port>".
    std::string Endpoint() const;

    void PutObject(const std::string& bucket, const std::string& key, const std::string& data);
    std::optional<std::string> GetObject(const std::string& bucket, const std::string& key) const;
    std::vector<std::string> Keys(const std::string& bucket) const;
    // Multipart uploads begun and neither completed nor aborted, and the parts they hold.
    size_t OpenUploads() const;
    size_t HeldParts() const;
    // The largest number of keys one listing page returns (the store's own is 1000).
    void SetPageSize(int keys);

    // Runs before the store answers a request whose signature held; an answer given
    // here is sent instead.
    using Intercept = std::function<std::optional<HttpReply>(const HttpExchange&)>;
    void SetIntercept(Intercept intercept);
    // The next count requests with that method ("" any) get that error code.
    void FailNext(int count, const std::string& code, int status = 400, const std::string& method = "");
    // Object and part uploads and object reads wait, once their request has arrived,
    // until Release.
    void HoldTransfers(bool hold);
    void Release();
    // How many requests have arrived and are waiting.
    int Waiting() const;

    // Every request, with whether its signature held.
    struct Seen
    {
        HttpExchange exchange;
        bool signatureValid = false;
    };
    std::vector<Seen> Requests() const;

    static HttpReply ErrorReply(int status, const std::string& code, const std::string& message);

private:
    HttpReply Serve(const HttpExchange& exchange);
    bool VerifySignature(const HttpExchange& exchange, std::string& why) const;
    HttpReply Answer(const std::string& method, const std::string& bucket, const std::string& key,
                     const std::multimap<std::string, std::string>& query, const HttpExchange& exchange);
    void WaitIfHeld();

    const std::string m_accessKey;
    const std::string m_secretKey;
    const std::string m_sessionToken;
    const std::string m_region;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<std::string, std::map<std::string, std::string>> m_buckets;
    struct Upload
    {
        std::string bucket;
        std::string key;
        std::map<int, std::string> parts;
    };
    std::map<std::string, Upload> m_uploads;
    int m_nextUpload = 1;
    int m_pageSize = 1000;
    Intercept m_intercept;
    int m_failCount = 0;
    std::string m_failCode;
    int m_failStatus = 400;
    std::string m_failMethod;
    bool m_hold = false;
    bool m_stopping = false;
    int m_waiting = 0;
    std::vector<Seen> m_seen;
    // Last: it stops, and its threads leave Serve, before the members above go.
    LoopbackHttpServer m_server;
};
} // namespace ZvTest
