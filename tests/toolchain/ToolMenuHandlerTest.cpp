#include "toolchain/ToolMenuHandler.h"

#include "core/Core.h"
#include "core/CoreMenuHost.h"
#include "core/CoreProjectViewHost.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "interactiveobject/InteractiveObject.h"
#include "menustates/MenuStateMachine.h"
#include "sharedconstants/ColorConstants.h"
#include "support/LogCapture.h"
#include "toolchain/Tool.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/DefaultToolObjectMover.h"
#include "toolchain/components/coordinatetool/CoordinateToolMenuHandler.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::BasicEvents::GUIAction;

// A menu page of empty documents that records the actions it is given; whether it
// asks for the extra channel and the menu states' channel is up to the test.
class StubMenuHandler : public ToolMenuHandler
{
public:
    using ToolMenuHandler::ToolMenuHandler;

    GUIElement* LoadMenu() override
    {
        m_menuRoot = new GUIElement();
        return m_menuRoot;
    }
    void OnGUIAction(const GUIAction& event) override { actions.push_back(event.action); }
    bool UsesChannel32() const override { return channel32; }
    bool UsesMenuChannel() const override { return menuChannel; }

    bool channel32 = false;
    bool menuChannel = false;
    std::vector<std::string> actions;
};

// What the menus do when a hand takes a tool with a menu page: load the page,
// register its controls on the hand's channel, put it into the hand's panel and
// attach the handler with its mask. The panel owns the page.
void AttachToolMenu(TQ::EventManager& manager, ToolMenuHandler& handler, bool hand, GUIElement& panel)
{
    if (GUIElement* root = handler.LoadMenu())
    {
        root->RegisterEvents(&manager, hand ? ToolMenuHandler::kHand1Channel : ToolMenuHandler::kHand0Channel);
        panel.AddChild(root);
    }
    handler.AttachReceivers(manager, handler.GetReceiverMask(hand));
}

GUIAction Action(const std::string& name)
{
    GUIAction action;
    action.action = name;
    return action;
}

template <class T>
bool IsAttached(TQ::EventManager& manager, TQ::EventReceiver<T>* receiver, uint64_t mask)
{
    auto& list = manager.GetReceivers<T>();
    const auto found = list.m_masks.find(receiver);
    return found != list.m_masks.end() && found->second == mask;
}

struct MaskCase
{
    const char* shape;
    bool channel32;
    bool menuChannel;
    uint64_t hand1;
    uint64_t hand0;
};
// The camera tool's handler asks for nothing, the region tool's for both.
const std::vector<MaskCase> kMaskCases = {
    {"camera", false, false, 8, 16},
    {"menu channel", false, true, 9, 17},
    {"extra channel", true, false, 40, 48},
    {"region", true, true, 41, 49},
};
} // namespace

TEST(ToolMenuHandler, EachHandListensOnItsChannelPlusWhatTheHandlerAsksFor)
{
    TQ::EventManager manager;
    GUIElement panel;
    std::vector<std::unique_ptr<Tool>> tools;
    struct Attached
    {
        const MaskCase* shape;
        bool hand;
        StubMenuHandler* handler;
    };
    std::vector<Attached> attached;
    for (const MaskCase& c : kMaskCases)
        for (const bool hand : {true, false})
        {
            SCOPED_TRACE(std::string(c.shape) + (hand ? " hand 1" : " hand 0"));
            tools.push_back(std::make_unique<Tool>(nullptr, c.shape));
            auto* handler = tools.back()->AddComponent<StubMenuHandler>();
            handler->channel32 = c.channel32;
            handler->menuChannel = c.menuChannel;
            EXPECT_FALSE(handler->IsEventReceiverPaused());
            EXPECT_EQ(handler->GetReceiverMask(hand), hand ? c.hand1 : c.hand0);
            // A handler paused in an earlier hand is live again once attached.
            handler->SetEventReceiverPaused(true);
            AttachToolMenu(manager, *handler, hand, panel);
            EXPECT_FALSE(handler->IsEventReceiverPaused());
            const uint64_t mask = hand ? c.hand1 : c.hand0;
            EXPECT_TRUE(IsAttached<GUIAction>(manager, handler, mask));
            EXPECT_TRUE(IsAttached<GUIPressEvent>(manager, handler, mask));
            attached.push_back({&c, hand, handler});
        }

    // Each action goes out on one channel: the hand's tool menu, the extra channel or
    // the menu states' channel.
    const struct
    {
        uint64_t channel;
        bool (*reaches)(const Attached&);
    } channels[] = {
        {8, [](const Attached& a) { return a.hand; }},
        {16, [](const Attached& a) { return !a.hand; }},
        {32, [](const Attached& a) { return a.shape->channel32; }},
        {1, [](const Attached& a) { return a.shape->menuChannel; }},
        {2, [](const Attached&) { return false; }},
    };
    for (const auto& channel : channels)
    {
        const std::string name = "on " + std::to_string(channel.channel);
        manager.SendEvent(Action(name), channel.channel);
        for (const Attached& a : attached)
        {
            const bool received = !a.handler->actions.empty() && a.handler->actions.back() == name;
            EXPECT_EQ(received, channel.reaches(a))
                << name << " " << a.shape->shape << (a.hand ? " hand 1" : " hand 0");
        }
    }
}

TEST(ToolMenuHandler, APausedOrDestroyedHandlerReceivesNothing)
{
    TQ::EventManager manager;
    GUIElement panel;
    auto tool = std::make_unique<Tool>(nullptr, "region");
    auto* handler = tool->AddComponent<StubMenuHandler>();
    handler->channel32 = true;
    AttachToolMenu(manager, *handler, true, panel);
    manager.SendEvent(Action("live"), 8);

    // The menus pause the handler through the receivers' shared base: both go quiet.
    TQ::EventReceiverBase* receivers = handler;
    receivers->SetEventReceiverPaused(true);
    manager.SendEvent(Action("paused"), 8);
    manager.SendEvent(Action("paused"), 32);
    EXPECT_EQ(handler->actions, std::vector<std::string>{"live"});

    // Taking the tool again in the other hand moves it there and wakes it.
    AttachToolMenu(manager, *handler, false, panel);
    manager.SendEvent(Action("right"), 8);
    manager.SendEvent(Action("left"), 16);
    EXPECT_EQ(handler->actions, (std::vector<std::string>{"live", "left"}));

    // Gone with its tool, it has left both receiver lists.
    tool.reset();
    EXPECT_TRUE(manager.GetReceivers<GUIAction>().m_receivers.empty());
    EXPECT_TRUE(manager.GetReceivers<GUIPressEvent>().m_receivers.empty());
    manager.SendEvent(Action("after"), 16);
    GUIPressEvent press;
    press.action = "after";
    manager.SendEvent(press, 16);
}

TEST(ToolMenuHandler, ReloadGivesFreshDocumentsAndKeepsTheAttachedOne)
{
    TQ::EventManager manager;
    GUIElement panel;
    GUIElement otherPanel;
    Tool tool(nullptr, "tool");
    auto* handler = tool.AddComponent<StubMenuHandler>();
    EXPECT_EQ(handler->GetMenuRoot(), nullptr);
    EXPECT_TRUE(handler->IsHidden());

    AttachToolMenu(manager, *handler, true, panel);
    GUIElement* attached = handler->GetMenuRoot();
    ASSERT_NE(attached, nullptr);
    GUIElement* first = handler->ReloadMenu();
    GUIElement* second = handler->ReloadMenu();
    otherPanel.AddChild(first);
    otherPanel.AddChild(second);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, attached);
    EXPECT_NE(second, attached);
    EXPECT_NE(first, second);
    EXPECT_EQ(handler->GetMenuRoot(), attached);

    // The base reset touches neither the document nor the receivers.
    handler->OnToolReset();
    EXPECT_EQ(handler->GetMenuRoot(), attached);
    EXPECT_FALSE(handler->IsEventReceiverPaused());
    EXPECT_TRUE(IsAttached<GUIAction>(manager, handler, 8));
}

TEST(ToolMenuHandler, EveryHandlerOffersTheSevenSharedColoursInOrder)
{
    Tool stubTool(nullptr, "stub");
    Tool coordinateTool(nullptr, "coordinates");
    const std::vector<const ToolMenuHandler*> handlers = {stubTool.AddComponent<StubMenuHandler>(),
                                                          coordinateTool.AddComponent<CoordinateToolMenuHandler>()};
    for (const ToolMenuHandler* handler : handlers)
    {
        const std::vector<std::string> names = handler->GetColorNames();
        const std::vector<glm::vec4> colors = handler->GetColors();
        ASSERT_EQ(names.size(), 7u);
        ASSERT_EQ(colors.size(), 7u);
        EXPECT_EQ(names.front(), "Red");
        EXPECT_EQ(names.back(), "Violet");
        EXPECT_EQ(names, ColorNames);
        EXPECT_EQ(colors, ColorValues);
        EXPECT_EQ(handler->GetPaletteNames(), names);
        EXPECT_EQ(handler->GetPaletteColors(), colors);
        EXPECT_FLOAT_EQ(colors.front().r, 200.0f / 255.0f);
        EXPECT_FLOAT_EQ(colors.back().b, 215.0f / 255.0f);
    }
}

TEST(ToolMenuHandler, TheToolAndItsComponentsFindTheHandlerWhateverItsClass)
{
    Tool tool(nullptr, "tool");
    EXPECT_FALSE(tool.HasMenuHandler());
    EXPECT_EQ(tool.GetMenuHandler(), nullptr);
    ToolComponent* recorder = tool.AddComponent<ZvTest::EventRecorder>();
    EXPECT_EQ(recorder->GetMenuHandler(), nullptr);

    // The registry builds the handler by its class name into the one handler slot.
    const IToolComponentCreator* creator = FindToolchainClass("CoordinateToolMenuHandler");
    ASSERT_NE(creator, nullptr);
    ToolComponent* created = creator->Create(&tool);
    ASSERT_NE(dynamic_cast<CoordinateToolMenuHandler*>(created), nullptr);
    EXPECT_TRUE(tool.HasMenuHandler());
    EXPECT_EQ(tool.GetMenuHandler(), created);
    EXPECT_EQ(recorder->GetMenuHandler(), created);

    // Another handler class takes the same slot.
    StubMenuHandler* stub = tool.AddComponent<StubMenuHandler>();
    EXPECT_EQ(tool.GetMenuHandler(), stub);
    EXPECT_EQ(tool.GetComponent<CoordinateToolMenuHandler>(), nullptr);
}

TEST(ToolMenuHandler, AMenuDocumentThatCannotBeReadIsReportedByNameAndGivesNoPage)
{
    // The manager outlives the handler, which leaves it when destroyed.
    TQ::EventManager manager;
    Tool tool(nullptr, "coordinates");
    ToolMenuHandler* handler = tool.AddComponent<CoordinateToolMenuHandler>();
    GUILoader::GetInstance().SetSearchPath("nowhere/");
    ZvTest::LogCapture log;
    EXPECT_EQ(handler->LoadMenu(), nullptr);
    EXPECT_EQ(handler->ReloadMenu(), nullptr);
    EXPECT_EQ(handler->GetMenuRoot(), nullptr);
    GUILoader::GetInstance().SetSearchPath("");
    EXPECT_TRUE(log.Contains("Missing file: CoordinateToolMenu.xml")) << log.Text();

    // Attaching it anyway leaves the hand's panel empty and the handler listening.
    GUIElement panel;
    AttachToolMenu(manager, *handler, false, panel);
    EXPECT_EQ(panel.GetChildCount(), 0u);
    EXPECT_TRUE(IsAttached<GUIAction>(manager, handler, 16));
    manager.SendEvent(Action("anything"), 16);
}

namespace
{
// The hands of a toolchain over the test list, two of whose tools have a menu page,
// answering the menus through Core's hosts.
class ToolMenuPauseTest : public ZvTest::LibraryFolderTest
{
protected:
    static void SetUpTestSuite()
    {
        ZvTest::ToolchainListFolder::Register();
        RegisterToolchainClass<StubMenuHandler>("StubMenuHandler");
    }

    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        const std::string page = "<component class=\"StubMenuHandler\"/>";
        m_folder.Write("<tools>" + ZvTest::ToolchainListFolder::Entry("None", "Empty hand", 0) +
                       ZvTest::ToolchainListFolder::Entry("transformTool", "Move", 1) +
                       ZvTest::ToolchainListFolder::Entry("CutplaneTool", "Cut plane", 2,
                                                          "<component class=\"DefaultToolObjectMover\"/>") +
                       ZvTest::ToolchainListFolder::Entry("MenuTool", "Menu", 3, page) +
                       ZvTest::ToolchainListFolder::Entry("OtherMenuTool", "Other menu", 4, page) + "</tools>");
        ZvTest::LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96), false);
        m_hosts = std::make_unique<CoreMenuHost>(*m_core);
        m_view = std::make_unique<CoreProjectViewHost>(*m_core);
        m_machine = std::make_unique<MenuStateMachine>(*m_hosts, *m_view);
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        m_toolchain->Init();
        m_hosts->SetToolchain(m_toolchain);
        m_toolchain->ControllersChanged(m_devices, m_first, m_second);
    }

    void TearDown() override
    {
        m_machine.reset();
        m_toolchain.reset();
        m_view.reset();
        m_hosts.reset();
        m_core.reset();
        ZvTest::ToolchainRecord::Get().entries.clear();
        LibraryFolderTest::TearDown();
    }

    ToolMenuHandler* Handler(bool hand, const std::string& name) const
    {
        ToolFactory& factory = *m_toolchain->GetToolFactory();
        const std::shared_ptr<Tool> tool = hand ? factory.GetSecondaryTool(name) : factory.GetPrimaryTool(name);
        return tool ? tool->GetMenuHandler() : nullptr;
    }

    ZvTest::ToolchainListFolder m_folder;
    // Outlive the toolchain, whose handlers leave the manager when they go.
    TQ::EventManager m_manager;
    GUIElement m_panel;
    std::unique_ptr<Core> m_core;
    std::unique_ptr<CoreMenuHost> m_hosts;
    std::unique_ptr<CoreProjectViewHost> m_view;
    std::unique_ptr<MenuStateMachine> m_machine;
    std::shared_ptr<Toolchain> m_toolchain;
    std::shared_ptr<ZvTest::ScriptedController> m_first = std::make_shared<ZvTest::ScriptedController>("right", 1);
    std::shared_ptr<ZvTest::ScriptedController> m_second = std::make_shared<ZvTest::ScriptedController>("left", 0);
    TQ::VR::TrackedDeviceList m_devices{m_first, m_second};
};
} // namespace

TEST_F(ToolMenuPauseTest, PausingAHandsMenuSilencesOnlyTheHandlerOfTheToolInThatHand)
{
    TQ::EventManager& manager = m_manager;
    GUIElement& panel = m_panel;
    ASSERT_NE(m_toolchain->SetSecondaryTool("MenuTool"), nullptr);
    ASSERT_NE(m_toolchain->SetPrimaryTool("MenuTool"), nullptr);
    const struct
    {
        bool hand;
        const char* tool;
    } handlers[] = {{true, "MenuTool"}, {false, "MenuTool"}, {true, "OtherMenuTool"}, {false, "OtherMenuTool"}};
    for (const auto& h : handlers)
    {
        ASSERT_NE(Handler(h.hand, h.tool), nullptr) << h.tool;
        AttachToolMenu(manager, *Handler(h.hand, h.tool), h.hand, panel);
    }
    EXPECT_EQ(m_hosts->GetToolMenuReceiver(true, "MenuTool"), Handler(true, "MenuTool"));
    EXPECT_EQ(m_hosts->GetToolMenuReceiver(true, "transformTool"), nullptr);
    EXPECT_EQ(m_hosts->GetToolMenuReceiver(true, "NoSuchTool"), nullptr);

    m_machine->PauseToolMenu(true);
    EXPECT_TRUE(Handler(true, "MenuTool")->IsEventReceiverPaused());
    EXPECT_FALSE(Handler(false, "MenuTool")->IsEventReceiverPaused());
    EXPECT_FALSE(Handler(true, "OtherMenuTool")->IsEventReceiverPaused());
    EXPECT_FALSE(Handler(false, "OtherMenuTool")->IsEventReceiverPaused());
    manager.SendEvent(Action("to hand 1"), 8);
    EXPECT_TRUE(static_cast<StubMenuHandler*>(Handler(true, "MenuTool"))->actions.empty());
    EXPECT_EQ(static_cast<StubMenuHandler*>(Handler(true, "OtherMenuTool"))->actions.size(), 1u);

    m_machine->PauseToolMenu(false);
    EXPECT_TRUE(Handler(false, "MenuTool")->IsEventReceiverPaused());
    EXPECT_FALSE(Handler(false, "OtherMenuTool")->IsEventReceiverPaused());

    // A hand whose tool has no menu page pauses nothing.
    Handler(true, "MenuTool")->SetEventReceiverPaused(false);
    m_toolchain->SetSecondaryTool("transformTool");
    m_machine->PauseToolMenu(true);
    EXPECT_FALSE(Handler(true, "MenuTool")->IsEventReceiverPaused());

    // Without the toolchain the hosts answer no receiver.
    m_toolchain.reset();
    EXPECT_EQ(m_hosts->GetToolMenuReceiver(true, "MenuTool"), nullptr);
}

TEST_F(ToolMenuPauseTest, TheMenusPutAToolIntoAHandThroughCoresMenuHost)
{
    // This Core has neither event manager nor panels: only the hands and the pauses show.
    auto* page = static_cast<StubMenuHandler*>(Handler(true, "MenuTool"));
    ASSERT_NE(page, nullptr);
    m_machine->SelectTool(true, "MenuTool");
    EXPECT_EQ(m_toolchain->GetSecondaryToolName(), "MenuTool");

    m_machine->SelectTool(true, "transformTool");
    EXPECT_EQ(m_toolchain->GetSecondaryToolName(), "transformTool");
    EXPECT_TRUE(page->IsEventReceiverPaused()) << "the old page stops listening";

    // A name from outside that the list lacks leaves the hand as it is.
    m_machine->SelectTool(true, "NoSuchTool");
    EXPECT_EQ(m_toolchain->GetSecondaryToolName(), "transformTool");

    const std::vector<std::string> listed = m_hosts->ListMenuTools();
    EXPECT_EQ(listed, (std::vector<std::string>{"None", "transformTool", "CutplaneTool", "MenuTool", "OtherMenuTool"}));
}

TEST_F(ToolMenuPauseTest, TheMenuHandleIsGrabbedByTheHandsActiveToolsObjectMover)
{
    auto handle = std::make_shared<InteractiveSphere>();
    handle->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 1.0f, 1.5f)));
    ASSERT_NE(m_toolchain->SetSecondaryTool("CutplaneTool"), nullptr);
    MenuTool described;
    ASSERT_TRUE(m_hosts->FindMenuTool(true, "CutplaneTool", false, described));
    EXPECT_EQ(described.displayName, "Cut plane");
    EXPECT_EQ(described.page, nullptr);

    EXPECT_FALSE(m_toolchain->GrabObject(false, handle)) << "hand 0's tool has no object mover";
    ASSERT_TRUE(m_toolchain->GrabObject(true, handle));
    DefaultToolObjectMover* mover = m_toolchain->GetToolFactory()->GetSecondaryTool("CutplaneTool")->GetObjectMover();
    ASSERT_NE(mover, nullptr);
    const GrabState& grab = mover->GetGrabState();
    EXPECT_TRUE(grab.active);
    EXPECT_EQ(grab.object.lock(), handle);
    EXPECT_EQ(grab.objectAtGrab, handle->GetTransform());
    EXPECT_EQ(grab.target, glm::mat4(1.0f));
    EXPECT_FALSE(m_toolchain->GrabObject(true, nullptr));
}
