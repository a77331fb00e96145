#include "platform/links/LinkSocket.h"

#include "platform/ipc/IpcEndpoint.h"

#include <nng/protocol/pair0/pair.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace TQ::Platform
{
namespace
{
// The listener's answer to each text it has read.
constexpr char kTaken[] = "taken";
// A report of what came of a text starts so; the rest is the report.
constexpr char kOutcomePrefix[] = "outcome:";
// A report follows the "taken" answer, which has to reach the sender first: it waits
// at most this long for the sender to read that.
constexpr int kReportSendMs = 250;
// A sender that heard no answer in time sends its text again; the text then comes
// marked as the same delivery so that the engine takes it once. The mark: this
// byte, which no link text holds, and sixteen characters the sender drew.
constexpr char kDeliveryMark = '\x1e';
constexpr size_t kDeliveryIdBytes = 16;
// How many deliveries the listener remembers: far more than can be retrying at once.
constexpr size_t kRememberedDeliveries = 64;
// A sender waiting for the report sends its text again, marked as the same delivery,
// this often: the listener answers a repeated delivery with its report once it has
// one, so a report that went to a connection the sender had already dropped, or that
// could not be sent in time, is not lost.
constexpr int kOutcomeAskMs = 1000;

std::string NewDeliveryId()
{
    std::random_device random;
    char id[kDeliveryIdBytes + 1];
    std::snprintf(id, sizeof(id), "%08x%08x", random(), random());
    return std::string(id, kDeliveryIdBytes);
}
}

std::string ReadLinkText(const void* data, size_t size)
{
    if (!data)
        return std::string();
    const char* text = static_cast<const char*>(data);
    const size_t bounded = size < kMaxLinkTextBytes ? size : kMaxLinkTextBytes;
    const void* zero = std::memchr(text, 0, bounded);
    return std::string(text, zero ? static_cast<const char*>(zero) - text : bounded);
}

LinkListener::~LinkListener()
{
    Stop();
}

bool LinkListener::Start(const std::string& configuredFolder, std::string& error)
{
    Stop();
    std::string address;
    if (!ResolveIpcAddress(kLinkAddress, configuredFolder, address, error))
        return false;
    if (nng_pair0_open(&m_socket) != 0)
    {
        error = "cannot open the link socket";
        return false;
    }
    m_open = true;
    nng_listener listener = NNG_LISTENER_INITIALIZER;
    if (!m_peers.Watch(m_socket, true) ||
        nng_socket_set_size(m_socket, NNG_OPT_RECVMAXSZ, kMaxLinkMessageBytes) != 0 ||
        nng_socket_set_ms(m_socket, NNG_OPT_SENDTIMEO, kReportSendMs) != 0 ||
        nng_listener_create(&listener, m_socket, address.c_str()) != 0 ||
        nng_listener_set_int(listener, NNG_OPT_IPC_PERMISSIONS, 0600) != 0)
    {
        error = "cannot set up the link socket " + address;
        Stop();
        return false;
    }
    const int started = nng_listener_start(listener, 0);
    // The address answers: an engine started earlier listens there and takes the links.
    m_heldByAnother = started == NNG_EADDRINUSE;
    if (started != 0)
    {
        error = "cannot listen at " + address + ": " + nng_strerror(started);
        Stop();
        return false;
    }
    return true;
}

void LinkListener::Stop()
{
    if (!m_open)
        return;
    nng_close(m_socket);
    m_socket = NNG_SOCKET_INITIALIZER;
    m_open = false;
}

std::vector<std::string> LinkListener::Poll()
{
    std::vector<std::string> texts;
    if (!m_open)
        return texts;
    for (;;)
    {
        nng_msg* message = nullptr;
        if (nng_recvmsg(m_socket, &message, NNG_FLAG_NONBLOCK) != 0)
            break;
        const char* body = static_cast<const char*>(nng_msg_body(message));
        size_t size = nng_msg_len(message);
        bool repeated = false;
        std::string id;
        if (body && size > kDeliveryIdBytes && body[0] == kDeliveryMark)
        {
            id.assign(body + 1, kDeliveryIdBytes);
            repeated = std::find(m_deliveries.begin(), m_deliveries.end(), id) != m_deliveries.end();
            if (!repeated)
            {
                m_deliveries.push_back(id);
                if (m_deliveries.size() > kRememberedDeliveries)
                    m_deliveries.pop_front();
            }
            body += 1 + kDeliveryIdBytes;
            size -= 1 + kDeliveryIdBytes;
        }
        if (!repeated)
        {
            texts.push_back(ReadLinkText(body, size));
            m_lastDelivery = id;
            m_lastReport.clear();
        }
        nng_msg_free(message);
        // The sender waits for this to know the engine has the text; a sender that
        // has gone misses nothing.
        nng_send(m_socket, const_cast<char*>(kTaken), sizeof(kTaken), NNG_FLAG_NONBLOCK);
        // A sender that gave up on its first connection and sent again missed the
        // report that went there: it gets it on this one.
        if (repeated && id == m_lastDelivery && !m_lastReport.empty())
            nng_send(m_socket, m_lastReport.data(), m_lastReport.size(), 0);
    }
    return texts;
}

void LinkListener::Report(const std::string& outcome)
{
    if (!m_open)
        return;
    // The delivery's mark tells the sender the report is its own, not a report meant
    // for a sender that gave up before it came.
    m_lastReport = kOutcomePrefix + m_lastDelivery + ":" + outcome;
    nng_send(m_socket, m_lastReport.data(), m_lastReport.size(), 0);
}

bool SendLink(const std::string& configuredFolder, const std::string& text, int timeoutMs, std::string& error)
{
    std::string outcome;
    return SendLinkAndWait(configuredFolder, text, timeoutMs, 0, outcome, error);
}

namespace
{
// The report on the delivery that the answer is, if it is one.
bool IsOutcomeOf(const std::string& answer, const std::string& delivery, std::string& outcome)
{
    const std::string expected = kOutcomePrefix + delivery + ":";
    if (answer.compare(0, expected.size(), expected) != 0)
        return false;
    outcome = answer.substr(expected.size());
    return true;
}

// Waits on the connected socket for the listener's report on the delivery (the
// message), asking for it again now and then; the "taken" answers that a text sent
// again brings are passed over.
bool ReceiveOutcome(nng_socket socket, const std::string& delivery, const std::string& message, int timeoutMs,
                    std::string& outcome)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int waitMs = int(std::clamp<int64_t>(left.count(), 1, kOutcomeAskMs));
        if (nng_socket_set_ms(socket, NNG_OPT_RECVTIMEO, waitMs) != 0)
            return false;
        char* answer = nullptr;
        size_t size = 0;
        const int received = nng_recv(socket, &answer, &size, NNG_FLAG_ALLOC);
        if (received == NNG_ETIMEDOUT)
        {
            // A send that cannot go out now is tried again at the next ask.
            nng_send(socket, const_cast<char*>(message.data()), message.size(), NNG_FLAG_NONBLOCK);
            continue;
        }
        if (received != 0)
            return false;
        const std::string text(answer, size);
        nng_free(answer, size);
        if (IsOutcomeOf(text, delivery, outcome))
            return true;
    }
    return false;
}
} // namespace

bool SendLinkAndWait(const std::string& configuredFolder, const std::string& text, int timeoutMs,
                     int outcomeTimeoutMs, std::string& outcome, std::string& error)
{
    outcome.clear();
    const size_t longestText = kMaxLinkMessageBytes - 1 - kDeliveryIdBytes;
    if (text.size() > longestText)
    {
        error = "the link text is longer than " + std::to_string(longestText) + " bytes";
        return false;
    }
    std::string address;
    if (!ResolveIpcAddress(kLinkAddress, configuredFolder, address, error))
        return false;
    // The listener takes one sender at a time: a sender that comes while the previous
    // one's connection is still being dropped is not heard, and tries again on a new
    // connection until the time is up.
    const std::string delivery = NewDeliveryId();
    const std::string message = kDeliveryMark + delivery + text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int attemptMs = int(std::clamp<int64_t>(left.count(), 1, 500));
        nng_socket socket = NNG_SOCKET_INITIALIZER;
        if (nng_pair0_open(&socket) != 0)
        {
            error = "cannot open a socket to the engine";
            return false;
        }
        bool sent = false;
        bool retry = false;
        const int dialed = nng_dial(socket, address.c_str(), nullptr, 0);
        if (dialed != 0)
            error = "no Zovista engine is running for this user (" + address + ": " + nng_strerror(dialed) + ")";
        else if (nng_socket_set_ms(socket, NNG_OPT_SENDTIMEO, attemptMs) != 0 ||
                 nng_socket_set_ms(socket, NNG_OPT_RECVTIMEO, attemptMs) != 0)
            error = "cannot set the socket's time-outs";
        else
        {
            char* answer = nullptr;
            size_t size = 0;
            if (nng_send(socket, const_cast<char*>(message.data()), message.size(), 0) == 0 &&
                nng_recv(socket, &answer, &size, NNG_FLAG_ALLOC) == 0)
            {
                sent = true;
                // The listener answers a text sent again with "taken" and, once it has
                // it, its report; the report may come first, and is then the answer.
                const std::string first(answer, size);
                nng_free(answer, size);
                if (outcomeTimeoutMs > 0 && !IsOutcomeOf(first, delivery, outcome) &&
                    !ReceiveOutcome(socket, delivery, message, outcomeTimeoutMs, outcome))
                {
                    sent = false;
                    error = "the engine took the link but said nothing of its outcome within " +
                            std::to_string(outcomeTimeoutMs / 1000) + " s";
                }
            }
            else
            {
                error = "the engine did not answer within " + std::to_string(timeoutMs) + " ms";
                retry = std::chrono::steady_clock::now() < deadline;
            }
        }
        nng_close(socket);
        if (!retry)
            return sent;
    }
}
} // namespace TQ::Platform
