#include "support/FakeMenuHost.h"

#include "menustates/MenuStateMachine.h"
#include "menustates/ProjectViewState.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace
{
class Overlay : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override {}
    uint8_t GetType() const override { return 3; }
};

class ProjectViewStateTest : public ::testing::Test
{
protected:
    ZvTest::FakeMenuHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};

TEST_F(ProjectViewStateTest, EntryCreatesTheProjectAndExitClosesIt)
{
    m_machine.PushEmptyState();
    m_machine.PushProjectViewState();
    EXPECT_TRUE(m_host.projectOpen);
    EXPECT_TRUE(m_machine.IsProjectViewOnTop());
    EXPECT_TRUE(m_machine.GetTopState()->IsSceneLayer());
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"CreateProject", "ResetCamera", "PushVoice 2"}));

    m_host.log.clear();
    m_machine.PopState();
    EXPECT_FALSE(m_host.projectOpen);
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"PopVoice", "HideWrist", "CloseProjects"}));
    EXPECT_TRUE(m_host.listeners.empty());
    m_machine.Update(0.0f);
}

TEST_F(ProjectViewStateTest, CameraStaysWhileANarrationHoldsIt)
{
    m_host.mayResetCamera = false;
    m_machine.PushProjectViewState();
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"CreateProject", "PushVoice 2"}));
}

TEST_F(ProjectViewStateTest, TimePointKeysWorkOnlyWhileNoMenuLiesAbove)
{
    m_machine.PushEmptyState();
    m_machine.PushProjectViewState();
    m_host.log.clear();
    EXPECT_TRUE(m_host.Key(40, 2));
    EXPECT_TRUE(m_host.Key(39, 2));
    EXPECT_FALSE(m_host.Key(40, 1));
    m_machine.PushState<Overlay>();
    EXPECT_FALSE(m_host.Key(40, 2));
    m_machine.PopState();
    EXPECT_TRUE(m_host.Key(40, 2));
    EXPECT_EQ(m_host.log, (std::vector<std::string>{"Next", "Previous", "Next"}));
}

TEST_F(ProjectViewStateTest, KeypadTurnsTheProjectAboutItsAxes)
{
    m_machine.PushProjectViewState();
    m_machine.Update(0.5f);
    EXPECT_EQ(m_host.transformationWrites, 0);

    // Keypad 4 and 6 together cancel.
    m_host.Key(59, 1);
    m_host.Key(61, 1);
    m_machine.Update(0.5f);
    EXPECT_EQ(m_host.transformationWrites, 1);
    const glm::mat4 identity(1.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m_host.transformation[i][j], identity[i][j], 1e-6f);

    m_host.Key(59, 2);
    m_host.Key(61, 2);
    m_host.Key(62, 1); // keypad 7: positive turn about z
    m_machine.Update(0.25f);
    const glm::mat4 expected = glm::rotate(glm::mat4(1.0f), 0.25f, glm::vec3(0, 0, 1));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m_host.transformation[i][j], expected[i][j], 1e-6f);
}

TEST_F(ProjectViewStateTest, ProjectViewWithoutAProjectFallsBackToTheRoot)
{
    m_machine.PushEmptyState();
    m_machine.PushProjectViewState();
    m_host.projectOpen = false;
    m_machine.Update(0.0f);
    EXPECT_TRUE(m_machine.IsTopStateOfType(0));
    EXPECT_TRUE(m_machine.HasSingleState());
    EXPECT_EQ(m_host.menusCreated, 1) << "the main menu is asked for";
}
} // namespace
