#pragma once

#include "online/ConnectionSettings.h"
#include "online/CurlInstance.h"
#include "online/UrlRequest.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace WebUtils
{
class UrlConnection;
using UrlConnectionPtr = std::shared_ptr<UrlConnection>;

// The process-wide HTTP service: a first-in, first-out queue of requests served by a
// fixed number of workers, each with a connection of its own. Nothing is retried.
// A host that never starts the application (a script using a reader or a supplier on
// its own) gets the application's workers with its first request.
class Service
{
public:
    // The workers the application starts, and a first request without Init.
    static constexpr int kApplicationWorkers = 2;

    // The caller's data, kept alive until the request's finished callback has run.
    class CustomPayload
    {
    public:
        virtual ~CustomPayload() = default;
    };
    using CustomPayloadPtr = std::shared_ptr<CustomPayload>;

    // One queue entry.
    struct ResponceRequestBond
    {
        UrlRequest request;
        UrlResponsePtr response;
        CustomPayloadPtr payload;
    };

    static Service& GetInstance();

    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Creates the connections and starts the workers. While workers run a second call
    // is refused with a warning (silently when a first request started as many with the
    // default settings, which the application's start also uses); after Shutdown it
    // starts them afresh.
    void Init(int workerCount, const ConnectionSettings& settings = ConnectionSettings());
    // Queues the request and returns its response at once. Before any Init or
    // Shutdown, starts the application's workers first.
    UrlResponsePtr AddRequest(UrlRequest request);
    UrlResponsePtr AddRequest(UrlRequest request, CustomPayloadPtr payload);
    // The same, with the progress and size callbacks set first.
    UrlResponsePtr AddRequest(UrlRequest request, UrlRequest::ProgressCallback progress,
                              UrlRequest::SizeCallback size);
    // The same, with the finished callback set first.
    UrlResponsePtr AddRequest(UrlRequest request, UrlRequest::FinishedCallback finished);
    // A request that carries the header line "token-authorization" with the token.
    UrlRequest NewRequest() const;
    void SetToken(const std::string& token);
    // Withdraws a queued request or stops a running one.
    void Cancel(const UrlRequest& request);
    void CancelAll();
    // True when the queue is empty and no connection runs.
    bool Finished();
    void OnRequestFinished(ResponceRequestBond& bond);
    // Withdraws the queue, stops the running transfers and joins the workers; later
    // requests are withdrawn at once until the next Init.
    void Shutdown();

private:
    Service();
    ~Service();

    void StartOnFirstUse();
    // Expects m_lifeMutex to be held.
    void InitLocked(int workerCount, const ConnectionSettings& settings);
    bool PopRequest(ResponceRequestBond& bond);
    void WorkerLoop(size_t index);
    static void Withdraw(std::deque<ResponceRequestBond>& withdrawn);

    CurlInstance m_curl;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
    std::vector<UrlConnectionPtr> m_connections;
    std::deque<ResponceRequestBond> m_queue;
    std::mutex m_queueMutex;
    std::condition_variable m_queueCondition;
    // Serialises Init and Shutdown, which start and join the workers.
    std::mutex m_lifeMutex;
    // Set by the first Init or Shutdown, or by the start on first use.
    std::atomic<bool> m_configured{false};
    bool m_startedOnFirstUse = false;
    int m_workerCount = 0;
    mutable std::mutex m_tokenMutex;
    std::string m_token;
};
} // namespace WebUtils
