#include "WindowedApplication.h"

#include "core/Core.h"
#include "menustates/MenuStateMachine.h"
#include "tqframework/tqfbo.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace
{
using MenuPanelsWiringTest = ZvTest::WindowedApplicationTest;

// The share of a view's pixels that something was drawn into.
double CoveredShare(VirtualDisplay& display, int view)
{
    FBO* target = display.GetFrameBuffer(view);
    target->BindRead();
    const glm::ivec2 size = target->GetSize();
    std::vector<uint8_t> pixels(size_t(size.x) * size_t(size.y) * 4);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    size_t covered = 0;
    for (size_t i = 3; i < pixels.size(); i += 4)
        covered += pixels[i] != 0 ? 1 : 0;
    return double(covered) / double(size.x * size.y);
}

TEST_F(MenuPanelsWiringTest, StartUpLoadsThePanelsAndAFrameDrawsTheNavigationBarWhileTheMenusAreOpen)
{
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    VirtualDisplay& display = *m_core->GetVirtualDisplay();
    for (int view = 1; view <= 8; ++view)
        EXPECT_NE(menus.GetViewPanel(view), nullptr) << "view " << view;
    if (menus.IsEmpty())
        menus.PushEmptyState();

    // Nothing stale in the view's target.
    display.Bind(1);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    display.UnBind();

    menus.SetMenusOpen(false);
    display.SetViewVisible(1, true);
    m_app.Update(0.016f);
    m_app.DrawAll();
    EXPECT_EQ(CoveredShare(display, 1), 0.0) << "closed menus draw no navigation bar";

    menus.SetMenusOpen(true);
    display.SetViewVisible(1, true);
    m_app.Update(0.016f);
    m_app.DrawAll();
    EXPECT_GT(CoveredShare(display, 1), 0.5);
}
} // namespace
