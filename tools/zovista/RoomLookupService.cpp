#include "RoomLookupService.h"

#include "multiplayer/ServerSecretaryRelay.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

namespace
{
// A request larger than this, or one that has not arrived whole in this time, is
// closed unanswered.
constexpr size_t kMaxRequestBytes = 16384;
constexpr std::chrono::seconds kRequestTime{5};
// Connections waiting for the rest of their request, in all and from one address.
// Beyond either, the one that has waited longest goes: a request that arrives whole
// is answered in the poll that accepts it, so clients that open connections and send
// little or nothing cannot keep an asker's lookup out.
constexpr size_t kMaxConnections = 256;
constexpr size_t kMaxConnectionsPerAddress = 32;
// Connections accepted in one poll at most.
constexpr size_t kAcceptsPerPoll = 128;

std::string DottedText(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The value of the Content-Length field of the head; 0 without one, -1 when unreadable.
long BodyLength(const std::string& head)
{
    const std::string lower = Lower(head);
    const size_t field = lower.find("\r\ncontent-length:");
    if (field == std::string::npos)
        return 0;
    size_t at = field + 17;
    while (at < lower.size() && lower[at] == ' ')
        ++at;
    long length = 0;
    size_t digits = 0;
    while (at < lower.size() && std::isdigit(static_cast<unsigned char>(lower[at])) && digits < 9)
    {
        length = length * 10 + (lower[at] - '0');
        ++at;
        ++digits;
    }
    return digits == 0 ? -1 : length;
}

std::string Response(const char* status, const std::string& type, const std::string& body)
{
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
} // namespace

RoomLookupService::RoomLookupService(Room room) : m_room(std::move(room))
{
}

RoomLookupService::~RoomLookupService() = default;

bool RoomLookupService::Start(uint16_t port, std::string& error)
{
    auto listener = std::make_unique<TCPSocket>(TCPSocket::Role::Listening, port, 0, kAnyAddress);
    if (!listener->IsBound() || !listener->Listen())
    {
        error = "TCP port " + std::to_string(port) + " is in use or may not be used";
        return false;
    }
    m_listener = std::move(listener);
    return true;
}

std::string RoomLookupService::ServerRecord(const Room& room, uint32_t address, int userCount)
{
    Json::Value record(Json::objectValue);
    record["instance_id"] = room.name;
    record["public_ip"] = DottedText(address);
    record["region"] = "local";
    record["usercount"] = userCount;
    record["proc_hash"] = room.processorHash;
    if (room.udpPort != 0)
        record[ServerSecretaryRelay::kServerUDPPortMember] = room.udpPort;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, record);
}

bool RoomLookupService::IsLookupOf(const std::string& target, const std::string& accessCode)
{
    std::string path = target.substr(0, target.find('?'));
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    const std::string expected = "/serverApp/findPrivateInstance/" + accessCode;
    return !accessCode.empty() && path.size() >= expected.size() &&
           path.compare(path.size() - expected.size(), expected.size(), expected) == 0;
}

std::string RoomLookupService::AnswerTo(const std::string& request, uint32_t localAddress, bool& complete) const
{
    complete = false;
    const size_t headEnd = request.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return std::string();
    const std::string head = request.substr(0, headEnd + 2);
    const long bodyLength = BodyLength(head);
    if (bodyLength < 0)
    {
        complete = true;
        return Response("400 Bad Request", "text/plain", "unreadable length\n");
    }
    if (request.size() < headEnd + 4 + static_cast<size_t>(bodyLength))
        return std::string();
    complete = true;
    // "POST /serverApp/findPrivateInstance/<code>/ HTTP/1.1"
    const std::string line = head.substr(0, head.find("\r\n"));
    const size_t space = line.find(' ');
    const size_t secondSpace = space == std::string::npos ? std::string::npos : line.find(' ', space + 1);
    if (secondSpace == std::string::npos)
        return Response("400 Bad Request", "text/plain", "unreadable request\n");
    const std::string method = line.substr(0, space);
    const std::string target = line.substr(space + 1, secondSpace - space - 1);
    if (method != "POST" || !IsLookupOf(target, m_room.accessCode))
        return Response("404 Not Found", "text/plain", "no such room\n");
    return Response("200 OK", "application/json", ServerRecord(m_room, localAddress, m_userCount));
}

void RoomLookupService::Poll()
{
    if (!m_listener)
        return;
    for (size_t i = 0; i < kAcceptsPerPoll; ++i)
        m_listener->AcceptPending();
    const auto now = std::chrono::steady_clock::now();
    const std::vector<SocketHandle> connections = m_listener->GetConnections();
    std::erase_if(m_pending, [&](const auto& entry) {
        return std::find(connections.begin(), connections.end(), entry.first) == connections.end();
    });
    for (const SocketHandle connection : connections)
    {
        const auto [entry, fresh] = m_pending.try_emplace(connection, Pending{std::string(), now, 0});
        Pending& pending = entry->second;
        if (fresh)
            pending.address = m_listener->GetPeerAddress(connection);
        char buffer[4096];
        int received = 0;
        bool closed = false;
        while ((received = m_listener->Receive(connection, buffer, sizeof(buffer))) > 0)
            pending.received.append(buffer, static_cast<size_t>(received));
        // 0: the peer closed; negative and not "nothing yet": the socket closed it.
        if (received == 0 || (received < 0 && !Socket::IsWouldBlock(Socket::LastError())))
            closed = true;
        bool complete = false;
        const std::string answer = closed ? std::string()
                                          : AnswerTo(pending.received, Socket::QueryLocalAddress(connection), complete);
        if (complete)
        {
            // A short answer: the system takes it whole. What the asker sent after its
            // request is read first: a connection closed with unread bytes is reset,
            // and the reset can cost the asker the answer.
            m_listener->Send(connection, answer.data(), answer.size());
            while (m_listener->Receive(connection, buffer, sizeof(buffer)) > 0)
            {
            }
            closed = true;
        }
        else if (pending.received.size() > kMaxRequestBytes || now - pending.opened > kRequestTime)
            closed = true;
        if (closed)
            Close(connection);
    }
    KeepWithinBounds();
}

void RoomLookupService::Close(SocketHandle connection)
{
    m_listener->CloseConnection(connection, true);
    m_pending.erase(connection);
}

void RoomLookupService::KeepWithinBounds()
{
    for (;;)
    {
        std::map<uint32_t, size_t> perAddress;
        for (const auto& [connection, pending] : m_pending)
            ++perAddress[pending.address];
        const auto busiest = std::max_element(perAddress.begin(), perAddress.end(),
                                              [](const auto& a, const auto& b) { return a.second < b.second; });
        if (busiest == perAddress.end() ||
            (m_pending.size() <= kMaxConnections && busiest->second <= kMaxConnectionsPerAddress))
            return;
        // The address that holds the most gives up the connection that has waited longest.
        auto oldest = m_pending.end();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
            if (it->second.address == busiest->first &&
                (oldest == m_pending.end() || it->second.opened < oldest->second.opened))
                oldest = it;
        Close(oldest->first);
    }
}
