// The menu panels drawn by the menus into the views of a real display.

#include "DisplayFixture.h"

#include "menustates/MenuStateMachine.h"
#include "support/FakeMenuHost.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUILoader.h"
#include "virtualdisplay/VirtualDisplayMenus.h"

#include <epoxy/gl.h>

namespace
{
using namespace VirtualDisplayViews;

class PanelDrawingTest : public ZvTest::DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        TQ::FileSystem::AddResourcesSearchPath(ZV_ASSETS_DIR);
        GUILoader::GetInstance().SetSearchPath("Menus/");
        m_menus = std::make_unique<VirtualDisplayMenus>(*m_display);
        m_host.realDisplay = m_menus.get();
        m_machine = std::make_unique<MenuStateMachine>(m_host, m_host);
        m_machine->LoadPanels(&m_host.events);
        m_machine->PushEmptyState();
        HideAll();
    }
    void TearDown() override
    {
        m_machine.reset();
        GUILoader::GetInstance().SetSearchPath("");
        DisplayTest::TearDown();
    }

    // Clears a view's target to transparent black.
    void Clear(int view)
    {
        m_display->Bind(view);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        m_display->UnBind();
    }

    // The share of a view's pixels that something was drawn into.
    double CoveredShare(int view)
    {
        FBO* target = m_display->GetFrameBuffer(view);
        target->BindRead();
        const glm::ivec2 size = target->GetSize();
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        size_t covered = 0;
        for (size_t i = 3; i < pixels.size(); i += 4)
            covered += pixels[i] != 0 ? 1 : 0;
        return double(covered) / double(size.x * size.y);
    }

    void Render()
    {
        for (int view : {kStrip, kPrompt})
            if (GUIElement* panel = m_machine->GetViewPanel(view))
                panel->UpdateLayout(m_display->GetSurface(view), 0.0f, true);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glDisable(GL_DEPTH_TEST);
        m_machine->RenderPanels();
        glDisable(GL_BLEND);
    }

    ZvTest::FakeMenuHost m_host;
    std::unique_ptr<VirtualDisplayMenus> m_menus;
    std::unique_ptr<MenuStateMachine> m_machine;
};

TEST_F(PanelDrawingTest, TheNavigationBarAndThePromptAreDrawnIntoTheirViews)
{
    ASSERT_NE(m_machine->GetViewPanel(kStrip), nullptr);
    ASSERT_NE(m_machine->GetViewPanel(kPrompt), nullptr);
    m_display->SetViewVisible(kStrip, true);
    m_display->SetViewVisible(kPrompt, true);
    ASSERT_TRUE(m_machine->ShowMessage("Settings saved", 0.0f));
    Clear(kStrip);
    Clear(kPrompt);

    // Closed menus leave the navigation bar alone; the prompt shows regardless.
    Render();
    EXPECT_EQ(CoveredShare(kStrip), 0.0);
    EXPECT_GT(CoveredShare(kPrompt), 0.5);

    m_machine->SetMenusOpen(true);
    Render();
    EXPECT_GT(CoveredShare(kStrip), 0.5) << "the bar's background fills its view";
}
} // namespace
