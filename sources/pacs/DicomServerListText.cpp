#include "pacs/DicomServerListText.h"

#include "misc/CommentedJson.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/diutil.h>

#include <json/reader.h>
#include <json/value.h>

#include <array>

namespace
{
constexpr std::array<const char*, 4> kMembers = {"name", "aeTitle", "host", "port"};

// A member that is neither a scalar nor absent cannot become a field's text.
bool IsTextual(const Json::Value& member)
{
    return !member.isArray() && !member.isObject();
}
} // namespace

std::string WriteDicomServerList(const std::vector<DicomServerInfo>& servers)
{
    // Left null until the first server arrives, which is why an empty list is "null".
    Json::Value list;
    for (const DicomServerInfo& server : servers)
    {
        Json::Value entry(Json::objectValue);
        entry["name"] = server.name;
        entry["aeTitle"] = server.aeTitle;
        entry["host"] = server.host;
        entry["port"] = server.port;
        list.append(entry);
    }
    return StyledJson(list);
}

std::vector<DicomServerInfo> ReadDicomServerList(const std::string& text)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    Json::Value list;
    std::string errors;
    if (!TQ::ParseJson(builder, text, list, errors))
        list = Json::Value();

    std::vector<DicomServerInfo> servers;
    if (!list.isArray() && !list.isObject())
        return servers;
    int index = 0;
    for (const Json::Value& element : list)
    {
        ++index;
        bool readable = element.isNull() || element.isObject();
        for (const char* member : kMembers)
            readable = readable && IsTextual(element[member]);
        if (!readable)
        {
            DCMNET_ERROR("Server " << index << " of the stored server list is left out: it is not an object of "
                                   << "texts, numbers or booleans");
            continue;
        }
        servers.push_back({element["name"].asString(), element["aeTitle"].asString(), element["host"].asString(),
                           element["port"].asString()});
    }
    return servers;
}
