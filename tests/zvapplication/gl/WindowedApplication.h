#pragma once

#include "core/Core.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/StartupTestEnvironment.h"
#include "zvapplication/zvApplication.h"

#include <chrono>

namespace ZvTest
{
// Writes a tiny project into the folder, opens it in the application and runs frames
// until it is the current project; none after 20 seconds.
inline VoxelProject* OpenTinyProject(zvApplication& app, const boost::filesystem::path& folder)
{
    const auto path = WriteTinyProject(folder, "tiny");
    if (!app.OpenProjectByPath(path.string()))
        return nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!app.GetCore()->GetCurrentProject() && std::chrono::steady_clock::now() < end)
        app.Update(0.016f);
    return app.GetCore()->GetCurrentProject();
}

// The application started with the test's window, in a fresh home folder; what
// the test leaves queued runs once before the application goes.
class WindowedApplicationTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        LogCapture quiet;
        m_app.SetupFileSystem();
        m_app.SetHasGlfw(true);
        ASSERT_EQ(m_app.Init(), 0);
        m_core = m_app.GetCore();
    }

    void TearDown() override
    {
        if (m_app.GetCore())
        {
            TaskManager::GetInstance().WaitUntilIdle();
            m_app.Update(0.016f);
            m_app.Free();
        }
        GLTest::TearDown();
    }

    StartupTestEnvironment m_environment;
    zvApplication m_app;
    Core* m_core = nullptr;
};
} // namespace ZvTest
