#include "HeadsetToolchainGLTest.h"

#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"
#include "tqframework/tqshader/Shader.h"

#include <boost/filesystem/operations.hpp>

#include <string>

namespace
{
// Where the first of the two tests below worked, for the second to look at.
std::string& FirstTestsFolder()
{
    static std::string folder;
    return folder;
}

class HeadsetToolchainFixture : public ZvTest::HeadsetToolchainGLTest
{
};
} // namespace

// The first test takes everything the fixture offers and leaves it changed: a tool in
// each hand, a project open and placed, the fakes' state, the menus' path and the
// text shader set.
TEST_F(HeadsetToolchainFixture, AToolTestGetsACoreAToolchainAHeadsetAndACube)
{
    ZvTest::LogCapture quiet;
    StartCore();
    UseTextShader();
    StartToolchain(FakeServices());
    StartHeadset();
    ASSERT_NE(m_toolchain->SetSecondaryTool("DrawingTool"), nullptr);
    ASSERT_NE(m_toolchain->SetPrimaryTool("MeasuringTool"), nullptr);
    EXPECT_EQ(m_toolchain->GetSecondaryToolName(), "DrawingTool");
    EXPECT_TRUE(m_right->GetIsRightHand());
    VoxelProject* project = OpenCube(glm::vec3(0.0f, 0.0f, 0.4f), 0.5f);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(m_core->GetCurrentProject(), project);
    EXPECT_TRUE(boost::filesystem::exists(m_dir / "cube"));
    m_playback.capturing = true;
    FirstTestsFolder() = m_dir.Path().string();
}

// The next test starts with none of it: no Core or toolchain until it starts them, the
// menus' path and text shader put back, fresh fakes, a new folder without the cube, and
// a toolchain whose hands hold their default tools.
TEST_F(HeadsetToolchainFixture, TheNextToolTestStartsWithNoneOfWhatTheLastOneLeft)
{
    EXPECT_EQ(m_core, nullptr);
    EXPECT_EQ(m_toolchain, nullptr);
    EXPECT_EQ(GUILoader::GetInstance().GetSearchPath(), "");
    EXPECT_EQ(TQ::Shader::s_currentProgram, TQ::Shader::kNoProgram);
    EXPECT_FALSE(m_playback.capturing);
    if (!FirstTestsFolder().empty())
    {
        EXPECT_NE(FirstTestsFolder(), m_dir.Path().string());
        EXPECT_FALSE(boost::filesystem::exists(FirstTestsFolder()));
    }
    EXPECT_FALSE(boost::filesystem::exists(m_dir / "cube"));

    ZvTest::LogCapture quiet;
    StartCore();
    StartToolchain();
    StartHeadset(false);
    EXPECT_EQ(m_core->GetCurrentProject(), nullptr);
    EXPECT_NE(m_toolchain->GetSecondaryToolName(), "DrawingTool");
    EXPECT_NE(m_toolchain->GetPrimaryToolName(), "MeasuringTool");
}
