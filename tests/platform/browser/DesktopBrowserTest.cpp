#include "platform/browser/DesktopBrowser.h"

#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using TQ::Platform::DesktopBrowser;
using TQ::Platform::XdgOpenBrowser;

namespace
{
TEST(DesktopBrowser, OnlyWebAddressesWithAHostAndNoBlanksAreOpened)
{
    const struct
    {
        const char* address;
        bool web;
    } cases[] = {
        {"https://www.zovista.com/tutorials", true},
        {"http://localhost:8080/a?b=c&d", true},
        {"https://", false},
        {"ftp://files.example/x", false},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"https://a.example/x y", false},
        {"https://a.example/x\ny", false},
        {"https://a.example/\x7F", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopBrowser::IsWebAddress(c.address), c.web) << c.address;
}

class XdgOpenBrowserTest : public ::testing::Test
{
protected:
    // A stand-in "xdg-open" on PATH that writes its argument count and arguments.
    void InstallLauncher()
    {
        const boost::filesystem::path script = m_dir / "xdg-open";
        std::ofstream(script.string()) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << Record().string()
                                        << ".tmp\"\nmv \"" << Record().string() << ".tmp\" \"" << Record().string()
                                        << "\"\n";
        boost::filesystem::permissions(script, boost::filesystem::owner_all);
    }
    boost::filesystem::path Record() const { return m_dir / "record.txt"; }
    std::string WaitForRecord() const
    {
        for (int i = 0; i < 500 && !boost::filesystem::exists(Record()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(Record().string());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ZvTest::TempDir m_dir;
};

TEST_F(XdgOpenBrowserTest, TheAddressReachesTheLauncherAsOneUntouchedArgument)
{
    InstallLauncher();
    ZvTest::ScopedEnvironmentVariable path("PATH", m_dir.Path().string() + ":/usr/bin:/bin");
    const std::string address = "https://a.example/t?x=$(touch${IFS}pwned)&y='1';z=`id`";
    XdgOpenBrowser browser;
    ASSERT_TRUE(browser.OpenPage(address));
    EXPECT_EQ(WaitForRecord(), "1\n" + address + "\n");
    EXPECT_FALSE(boost::filesystem::exists(m_dir / "pwned"));
    EXPECT_FALSE(boost::filesystem::exists("pwned"));
}

TEST_F(XdgOpenBrowserTest, NoLauncherOrNoWebAddressIsAFailure)
{
    XdgOpenBrowser browser;
    {
        ZvTest::ScopedEnvironmentVariable path("PATH", m_dir.Path().string());
        EXPECT_FALSE(browser.OpenPage("https://a.example/")) << "no xdg-open on PATH";
    }
    InstallLauncher();
    ZvTest::ScopedEnvironmentVariable path("PATH", m_dir.Path().string() + ":/usr/bin:/bin");
    EXPECT_FALSE(browser.OpenPage("file:///etc/passwd"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(boost::filesystem::exists(Record())) << "nothing was started";
}
} // namespace
