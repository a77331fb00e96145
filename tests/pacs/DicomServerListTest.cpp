#include "DcmnetLog.h"
#include "PacsSettings.h"

#include "configsettings/ConfigManager.h"
#include "pacs/DICOMQuery.h"
#include "pacs/DicomServerListText.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{
using ZvTest::DcmnetLog;

auto Fields(const DicomServerInfo& server)
{
    return std::make_tuple(server.name, server.aeTitle, server.host, server.port);
}

std::vector<std::tuple<std::string, std::string, std::string, std::string>> Fields(
    const std::vector<DicomServerInfo>& servers)
{
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> fields;
    for (const DicomServerInfo& server : servers)
        fields.push_back(Fields(server));
    return fields;
}
} // namespace

TEST(DicomServerList, SaveThenLoadGivesEveryServerBackInOrderAndTellsListeners)
{
    ZvTest::PacsSettings settings;
    int changes = 0;
    ConfigManager::SetVariableChangedCallback([&changes] { ++changes; });
    const std::vector<DicomServerInfo> servers = {
        {"Main archive", "PACS1", "pacs.example", "104"},
        {"Quotes \" and \\ back", "", "127.0.0.1", "11112"},
        {"Ünïcode", "AE_2", "::1", "not a port"},
    };

    DICOMQuery query;
    query.SaveServers(servers);

    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Fields(query.LoadServers()), Fields(servers));
    EXPECT_TRUE(boost::filesystem::exists(settings.Folder() / "Zovista" / ConfigManager::kConfigFile));
}

TEST(DicomServerList, StoredTextIsStyledJsonOfStringMembersInKeyOrder)
{
    EXPECT_EQ(WriteDicomServerList({{"Main", "PACS1", "10.0.0.5", "104"}, {"Second", "AE2", "host", "4242"}}),
              "[\n"
              "   {\n"
              "      \"aeTitle\" : \"PACS1\",\n"
              "      \"host\" : \"10.0.0.5\",\n"
              "      \"name\" : \"Main\",\n"
              "      \"port\" : \"104\"\n"
              "   },\n"
              "   {\n"
              "      \"aeTitle\" : \"AE2\",\n"
              "      \"host\" : \"host\",\n"
              "      \"name\" : \"Second\",\n"
              "      \"port\" : \"4242\"\n"
              "   }\n"
              "]\n");
    EXPECT_EQ(WriteDicomServerList({}), "null\n");

    ZvTest::PacsSettings settings;
    DICOMQuery().SaveServers({});
    EXPECT_EQ(ConfigManager::GetStringVariable(DICOMQuery::kServerListSetting), "null\n");
    EXPECT_TRUE(DICOMQuery().LoadServers().empty());
}

TEST(DicomServerList, StoredTextsReadAsTheServersTheyHold)
{
    using Server = std::tuple<std::string, std::string, std::string, std::string>;
    const struct
    {
        std::string text;
        std::vector<Server> servers;
        bool logged;
    } cases[] = {
        {"", {}, false},
        {"null", {}, false},
        {"[{\"name\": \"A\"", {}, false},
        {"\"just text\"", {}, false},
        {"[]", {}, false},
        // Numbers and booleans read as their text; a missing member is empty.
        {"[{\"name\": \"A\", \"port\": 104, \"host\": true}]", {{"A", "", "true", "104"}}, false},
        // An object's member values come in key order.
        {"{\"b\": {\"name\": \"B\"}, \"a\": {\"name\": \"A\"}}", {{"A", "", "", ""}, {"B", "", "", ""}}, false},
        // Comments are allowed.
        {"// servers\n[{\"name\": \"A\" /* main */}]", {{"A", "", "", ""}}, false},
        // A null element is a server with no texts.
        {"[null]", {{"", "", "", ""}}, false},
        // An entry that cannot be read as texts is left out; the others stay.
        {"[{\"name\": \"A\"}, {\"name\": \"B\", \"port\": [104]}, {\"name\": \"C\"}]",
         {{"A", "", "", ""}, {"C", "", "", ""}},
         true},
        {"[{\"host\": {\"ip\": \"1.2.3.4\"}}, {\"name\": \"C\"}]", {{"C", "", "", ""}}, true},
        {"[\"PACS1\", 104, {\"name\": \"C\"}]", {{"C", "", "", ""}}, true},
    };
    ZvTest::PacsSettings settings;
    for (const auto& c : cases)
    {
        DcmnetLog log;
        ConfigManager::SetStringVariable(DICOMQuery::kServerListSetting, c.text);
        EXPECT_EQ(Fields(DICOMQuery().LoadServers()), c.servers) << c.text;
        EXPECT_EQ(log.Contains(DcmnetLog::Level::Error, "of the stored server list is left out"), c.logged)
            << c.text << "\n"
            << log.Text();
    }
}
