#pragma once

#include "core/Core.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"
#include "zvapplication/StartupTestEnvironment.h"
#include "zvapplication/zvApplication.h"

namespace ZvTest
{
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
