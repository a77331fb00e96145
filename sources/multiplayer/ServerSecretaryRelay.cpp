#include "multiplayer/ServerSecretaryRelay.h"

#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "online/backend/BackendService.h"
#include "startup/StateProcessorRegister.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "utilities/Str2Ip.h"

#include <json/json.h>

#include <cmath>
#include <exception>
#include <mutex>
#include <random>
#include <unordered_set>

namespace
{
constexpr char kCodeAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t kCodeAlphabetSize = sizeof(kCodeAlphabet) - 1;
constexpr size_t kCodeLength = 6;

std::mutex s_randomMutex;
ServerSecretaryRelay::RandomSource s_randomSource;

uint32_t NextRandom()
{
    std::lock_guard lock(s_randomMutex);
    if (s_randomSource)
        return s_randomSource();
    static std::random_device s_device;
    return s_device();
}

WebUtils::UrlRequest Request(int method, const std::string& address)
{
    WebUtils::UrlRequest request;
    request.SetMethod(method);
    request.SetUrl(address);
    return request;
}

// A missing or null member reads as empty; a member of another type fails the record.
bool ReadText(const Json::Value& record, const char* name, std::string& text)
{
    const Json::Value& member = record[name];
    if (member.isNull())
        text.clear();
    else if (member.isString())
        text = member.asString();
    else
        return false;
    return true;
}

bool ReadInt(const Json::Value& record, const char* name, int32_t& number)
{
    const Json::Value& member = record[name];
    if (member.isNull())
        number = 0;
    else if (member.isInt())
        number = member.asInt();
    else
        return false;
    return true;
}

bool ReadServer(const Json::Value& record, ServerInfo& server)
{
    if (!record.isObject())
        return false;
    std::string address;
    if (!ReadText(record, "instance_id", server.name) || !ReadText(record, "public_ip", address) ||
        !ReadText(record, "region", server.region) || !ReadInt(record, "usercount", server.userCount) ||
        !ReadText(record, "proc_hash", server.procHash))
        return false;
    server.address = str2ip(address);
    // The room's own datagram port, where the answer names it (a room's own lookup
    // does): the client then asks only there, and no other room on another port of
    // that address can answer for it. Without it the client asks on the ports it knows.
    const Json::Value& port = record[ServerSecretaryRelay::kServerUDPPortMember];
    if (port.isInt() && port.asInt() > 0 && port.asInt() <= 65535)
        server.port = static_cast<uint16_t>(port.asInt());
    return true;
}

bool ReadRoom(const Json::Value& record, PrivateRoomInfo& room)
{
    return record.isObject() && ReadInt(record, "year", room.year) && ReadInt(record, "month", room.month) &&
           ReadInt(record, "day", room.day) && ReadInt(record, "hour", room.hour) &&
           ReadInt(record, "minute", room.minute) && ReadText(record, "accessCode", room.accessCode);
}

bool ReadCode(const Json::Value& element, std::string& code)
{
    if (!element.isString())
        return false;
    code = element.asString();
    return true;
}

// The elements of a JSON array, each read into an entry; the list stays empty, with a
// warning, unless the answer is an array of readable elements within the length bound.
template <typename Entry, typename ReadEntry>
void ReadList(const WebUtils::UrlResponse& response, const char* operation, std::vector<Entry>& list,
              ReadEntry readEntry)
{
    list.clear();
    if (!Backend::IsStatusOk(response))
        return;
    const Json::Value answer = response.GetJson();
    if (!answer.isArray())
    {
        LogMessage(LogWarning, "The room service's answer to %s is not a JSON array", operation);
        return;
    }
    if (answer.size() > ServerSecretaryRelay::kMaxListLength)
    {
        LogMessage(LogWarning, "The room service's answer to %s lists %u entries, more than %zu", operation,
                   answer.size(), ServerSecretaryRelay::kMaxListLength);
        return;
    }
    std::vector<Entry> entries(answer.size());
    for (Json::ArrayIndex i = 0; i < answer.size(); ++i)
    {
        if (!readEntry(answer[i], entries[i]))
        {
            LogMessage(LogWarning, "Entry %u of the room service's answer to %s is malformed", i, operation);
            return;
        }
    }
    list = std::move(entries);
}

// The booked duration as the room service reads it: rounded up and wrapped to a signed
// 16-bit number. False for a duration that is not a number.
bool DurationPart(double duration, std::string& part)
{
    if (!std::isfinite(duration))
        return false;
    const double wrapped = std::fmod(std::ceil(duration), 65536.0);
    part = std::to_string(static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(wrapped))));
    return true;
}
} // namespace

ServerInfoList ServerSecretaryRelay::GetServerInfos()
{
    Json::Value document(Json::objectValue);
    document["Processor hash"] = StateProcessorRegister::GetProcessorHash();
    WebUtils::UrlRequest request =
        Request(WebUtils::UrlRequest::MethodPost, Backend::ServerAppUrl({"prepareAndSendRooms"}));
    request.SetData(Backend::CompactJson(document));

    ServerInfoList servers;
    Backend::Exchange(std::move(request), [&servers](const WebUtils::UrlResponse& response) {
        ReadList(response, "prepareAndSendRooms", servers, ReadServer);
    });
    return servers;
}

ServerInfo ServerSecretaryRelay::FindPrivateRoom(const std::string& accessCode)
{
    bool serviceReached = false;
    return FindPrivateRoom(accessCode, serviceReached);
}

ServerInfo ServerSecretaryRelay::FindPrivateRoom(const std::string& accessCode, bool& serviceReached)
{
    ServerInfo server;
    server.name = "DNE";
    serviceReached = false;
    Backend::Exchange(
        Request(WebUtils::UrlRequest::MethodPost, Backend::ServerAppUrl({"findPrivateInstance", accessCode})),
        [&server, &serviceReached](const WebUtils::UrlResponse& response) {
            // Any HTTP status is an answer of the service; none means it was not reached.
            serviceReached = !response.IsWithdrawn() && response.GetStatusCode() > 0;
            if (!Backend::IsStatusOk(response))
                return;
            ServerInfo found;
            if (ReadServer(response.GetJson(), found))
                server = found;
            else
            {
                LogMessage(LogWarning, "The room service's answer to findPrivateInstance is not a server record");
                server = ServerInfo();
            }
        });
    return server;
}

std::string ServerSecretaryRelay::GetAccessCode() const
{
    std::vector<std::string> listed;
    Backend::Exchange(Request(WebUtils::UrlRequest::MethodGet, Backend::ServerAppUrl({"getAccessCodes"})),
                      [&listed](const WebUtils::UrlResponse& response) {
                          ReadList(response, "getAccessCodes", listed, ReadCode);
                      });
    const std::unordered_set<std::string> inUse(listed.begin(), listed.end());
    std::string code = GenerateAccessCode();
    while (inUse.count(code))
        code = GenerateAccessCode();
    return code;
}

std::string ServerSecretaryRelay::GenerateAccessCode()
{
    std::string code;
    for (size_t i = 0; i < kCodeLength; ++i)
        code += kCodeAlphabet[NextRandom() % kCodeAlphabetSize];
    return code;
}

RoomInfoList ServerSecretaryRelay::GetPrivateRooms() const
{
    RoomInfoList rooms;
    Backend::Exchange(Request(WebUtils::UrlRequest::MethodPost,
                              Backend::ServerAppUrl({"getScheduledRoomsForKey", m_accountKey})),
                      [&rooms](const WebUtils::UrlResponse& response) {
                          ReadList(response, "getScheduledRoomsForKey", rooms, ReadRoom);
                      });
    return rooms;
}

bool ServerSecretaryRelay::SchedulePrivateInstance(const PrivateRoomInfo& room) const
{
    std::string duration;
    if (!DurationPart(room.duration, duration))
    {
        LogMessage(LogWarning, "A private room cannot be booked for a duration that is not a number");
        return false;
    }
    const std::string address = Backend::ServerAppUrl(
        {"schedulePrivateInstance", std::to_string(room.year), std::to_string(room.month), std::to_string(room.day),
         std::to_string(room.hour), std::to_string(room.minute), room.accessCode, m_accountKey, duration,
         StateProcessorRegister::GetProcessorHash()});
    bool accepted = false;
    Backend::Exchange(Request(WebUtils::UrlRequest::MethodPost, address),
                      [&accepted](const WebUtils::UrlResponse& response) {
                          accepted = Backend::IsStatusOk(response);
                      });
    return accepted;
}

bool ServerSecretaryRelay::DeleteScheduledRoom(const std::string& accessCode)
{
    bool cancelled = false;
    Backend::Exchange(
        Request(WebUtils::UrlRequest::MethodPost, Backend::ServerAppUrl({"cancelScheduledRoom", accessCode})),
        [&cancelled](const WebUtils::UrlResponse& response) { cancelled = Backend::IsStatusOk(response); });
    return cancelled;
}

bool ServerSecretaryRelay::checkValidRoomHash(const std::string& roomHash)
{
    bool valid = false;
    Backend::Exchange(
        Request(WebUtils::UrlRequest::MethodGet, Backend::ServerAppUrl({"checkValidRoomHash", roomHash})),
        [&valid](const WebUtils::UrlResponse& response) {
            std::string body;
            if (Backend::IsStatusOk(response))
                response.GetDataAsString(body);
            valid = body == "True";
        });
    return valid;
}

void ServerSecretaryRelay::DeleteTokenPath()
{
    try
    {
        TQ::FileSystem::Delete(kTokenFile, TQ::Location::ProgramData);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The cached token file could not be deleted: %s", error.what());
    }
}

void ServerSecretaryRelay::SetRandomSource(RandomSource source)
{
    std::lock_guard lock(s_randomMutex);
    s_randomSource = std::move(source);
}
