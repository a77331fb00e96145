#include "platform/links/LinkSocket.h"

#include "platform/ipc/IpcEndpoint.h"

#include <nng/protocol/pair0/pair.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <climits>
#include <cstdint>
#include <random>
#include <thread>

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
// this often: the listener answers a repeated delivery with its report once it has one.
constexpr int kOutcomeAskMs = 250;
// A sender that heard nothing sends its text again after this long.
constexpr int kResendMs = 500;
// How long a sender that is done waits for the answers still owed to it.
constexpr int kQuietMs = 1000;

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
        // Each message gets one answer and nothing else comes unasked, so that a sender
        // that has its answers knows nothing more is on its way when it closes: the
        // report on the text once there is one, and otherwise word that the engine has
        // the text. A sender that has gone misses nothing.
        if (repeated && id == m_lastDelivery && !m_lastReport.empty())
            nng_send(m_socket, m_lastReport.data(), m_lastReport.size(), NNG_FLAG_NONBLOCK);
        else
            nng_send(m_socket, const_cast<char*>(kTaken), sizeof(kTaken), NNG_FLAG_NONBLOCK);
    }
    return texts;
}

void LinkListener::Report(const std::string& outcome)
{
    if (!m_open)
        return;
    // The delivery's mark tells the sender the report is its own, not a report meant
    // for a sender that gave up before it came. The sender asks for it: it goes as the
    // answer to the text's next arrival.
    m_lastReport = kOutcomePrefix + m_lastDelivery + ":" + outcome;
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

int MillisecondsUntil(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return int(std::clamp<int64_t>(left.count(), 1, INT32_MAX));
}

// The sender's end of the link socket, one connection for the whole delivery, so that
// an answer that comes late still comes to it (the library makes the connection again
// when the engine turned it away while it held another sender).
//
// It closes only with nothing on its way to it: the library (nng 1.5.2) waits forever
// in the close of a connection on which a message is arriving, for a receive that it
// has itself stopped. The listener answers each message once and sends nothing unasked,
// so the sender counts the answers owed to it on the connection there is, and closes
// once it has them all, or once it has waited long enough for an engine that is stuck.
// A connection the engine dropped owes nothing, and one the library is making again is
// waited for too: closing it half made would end the engine's listening for good.
class SenderConnection
{
public:
    SenderConnection() = default;
    ~SenderConnection() { Close(); }
    SenderConnection(const SenderConnection&) = delete;
    SenderConnection& operator=(const SenderConnection&) = delete;

    // Connects to the listener at the address; false with the reason when none is there.
    bool Open(const std::string& address, std::string& error)
    {
        if (nng_pair0_open(&m_socket) != 0)
        {
            error = "cannot open a socket to the engine";
            return false;
        }
        m_open = true;
        if (!m_peers.Watch(m_socket, false))
        {
            error = "cannot set up a socket to the engine";
            return false;
        }
        const int dialed = nng_dial(m_socket, address.c_str(), nullptr, 0);
        if (dialed != 0)
        {
            error = "no Zovista engine is running for this user (" + address + ": " + nng_strerror(dialed) + ")";
            return false;
        }
        return true;
    }

    // Sends the message, waiting until the end for a connection to take it.
    bool Send(const std::string& message, std::chrono::steady_clock::time_point end)
    {
        if (nng_socket_set_ms(m_socket, NNG_OPT_SENDTIMEO, MillisecondsUntil(end)) != 0 ||
            nng_send(m_socket, const_cast<char*>(message.data()), message.size(), 0) != 0)
            return false;
        const uint32_t peer = m_peers.CurrentPeer();
        if (peer != m_owingPeer)
        {
            m_owingPeer = peer;
            m_owed = 0;
        }
        ++m_owed;
        return true;
    }

    // The next answer, waiting until the end at most.
    bool Receive(std::chrono::steady_clock::time_point end, std::string& answer)
    {
        char* bytes = nullptr;
        size_t size = 0;
        if (nng_socket_set_ms(m_socket, NNG_OPT_RECVTIMEO, MillisecondsUntil(end)) != 0 ||
            nng_recv(m_socket, &bytes, &size, NNG_FLAG_ALLOC) != 0)
            return false;
        answer.assign(bytes, size);
        nng_free(bytes, size);
        if (m_owed > 0)
            --m_owed;
        return true;
    }

private:
    void Close()
    {
        if (!m_open)
            return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuietMs);
        std::string answer;
        while (std::chrono::steady_clock::now() < end)
        {
            const uint32_t peer = m_peers.CurrentPeer();
            if (peer != 0 && (peer != m_owingPeer || m_owed == 0))
                break;
            // Owed an answer, or no connection: one being made again comes soon.
            if (peer == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            else if (!Receive(std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)), answer))
                continue;
        }
        nng_close(m_socket);
        m_open = false;
    }

    NNGPeers m_peers;
    nng_socket m_socket = NNG_SOCKET_INITIALIZER;
    bool m_open = false;
    // The connection the last messages went to, and how many of them it has not answered.
    uint32_t m_owingPeer = 0;
    int m_owed = 0;
};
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
    const std::string delivery = NewDeliveryId();
    const std::string message = kDeliveryMark + delivery + text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    SenderConnection connection;
    if (!connection.Open(address, error))
        return false;

    // The text goes again now and then, as the same delivery, until the engine says it
    // has it: the engine takes one sender at a time, and a text sent while it was still
    // letting the previous sender go is lost. A late answer counts up to the deadline.
    bool taken = false;
    std::string answer;
    while (!taken && std::chrono::steady_clock::now() < deadline)
    {
        const auto stepEnd = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kResendMs));
        if (!connection.Send(message, stepEnd))
            continue;
        std::string report;
        while (!taken && connection.Receive(stepEnd, answer))
            taken = answer == std::string(kTaken, sizeof(kTaken)) || IsOutcomeOf(answer, delivery, report);
    }
    if (!taken)
    {
        error = "the engine did not answer within " + std::to_string(timeoutMs) + " ms";
        return false;
    }
    if (outcomeTimeoutMs <= 0 || IsOutcomeOf(answer, delivery, outcome))
        return true;

    // The report: the answer to the text sent again, once the engine has one.
    const auto outcomeEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(outcomeTimeoutMs);
    while (std::chrono::steady_clock::now() < outcomeEnd)
    {
        const auto askEnd = std::min(outcomeEnd, std::chrono::steady_clock::now() + std::chrono::milliseconds(kOutcomeAskMs));
        if (!connection.Send(message, askEnd))
            continue;
        while (connection.Receive(askEnd, answer))
            if (IsOutcomeOf(answer, delivery, outcome))
                return true;
        std::this_thread::sleep_until(askEnd);
    }
    error = "the engine took the link but said nothing of its outcome within " +
            std::to_string(outcomeTimeoutMs / 1000) + " s";
    return false;
}
} // namespace TQ::Platform
