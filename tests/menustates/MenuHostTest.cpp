#include "support/FakeMenuHost.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace
{
std::string ReadText(const boost::filesystem::path& path)
{
    std::ifstream in(path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MenuHostTest, EndingDemoModeSavesTheSettingThenTellsTheListeners)
{
    ZvTest::TempDir dir;
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    boost::filesystem::create_directories(dir / "resources");
    std::ofstream((dir / "resources" / "DefaultVarConfig.xml").string())
        << "<config><bool name=\"demoMode\" value=\"True\"/></config>";
    TQ::FileSystem::AddResourcesSearchPath((dir / "resources").string());
    ConfigManager::SetFileAccess(nullptr);
    ConfigManager::LoadConfig();
    ASSERT_TRUE(ConfigManager::GetBoolVariable("demoMode"));

    const boost::filesystem::path config = dir / "data" / "Zovista" / "config.xml";
    const std::string before = ReadText(config);
    ASSERT_NE(before.find("demoMode"), std::string::npos);
    std::string savedWhenTold;
    ConfigManager::SetVariableChangedCallback([&]() { savedWhenTold = ReadText(config); });
    ZvTest::FakeMenuHost host;
    host.IMenuHost::EndDemoMode();

    EXPECT_FALSE(ConfigManager::GetBoolVariable("demoMode"));
    EXPECT_NE(savedWhenTold.find("demoMode"), std::string::npos);
    EXPECT_NE(savedWhenTold, before) << "the listeners hear of it after the file has it";

    ConfigManager::SetVariableChangedCallback(nullptr);
    if (saved)
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
} // namespace
