#include "online/Service.h"

#include "online/UrlConnection.h"
#include "online/UrlResponse.h"
#include "tqframework/logging/Logging.h"

#include <exception>

namespace WebUtils
{
Service& Service::GetInstance()
{
    static Service s_instance;
    return s_instance;
}

Service::Service() = default;

Service::~Service()
{
    Shutdown();
}

void Service::Init(int workerCount, const ConnectionSettings& settings)
{
    std::lock_guard life(m_lifeMutex);
    if (!m_workers.empty())
    {
        const bool sameAsFirstUse = m_startedOnFirstUse && workerCount == m_workerCount;
        m_startedOnFirstUse = false;
        if (!sameAsFirstUse)
            LogMessage(LogWarning, "The HTTP service already runs %d workers", m_workerCount);
        return;
    }
    InitLocked(workerCount, settings);
}

void Service::StartOnFirstUse()
{
    if (m_configured.load())
        return;
    std::lock_guard life(m_lifeMutex);
    if (m_configured.load())
        return;
    InitLocked(kApplicationWorkers, ConnectionSettings());
    m_startedOnFirstUse = true;
}

void Service::InitLocked(int workerCount, const ConnectionSettings& settings)
{
    m_configured.store(true);
    m_startedOnFirstUse = false;
    m_stop.store(false);
    m_workerCount = workerCount < 0 ? 0 : workerCount;
    {
        std::lock_guard lock(m_queueMutex);
        for (int j = 0; j < m_workerCount; ++j)
            m_connections.push_back(std::make_shared<UrlConnection>(settings));
    }
    for (int j = 0; j < m_workerCount; ++j)
        m_workers.emplace_back(&Service::WorkerLoop, this, static_cast<size_t>(j));
}

UrlResponsePtr Service::AddRequest(UrlRequest request)
{
    return AddRequest(std::move(request), CustomPayloadPtr());
}

UrlResponsePtr Service::AddRequest(UrlRequest request, CustomPayloadPtr payload)
{
    StartOnFirstUse();
    auto response = std::make_shared<UrlResponse>();
    {
        std::lock_guard lock(m_queueMutex);
        if (!m_stop.load())
        {
            m_queue.push_back({std::move(request), response, std::move(payload)});
            m_queueCondition.notify_one();
            return response;
        }
    }
    // The service has shut down: nothing would ever run the request.
    std::deque<ResponceRequestBond> withdrawn;
    withdrawn.push_back({std::move(request), response, std::move(payload)});
    Withdraw(withdrawn);
    return response;
}

UrlResponsePtr Service::AddRequest(UrlRequest request, UrlRequest::ProgressCallback progress,
                                   UrlRequest::SizeCallback size)
{
    request.SetOnProgress(std::move(progress));
    request.SetOnSize(std::move(size));
    return AddRequest(std::move(request), CustomPayloadPtr());
}

UrlResponsePtr Service::AddRequest(UrlRequest request, UrlRequest::FinishedCallback finished)
{
    request.SetOnFinished(std::move(finished));
    return AddRequest(std::move(request), CustomPayloadPtr());
}

UrlRequest Service::NewRequest() const
{
    UrlRequest request;
    std::lock_guard lock(m_tokenMutex);
    request.AddHeader("token-authorization", m_token);
    return request;
}

void Service::SetToken(const std::string& token)
{
    std::lock_guard lock(m_tokenMutex);
    m_token = token;
}

void Service::Cancel(const UrlRequest& request)
{
    std::deque<ResponceRequestBond> withdrawn;
    {
        std::lock_guard lock(m_queueMutex);
        for (auto entry = m_queue.begin(); entry != m_queue.end(); ++entry)
        {
            if (entry->request == request)
            {
                withdrawn.push_back(std::move(*entry));
                m_queue.erase(entry);
                break;
            }
        }
        for (const UrlConnectionPtr& connection : m_connections)
        {
            if (connection->HasUrlRequestAttached(request))
            {
                connection->CancelRequest();
                break;
            }
        }
    }
    Withdraw(withdrawn);
}

void Service::CancelAll()
{
    std::deque<ResponceRequestBond> withdrawn;
    {
        std::lock_guard lock(m_queueMutex);
        withdrawn.swap(m_queue);
        for (const UrlConnectionPtr& connection : m_connections)
            connection->CancelRequest();
    }
    Withdraw(withdrawn);
}

bool Service::Finished()
{
    std::lock_guard lock(m_queueMutex);
    if (!m_queue.empty())
        return false;
    for (const UrlConnectionPtr& connection : m_connections)
        if (connection->GetState() == UrlConnection::State::RUNNING)
            return false;
    return true;
}

void Service::OnRequestFinished(ResponceRequestBond& bond)
{
    bond.request.CallOnFinished(bond.response);
}

void Service::Shutdown()
{
    std::lock_guard life(m_lifeMutex);
    m_configured.store(true);
    m_startedOnFirstUse = false;
    std::deque<ResponceRequestBond> withdrawn;
    {
        std::lock_guard lock(m_queueMutex);
        withdrawn.swap(m_queue);
        for (const UrlConnectionPtr& connection : m_connections)
            connection->CancelRequest();
        m_stop.store(true);
        m_queueCondition.notify_all();
    }
    Withdraw(withdrawn);

    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
    std::lock_guard lock(m_queueMutex);
    m_connections.clear();
    m_workerCount = 0;
}

bool Service::PopRequest(ResponceRequestBond& bond)
{
    std::unique_lock lock(m_queueMutex);
    // The stop flag is looked at before waiting too: a worker that comes back from a
    // request after the shutdown's wake-up would otherwise sleep on the empty queue for ever.
    m_queueCondition.wait(lock, [this] { return m_stop.load() || !m_queue.empty(); });
    if (m_stop.load())
        return false;
    bond = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void Service::WorkerLoop(size_t index)
{
    UrlConnectionPtr connection;
    {
        std::lock_guard lock(m_queueMutex);
        connection = m_connections[index];
    }
    while (!m_stop.load())
    {
        ResponceRequestBond bond;
        if (!PopRequest(bond))
            break;
        if (m_stop.load())
        {
            std::deque<ResponceRequestBond> withdrawn;
            withdrawn.push_back(std::move(bond));
            Withdraw(withdrawn);
            break;
        }

        if (connection->AttachRequest(bond.request, bond.response))
            connection->RunRequest();

        // A throwing callback must not end the worker: the requests behind it still need one.
        try
        {
            OnRequestFinished(bond);
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "A finished callback of an HTTP request threw: %s", error.what());
            ZVLOG_LOCATION();
        }
        catch (...)
        {
            LogMessage(LogError, "A finished callback of an HTTP request threw");
            ZVLOG_LOCATION();
        }

        bond.request = UrlRequest();
        bond.response.reset();
        bond.payload.reset();
    }
}

void Service::Withdraw(std::deque<ResponceRequestBond>& withdrawn)
{
    for (ResponceRequestBond& bond : withdrawn)
    {
        bond.response->MarkWithdrawn();
        bond.request.CallOnWithdrawn();
    }
    withdrawn.clear();
}
} // namespace WebUtils
