// The shipped tool list panel on the display's own tool list view: every tool the
// grid places is wholly on the panel, however many tools the list holds up to what
// the panel has room for.

#include "virtualdisplay/DisplayFixture.h"

#include "menustates/MenuStateMachine.h"
#include "support/FakeMenuHost.h"
#include "support/LogCapture.h"
#include "support/gl/AssetMenus.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using VirtualDisplayViews::kToolList;

class ToolListPanelTest : public ZvTest::DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ZvTest::UseAssetMenus(ZV_ASSETS_DIR);
    }
    void TearDown() override
    {
        GUILoader::GetInstance().SetSearchPath("");
        TextureManager::GetInstance().SetSearchPath("");
        DisplayTest::TearDown();
    }
};

// Row and column of every position the panel has room for.
const std::vector<std::pair<int, int>> kGrid = {
    {0, 0}, {0, 1},                                                  // 0, 1
    {1, 0}, {1, 1}, {1, 2}, {1, 3},                                  // 2 to 5
    {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4},                          // 6 to 10
    {3, 0}, {3, 1}, {3, 2},                                          // 11 to 13
    {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6},          // 14 to 20
    {5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6},          // 21 to 27
};

TEST_F(ToolListPanelTest, EveryButtonOfTheGridLiesWhollyInsideTheView)
{
    const glm::ivec2 view = m_display->GetFrameBuffer(kToolList)->GetSize();
    ASSERT_EQ(view, glm::ivec2(989, 1295));
    for (const size_t length : {14u, 21u, 22u, 26u, 28u})
    {
        SCOPED_TRACE(length);
        ZvTest::FakeMenuHost host;
        host.surfaceSize = view;
        host.pixelDensity = float(m_display->GetDPI().x);
        for (size_t i = 0; i < length; ++i)
        {
            const std::string name = "Tool" + std::to_string(i);
            host.tools[name] = MenuTool{"RoiTool.pvr", "Tool " + std::to_string(i), "", nullptr};
            host.toolOrder.push_back(name);
        }
        MenuStateMachine machine(host, host);
        ZvTest::LogCapture log;
        machine.Init();
        machine.LoadPanels(&host.events);
        EXPECT_FALSE(log.Contains("no room")) << log.Text();

        GUIElement* panel = machine.GetViewPanel(kToolList);
        ASSERT_NE(panel, nullptr);
        GUIElement* list = panel->FindChild("ToolList");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetChildCount(), length);
        panel->UpdateLayout(m_display->GetSurface(kToolList), 0.0f, true);
        for (size_t i = 0; i < length; ++i)
        {
            SCOPED_TRACE(i);
            const GUIElement& button = *list->GetChild(i);
            const std::vector<LayoutAnchor>& anchors = button.GetLayoutAnchors();
            ASSERT_GE(anchors.size(), 4u);
            EXPECT_FLOAT_EQ(anchors[2].value, 85.0f + 211.0f * float(kGrid[i].first)) << "row";
            EXPECT_FLOAT_EQ(anchors[3].value, 65.0f + 129.0f * float(kGrid[i].second)) << "column";
            EXPECT_GE(button.GetLeft(), panel->GetLeft());
            EXPECT_LE(button.GetRight(), panel->GetRight());
            EXPECT_LE(button.GetTop(), panel->GetTop());
            EXPECT_GE(button.GetBottom(), panel->GetBottom());
            EXPECT_GT(button.GetRight() - button.GetLeft(), 0.0f);
        }
    }
}
} // namespace
