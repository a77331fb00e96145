#include "ConfigTestSupport.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

TEST(FileSystemConfigFiles, StoreUsesTheResourcesAndTheUserDataFolder)
{
    ZvTest::TempDir dir;
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    boost::filesystem::create_directories(dir / "resources");
    ZvTest::WriteTextFile(dir / "resources" / "DefaultVarConfig.xml",
                          "<config><float name=\"menuBrightness\" value=\"0.5\"/></config>");
    TQ::FileSystem::AddResourcesSearchPath((dir / "resources").string());
    ConfigManager::SetFileAccess(nullptr); // the engine's own file access
    ZvTest::ClearStore(ConfigManager::m_variables);

    ConfigManager::LoadConfig();
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("menuBrightness"), 0.5f);
    const boost::filesystem::path user = dir / "data" / "Zovista";
    EXPECT_TRUE(boost::filesystem::is_regular_file(user / "config.xml"));

    ConfigManager::SetFloatVariable("menuBrightness", 0.25f);
    ConfigManager::SaveConfig();
    EXPECT_NE(ZvTest::ReadTextFile(user / "config.xml").find("value=\"0.250000\""), std::string::npos);
    EXPECT_FALSE(boost::filesystem::exists(user / ConfigManager::TempFileName()));
    EXPECT_EQ(ConfigManager::CreateTempConfig(), user / "temp_config.xml");
    EXPECT_EQ(ZvTest::ReadTextFile(user / "temp_config.xml"), ZvTest::ReadTextFile(user / "config.xml"));

    ZvTest::ClearStore(ConfigManager::m_variables);
    if (saved)
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
