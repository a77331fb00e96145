#include "ConfigTestSupport.h"
#include "FolderConfigFiles.h"

#include "configsettings/ConfigManager.h"

#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using ZvTest::ReadTextFile;
using ZvTest::WriteTextFile;

namespace
{
const std::string kDefaults = ZvTest::ConfigDocument("<int name=\"fromDefaults\" value=\"5\"/>\n"
                                       "<bool name=\"flag\" value=\"True\"/>\n"
                                       "<bool name=\"GrabMove\" value=\"False\"/>\n"
                                       "<bool name=\"grabMove\" value=\"True\"/>\n"
                                       "<float name=\"brightness\" value=\"0.75\"/>\n"
                                       "<string name=\"mode\" value=\"Normal\"/>\n");

// The defaults the application ships, the file a user's store is completed from.
boost::filesystem::path ShippedDefaultsFile()
{
    return boost::filesystem::path(ZV_ASSETS_DIR) / ConfigManager::kDefaultsFile;
}

// Every (type, name) element of a configuration document.
std::vector<std::pair<std::string, std::string>> ConfigElements(const std::string& text)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text.c_str())) << text;
    std::vector<std::pair<std::string, std::string>> elements;
    for (const pugi::xml_node& element : document.child("config").children())
        elements.emplace_back(element.name(), element.attribute("name").value());
    return elements;
}

class ConfigManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_files = std::make_shared<ZvTest::FolderConfigFiles>(m_dir / "resources", m_dir / "user");
        ConfigManager::SetFileAccess(m_files);
        ZvTest::ClearStore(ConfigManager::m_variables);
        ZvTest::ClearStore(ConfigManager::m_constants);
        ConfigManager::Init();
        WriteTextFile(m_files->ResourcePath(ConfigManager::kDefaultsFile), kDefaults);
    }

    void TearDown() override
    {
        ConfigManager::SetFileAccess(nullptr);
        ZvTest::ClearStore(ConfigManager::m_variables);
        ZvTest::ClearStore(ConfigManager::m_constants);
    }

    boost::filesystem::path UserFile(const std::string& name) const { return m_files->UserPath(name); }

    ZvTest::TempDir m_dir;
    std::shared_ptr<ZvTest::FolderConfigFiles> m_files;
};
} // namespace

TEST_F(ConfigManagerTest, FirstLoadTakesTheDefaultsAndWritesThemForTheUser)
{
    WriteTextFile(m_files->ResourcePath(ConfigManager::kConstantsFile),
                  ZvTest::ConfigDocument("<string name=\"backend\" value=\"https://example.invalid\"/>\n"));
    ConfigManager::LoadConfig();

    EXPECT_EQ(ConfigManager::GetIntVariable("fromDefaults"), 5);
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("brightness"), 0.75f);
    EXPECT_EQ(ConfigManager::GetStringVariable("mode"), "Normal");
    ASSERT_TRUE(boost::filesystem::exists(UserFile("config.xml")));
    EXPECT_FALSE(boost::filesystem::exists(UserFile(ConfigManager::TempFileName())));
    EXPECT_EQ(ReadTextFile(UserFile("config.xml")), ZvTest::SaveToString(ConfigManager::m_variables));

    // Constants go to their own store only.
    EXPECT_EQ(ConfigManager::m_constants.m_strings.size(), 1u);
    EXPECT_EQ(ConfigManager::m_variables.m_strings.count(VariableConfigurations::HashName("backend")), 0u);
}

TEST_F(ConfigManagerTest, LoadMergesTheUserFileAndCopiedBackupsWaitForIt)
{
    WriteTextFile(UserFile("config.xml"), ZvTest::ConfigDocument("<int name=\"fromDefaults\" value=\"9\"/>\n"));
    ConfigManager::SetIntVariable("onlyInMemory", 3);
    ConfigManager::LoadConfig();
    EXPECT_EQ(ConfigManager::GetIntVariable("fromDefaults"), 9); // the user's value, not the default
    EXPECT_EQ(ConfigManager::GetIntVariable("onlyInMemory"), 3);

    // The backup copy round trip: the replaced file is read only by the next load.
    const boost::filesystem::path copy = ConfigManager::CreateTempConfig();
    EXPECT_EQ(copy, UserFile("temp_config.xml"));
    EXPECT_EQ(ReadTextFile(copy), ReadTextFile(UserFile("config.xml")));
    WriteTextFile(copy, ZvTest::ConfigDocument("<int name=\"fromDefaults\" value=\"11\"/>\n"));
    ConfigManager::CopyTempToConfig();
    EXPECT_EQ(ReadTextFile(UserFile("config.xml")), ReadTextFile(copy));
    EXPECT_EQ(ConfigManager::GetIntVariable("fromDefaults"), 9);
    ConfigManager::LoadConfig();
    EXPECT_EQ(ConfigManager::GetIntVariable("fromDefaults"), 11);
    EXPECT_EQ(ConfigManager::GetIntVariable("onlyInMemory"), 3);
}

TEST_F(ConfigManagerTest, MissingVariableIsRepairedFromTheDefaultsOrReadsAsZero)
{
    const std::string first = "W: Trying to get a variable \"%s\" that does not exist!!! Trying to reset it\nFile:";
    const auto firstFor = [&](const std::string& name) {
        std::string text = first;
        return text.replace(text.find("%s"), 2, name);
    };
    const std::string second = "W: Reset of settings didn't help. Stopping\nFile:";

    ConfigManager::LoadConfig();
    const std::string loaded = ReadTextFile(UserFile("config.xml"));
    {
        // A default that came after the load (a newer build's) is repaired on first
        // read, in memory: the user's file stays as it was.
        WriteTextFile(m_files->ResourcePath(ConfigManager::kDefaultsFile),
                      ZvTest::ConfigDocument("<int name=\"addedLater\" value=\"5\"/>\n"));
        ZvTest::LogCapture log;
        EXPECT_EQ(ConfigManager::GetIntVariable("addedLater"), 5);
        EXPECT_TRUE(log.Contains(firstFor("addedLater"))) << log.Text();
        EXPECT_FALSE(log.Contains(second));
        EXPECT_EQ(ReadTextFile(UserFile("config.xml")), loaded);
        log.Clear();
        EXPECT_EQ(ConfigManager::GetIntVariable("addedLater"), 5);
        EXPECT_EQ(log.Text(), "");
        // The next save writes it with the rest.
        ConfigManager::SaveConfig();
        EXPECT_NE(ReadTextFile(UserFile("config.xml")).find("<int name=\"addedLater\" value=\"5\" />"),
                  std::string::npos);
    }

    ZvTest::LogCapture log;
    EXPECT_EQ(ConfigManager::GetIntVariable("absent"), 0);
    const std::string text = log.Text();
    const size_t firstAt = text.find(firstFor("absent"));
    ASSERT_NE(firstAt, std::string::npos) << text;
    EXPECT_NE(text.find(second, firstAt), std::string::npos) << text;

    // Each type is its own namespace: a bool read as an int is missing.
    log.Clear();
    EXPECT_EQ(ConfigManager::GetIntVariable("flag"), 0);
    EXPECT_TRUE(log.Contains(second));
    EXPECT_TRUE(ConfigManager::GetBoolVariable("flag"));
    EXPECT_EQ(ConfigManager::GetStringVariable("absent"), "");
    EXPECT_EQ(ConfigManager::GetVec3Variable("absent"), glm::vec3(0.0f));
    EXPECT_EQ(ConfigManager::GetVec2Variable("absent"), glm::vec2(0.0f));
    EXPECT_FALSE(ConfigManager::GetBoolVariable("absent"));

    // Names are case-sensitive.
    EXPECT_FALSE(ConfigManager::GetBoolVariable("GrabMove"));
    EXPECT_TRUE(ConfigManager::GetBoolVariable("grabMove"));
    ConfigManager::SetBoolVariable("GrabMove", true);
    ConfigManager::SetBoolVariable("grabMove", false);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("GrabMove"));
    EXPECT_FALSE(ConfigManager::GetBoolVariable("grabMove"));
}

// A script's process reads and writes settings without ever calling LoadConfig:
// every first access works on the user's file, and no read of any kind writes it.
TEST_F(ConfigManagerTest, AHostThatNeverLoadsWorksOnTheUsersFileAndReadingLeavesItAsItWas)
{
    // Written by hand: a comment, its own order, and spellings the store would not write.
    const std::string user = "<?xml version=\"1.0\"?>\n"
                             "<!-- my settings -->\n"
                             "<config>\n"
                             "  <string name='library' value='/opt/vendor/libread.so'/>\n"
                             "  <int name=\"fromDefaults\" value=\"09\"/>\n"
                             "  <bool name=\"flag\" value=\"1\"/>\n"
                             "  <float name=\"brightness\" value=\"1e400\"/>\n"
                             "</config>\n";
    const struct
    {
        const char* what;
        std::function<void()> access;
    } cases[] = {
        {"a value the user set", [] { EXPECT_EQ(ConfigManager::GetStringVariable("library"), "/opt/vendor/libread.so"); }},
        {"a value only the defaults hold", [] { EXPECT_EQ(ConfigManager::GetStringVariable("mode"), "Normal"); }},
        {"a value nobody holds", [] { EXPECT_EQ(ConfigManager::GetFloatVariable("nowhere"), 0.0f); }},
        {"a name held under another type", [] { EXPECT_EQ(ConfigManager::GetIntVariable("flag"), 0); }},
        {"values whose spelling the store would change",
         [] {
             EXPECT_EQ(ConfigManager::GetIntVariable("fromDefaults"), 9);
             EXPECT_TRUE(ConfigManager::GetBoolVariable("flag"));
             EXPECT_GT(ConfigManager::GetFloatVariable("brightness"), 1e38f);
         }},
        {"a load", [] { ConfigManager::LoadConfig(); }},
    };
    for (const auto& c : cases)
    {
        WriteTextFile(UserFile("config.xml"), user);
        ConfigManager::SetFileAccess(m_files); // as a process that has loaded nothing yet
        ZvTest::ClearStore(ConfigManager::m_variables);
        ZvTest::LogCapture log;
        c.access();
        EXPECT_EQ(ReadTextFile(UserFile("config.xml")), user) << c.what;
        EXPECT_FALSE(boost::filesystem::exists(UserFile(ConfigManager::TempFileName()))) << c.what;
    }

    // Without a user file, reads make none.
    boost::filesystem::remove(UserFile("config.xml"));
    ConfigManager::SetFileAccess(m_files);
    ZvTest::ClearStore(ConfigManager::m_variables);
    {
        ZvTest::LogCapture log;
        EXPECT_EQ(ConfigManager::GetStringVariable("mode"), "Normal");
        EXPECT_EQ(ConfigManager::GetStringVariable("nowhere"), "");
    }
    EXPECT_FALSE(boost::filesystem::exists(UserFile("config.xml")));
}

// A save changes in the user's file only the values this process set: what it did
// not set, also what another program changed since the load, stays as written.
TEST_F(ConfigManagerTest, ASaveChangesOnlyTheValuesSetAndKeepsTheRestOfTheUsersText)
{
    const std::string user = "<?xml version=\"1.0\"?>\n"
                             "<!-- my settings -->\n"
                             "<config>\n"
                             "  <string name='mode' value='Normal'/>  <!-- the usual one -->\n"
                             "  <int name=\"fromDefaults\" value=\"05\"/>\n"
                             "  <bool name=\"flag\" value=\"1\"/>\n"
                             "  <float name=\"brightness\" value=\".75\"/>\n"
                             "</config>\n";
    WriteTextFile(UserFile("config.xml"), user);
    ConfigManager::LoadConfig();
    // Set to what the file already reads as: the file's spelling stays.
    ConfigManager::SetIntVariable("fromDefaults", 5);
    ConfigManager::SetFloatVariable("brightness", 0.75f);
    ConfigManager::SetStringVariable("mode", "Stereo for PC");
    // Changed by the user in an editor while the process ran.
    std::string edited = user;
    edited.replace(edited.find("value=\"1\""), 9, "value=\"0\"");
    WriteTextFile(UserFile("config.xml"), edited);

    ConfigManager::SaveConfig();
    std::string expected = edited;
    expected.replace(expected.find("'Normal'"), 8, "'Stereo for PC'");
    // The defaults the file lacks follow its last element, with its indent.
    expected.replace(expected.find("</config>"), 0,
                     "  <bool name=\"GrabMove\" value=\"False\" />\n  <bool name=\"grabMove\" value=\"True\" />\n");
    EXPECT_EQ(ReadTextFile(UserFile("config.xml")), expected);

    // A save with nothing new leaves the file alone; a reset changes its one value.
    ConfigManager::SaveConfig();
    EXPECT_EQ(ReadTextFile(UserFile("config.xml")), expected);
    ConfigManager::ResetVariable("mode");
    expected.replace(expected.find("'Stereo for PC'"), 15, "'Normal'");
    EXPECT_EQ(ReadTextFile(UserFile("config.xml")), expected);
}

TEST_F(ConfigManagerTest, FailedWriteKeepsThePreviousFile)
{
    ConfigManager::SetIntVariable("value", 1);
    ConfigManager::SaveConfig();
    const std::string saved = ReadTextFile(UserFile("config.xml"));
    ASSERT_NE(saved.find("value=\"1\""), std::string::npos);

    const struct
    {
        const char* what;
        std::function<void(ZvTest::FolderConfigFiles&)> fail;
    } cases[] = {
        {"the temporary file cannot be created",
         [](auto& files) { files.FailOpeningForWrite(ConfigManager::TempFileName()); }},
        {"the disk fills up", [](auto& files) { files.TruncateWritesOf(ConfigManager::TempFileName(), 20); }},
        {"the rename fails", [](auto& files) { files.FailRenames(true); }},
    };
    for (const auto& c : cases)
    {
        ConfigManager::SetIntVariable("value", 2);
        c.fail(*m_files);
        ZvTest::LogCapture log;
        ConfigManager::SaveConfig();
        ConfigManager::ResetVariable("fromDefaults");
        ConfigManager::ResetConfig();
        EXPECT_EQ(ReadTextFile(UserFile("config.xml")), saved) << c.what;
        EXPECT_FALSE(boost::filesystem::exists(UserFile(ConfigManager::TempFileName()))) << c.what;
        EXPECT_TRUE(log.Contains("E: Could not ")) << c.what;
        m_files->ClearFailures();
    }

    ConfigManager::SaveConfig();
    EXPECT_NE(ReadTextFile(UserFile("config.xml")).find("value=\"2\""), std::string::npos);
}

TEST_F(ConfigManagerTest, ResetsRestoreDefaultsAndCallbackIsTheWritersToCall)
{
    ConfigManager::LoadConfig();
    ConfigManager::SetIntVariable("fromDefaults", 40);
    ConfigManager::SetStringVariable("mode", "Stereo for PC");
    ConfigManager::SetIntVariable("userOnly", 8);

    ConfigManager::ResetVariable("fromDefaults");
    EXPECT_EQ(ConfigManager::GetIntVariable("fromDefaults"), 5);
    EXPECT_EQ(ConfigManager::GetStringVariable("mode"), "Stereo for PC");
    EXPECT_NE(ReadTextFile(UserFile("config.xml")).find("<int name=\"userOnly\" value=\"8\" />"), std::string::npos);

    ConfigManager::ResetConfig();
    EXPECT_EQ(ConfigManager::GetStringVariable("mode"), "Normal");
    EXPECT_EQ(ConfigManager::GetIntVariable("userOnly"), 8); // not in the defaults: kept

    int calls = 0;
    ConfigManager::SetVariableChangedCallback([&] { ++calls; });
    ConfigManager::SetBoolVariable("flag", false);
    ConfigManager::SaveConfig();
    EXPECT_EQ(calls, 0); // the store never notifies by itself
    ASSERT_TRUE(ConfigManager::m_variableChangedCallback);
    ConfigManager::m_variableChangedCallback();
    EXPECT_EQ(calls, 1);
    ConfigManager::Init();
    EXPECT_FALSE(ConfigManager::m_variableChangedCallback);
}

TEST_F(ConfigManagerTest, ConcurrentReadersWritersAndSavesStayConsistent)
{
    ConfigManager::LoadConfig();
    constexpr int kThreads = 8;
    constexpr int kRounds = 150;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    ZvTest::LogCapture log; // the missing-name warnings of the reset readers
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t, &mismatches] {
            const std::string own = "thread" + std::to_string(t);
            for (int round = 0; round < kRounds; ++round)
            {
                ConfigManager::SetIntVariable(own.c_str(), round);
                ConfigManager::SetVec3Variable(own.c_str(), glm::vec3(static_cast<float>(round)));
                if (ConfigManager::GetIntVariable(own.c_str()) != round)
                    ++mismatches;
                if (ConfigManager::GetFloatVariable("brightness") != 0.75f)
                    ++mismatches;
                ConfigManager::SetStringVariable("mode", own);
                (void)ConfigManager::GetStringVariable("mode");
                switch ((round + t) % 10)
                {
                case 0:
                    ConfigManager::SaveConfig();
                    break;
                case 3:
                    ConfigManager::ResetVariable("flag");
                    break;
                case 6:
                    (void)ConfigManager::GetBoolVariable(("missing" + own).c_str());
                    break;
                case 9:
                    (void)ConfigManager::CreateTempConfig();
                    break;
                default:
                    break;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);

    ConfigManager::SaveConfig();
    VariableConfigurations reloaded;
    ZvTest::LoadFromString(reloaded, ReadTextFile(UserFile("config.xml")));
    for (int t = 0; t < kThreads; ++t)
    {
        const uint32_t key = VariableConfigurations::HashName(("thread" + std::to_string(t)).c_str());
        EXPECT_EQ(reloaded.m_ints.at(key), kRounds - 1);
        EXPECT_EQ(reloaded.m_vec3s.at(key), glm::vec3(static_cast<float>(kRounds - 1)));
    }
}

TEST_F(ConfigManagerTest, UserFileLackingKeysTakesTheirDefaultsSilently)
{
    const std::string defaults = ReadTextFile(ShippedDefaultsFile());
    WriteTextFile(m_files->ResourcePath(ConfigManager::kDefaultsFile), defaults);
    WriteTextFile(UserFile("config.xml"), ZvTest::ConfigDocument("<int name=\"skyboxID\" value=\"3\"/>\n"
                                                                 "<bool name=\"MSAA\" value=\"False\"/>\n"));
    VariableConfigurations expected;
    ZvTest::LoadFromString(expected, defaults);

    ZvTest::LogCapture log;
    ConfigManager::LoadConfig();
    const auto elements = ConfigElements(defaults);
    ASSERT_GT(elements.size(), 100u);
    for (const auto& [type, name] : elements)
    {
        const uint32_t key = VariableConfigurations::HashName(name.c_str());
        const char* n = name.c_str();
        if (type == "bool")
        {
            EXPECT_EQ(ConfigManager::GetBoolVariable(n), name == "MSAA" ? false : expected.m_bools.at(key)) << n;
        }
        else if (type == "int")
        {
            EXPECT_EQ(ConfigManager::GetIntVariable(n), name == "skyboxID" ? 3 : expected.m_ints.at(key)) << n;
        }
        else if (type == "float")
        {
            EXPECT_EQ(ConfigManager::GetFloatVariable(n), expected.m_floats.at(key)) << n;
        }
        else if (type == "vec2")
        {
            EXPECT_EQ(ConfigManager::GetVec2Variable(n), expected.m_vec2s.at(key)) << n;
        }
        else if (type == "vec3")
        {
            EXPECT_EQ(ConfigManager::GetVec3Variable(n), expected.m_vec3s.at(key)) << n;
        }
        else if (type == "string")
        {
            EXPECT_EQ(ConfigManager::GetStringVariable(n), expected.m_strings.at(key)) << n;
        }
    }
    EXPECT_EQ(log.Text(), "");

    // The next save writes the whole store: the user's two values and every default.
    ConfigManager::SaveConfig();
    const auto saved = ConfigElements(ReadTextFile(UserFile("config.xml")));
    EXPECT_EQ(std::set(saved.begin(), saved.end()), std::set(elements.begin(), elements.end()));
}

// Processes of one user save their settings at the same time, each from a store
// loaded from a user file that an earlier build left short. The file that stays is
// one process's last save, whole, and no temporary file is left behind.
TEST_F(ConfigManagerTest, ProcessesSavingAtOnceLeaveOneCompleteFile)
{
    const std::string defaults = ReadTextFile(ShippedDefaultsFile());
    WriteTextFile(m_files->ResourcePath(ConfigManager::kDefaultsFile), defaults);
    WriteTextFile(UserFile("config.xml"), ZvTest::ConfigDocument("<int name=\"skyboxID\" value=\"3\"/>\n"));

    constexpr int kProcesses = 6;
    constexpr int kRounds = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The child reports through its exit status only; it leaves without
            // running the parent's clean-up.
            int status = 0;
            {
                ZvTest::LogCapture log;
                ConfigManager::LoadConfig();
                for (int round = 0; round < kRounds; ++round)
                {
                    ConfigManager::SetIntVariable("skyboxID", p);
                    ConfigManager::SetIntVariable("captureFrameRate", round);
                    ConfigManager::SetStringVariable("avatarName", "saver " + std::to_string(p));
                    ConfigManager::SaveConfig();
                }
                status = log.Text().empty() ? 0 : 1;
            }
            _exit(status);
        }
        children.push_back(child);
    }
    for (pid_t child : children)
    {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a saving process logged or failed";
    }

    const std::string text = ReadTextFile(UserFile("config.xml"));
    const auto saved = ConfigElements(text);
    const auto expected = ConfigElements(defaults);
    EXPECT_EQ(std::set(saved.begin(), saved.end()), std::set(expected.begin(), expected.end()));
    VariableConfigurations reloaded;
    ZvTest::LoadFromString(reloaded, text);
    const int owner = reloaded.m_ints.at(VariableConfigurations::HashName("skyboxID"));
    ASSERT_GE(owner, 0);
    ASSERT_LT(owner, kProcesses);
    EXPECT_EQ(reloaded.m_strings.at(VariableConfigurations::HashName("avatarName")),
              "saver " + std::to_string(owner));
    EXPECT_EQ(reloaded.m_ints.at(VariableConfigurations::HashName("captureFrameRate")), kRounds - 1);
    for (const auto& entry : boost::filesystem::directory_iterator(UserFile("")))
        EXPECT_EQ(entry.path().filename().string().rfind("config.tmp", 0), std::string::npos) << entry.path();
}
