#include "desktopwindow/ReadableWords.h"

#include "configsettings/ConfigManager.h"
#include "inworld/HUD.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/SessionEndpoints.h"
#include "online/backend/BackendService.h"
#include "support/FirstRun.h"
#include "support/FreeRoomPort.h"
#include "support/NetworkNamespace.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <csignal>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace
{
constexpr int kRightToolMenu = MenuStateMachine::kToolmenuRightView;

using ZvTest::FreeRoomPort;

std::string LabelText(const GUIElement* element)
{
    const auto* label = dynamic_cast<const GUILabel*>(element);
    return label ? label->GetText() : std::string();
}

// The multiplayer tool's page in the window, as a person reaches it: the Control key,
// the navigation bar's tools, the tool's tile; clicks land where the window shows the
// element.
class RoomList : public ZvTest::WordsTest
{
protected:
    MenuStateMachine* Menus() { return GetCore()->GetMenuStateMachine(); }

    // The multiplayer tool's page in the right hand's tool menu; null when it does not show.
    GUIElement* OpenMultiplayerPage()
    {
        Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(3);
        GUIElement* bar = Menus()->GetViewPanel(MenuStateMachine::kNavigationBarView);
        if (!bar || !bar->FindChild("ToolsButton"))
            return nullptr;
        ClickOnSide(MenuStateMachine::kNavigationBarView, *bar->FindChild("ToolsButton"));
        GUIElement* tile = Menus()->GetTopState()->GetDocument()->FindChild("Multiplayer");
        if (!tile)
            return nullptr;
        ClickOn(MenuStateMachine::kMenuView, *tile);
        Frames(3);
        GUIElement* panel = Menus()->GetViewPanel(kRightToolMenu);
        if (!GetCore()->GetVirtualDisplay()->IsViewVisible(kRightToolMenu) || !panel)
            return nullptr;
        return panel->FindChild("rooms_scrollwindow") ? panel : nullptr;
    }

    // The line of the listed room with that name; null while there is none.
    static GUIElement* RoomLine(GUIElement& page, const std::string& name)
    {
        GUIElement* scroll = page.FindChild("rooms_scrollwindow");
        for (size_t i = 0; scroll && i < scroll->GetChildCount(); ++i)
        {
            GUIElement* line = scroll->GetChild(i);
            if (line->GetName() == "room_root" && LabelText(line->FindChild("room_name")) == name)
                return line;
        }
        return nullptr;
    }

    bool FramesUntil(std::chrono::seconds limit, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            if (done())
                return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
};
} // namespace

// A user starts `zovista room` and opens the multiplayer tool's page in the window:
// the page lists the room by name and where it answered from, with "Join", in words
// that read in the window; a click on the line joins it (the room says a user joined,
// and the line says "In the room"). Stopped, the room is said to have closed, in a
// message that stands whole in the window, and it leaves the list again.
TEST_F(RoomList, ARoomOfTheNetworkIsListedAndJoinedWithAClick)
{
    // The room takes the fixed stream ports: in a namespace of its own, with an
    // address on a network as a user's machine has, no other room holds them.
    ZV_RUN_IN_NETWORK_NAMESPACE();
    ZvTest::AddNetworkAddress();
    const uint16_t port = FreeRoomPort();
    ASSERT_NE(port, 0) << "no free port";
    ZvTest::FirstRun host(Folder() / "room");
    ZvTest::FirstRun::Child room =
        host.Start(ZV_ZOVISTA_EXE, {"room", "--name", "Window Lab", "--port", std::to_string(port), "--code", "wlab5"});
    // The window looks on the room's port as a user's setting names it.
    ConfigManager::SetIntVariable(SessionEndpoints::kServerUDPSetting, port);

    GUIElement* page = OpenMultiplayerPage();
    ASSERT_NE(page, nullptr) << "the multiplayer tool's page does not show";
    GUIElement* line = nullptr;
    ASSERT_TRUE(FramesUntil(std::chrono::seconds(60), [&] {
        return !room.Running() || (line = RoomLine(*page, "Window Lab")) != nullptr;
    })) << "the room is not listed\n" << room.OutputSoFar();
    ASSERT_NE(line, nullptr) << room.Wait(std::chrono::seconds(1)).Describe();
    const std::string where = LabelText(line->FindChild("room_host"));
    EXPECT_NE(where.find("port " + std::to_string(port)), std::string::npos) << where;
    EXPECT_EQ(LabelText(line->FindChild("room_state")), "Join");
    Frames(2);
    ExpectReadable("room-line", *line, kRightToolMenu);
    ZvTest::SavePicture(View(kRightToolMenu), "room-list");
    ZvTest::SavePicture(Window(), "room-list-window");

    MultiplayerClient* client = GetCore()->GetMultiplayerClient();
    ASSERT_EQ(client->GetState(), MultiplayerClient::Idle) << "looking for rooms leaves the client alone";
    ClickOnSide(kRightToolMenu, *line->FindChild("join_room_button"));
    // The stream to a room on this machine opens: the window warns of no firewall.
    bool firewallWarned = false;
    const auto watchWarnings = [&] {
        if (HUD* hud = GetCore()->GetHUD())
            firewallWarned = firewallWarned || hud->GetMessageText().find("Firewall") != std::string::npos;
    };
    EXPECT_TRUE(FramesUntil(std::chrono::seconds(60), [&] {
        watchWarnings();
        return room.OutputSoFar().find("A user joined from") != std::string::npos;
    })) << room.OutputSoFar();
    FramesUntil(std::chrono::seconds(3), [&] {
        watchWarnings();
        return false;
    });
    EXPECT_FALSE(firewallWarned) << "the window said \"Check Firewall (TCP)\" for a room on this machine";
    EXPECT_FALSE(client->GetShowTCPWarning());
    EXPECT_EQ(client->GetState(), MultiplayerClient::Connected);
    EXPECT_EQ(client->GetServer().port, port);
    EXPECT_TRUE(FramesUntil(std::chrono::seconds(30), [&] {
        GUIElement* joined = RoomLine(*page, "Window Lab");
        return joined && LabelText(joined->FindChild("room_state")) == "In the room";
    }));
    // The page follows the session it joined: its leave button is there to press.
    EXPECT_TRUE(FramesUntil(std::chrono::seconds(30), [&] {
        const auto* leave = dynamic_cast<const GUIWidget*>(page->FindChild("disconnect_server_button"));
        return leave && leave->IsActive();
    }));
    ZvTest::SavePicture(View(kRightToolMenu), "room-list-joined");

    client->Disconnect();
    client->Deinit();
    EXPECT_TRUE(FramesUntil(std::chrono::seconds(30), [&] {
        GUIElement* left = RoomLine(*page, "Window Lab");
        return left && LabelText(left->FindChild("room_state")) == "Join";
    }));

    // Joined by its link, the room looked up at the loopback address: the list, which
    // may have it at this machine's address on the network, says "In the room" too.
    ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, "http://127.0.0.1:" + std::to_string(port));
    ZvTest::FirstRun desktop(Folder() / "link");
    desktop.Set("XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "");
    ZvTest::FirstRun::Child link = desktop.Start(ZV_ZOVISTA_EXE, {"link", "zovista:room:wlab5"});
    EXPECT_TRUE(FramesUntil(std::chrono::seconds(60), [&] { return !link.Running(); }));
    const ZvTest::FirstRun::Result linked = link.Wait(std::chrono::seconds(5));
    EXPECT_EQ(linked.exitStatus, 0) << linked.Describe();
    std::string byLink;
    EXPECT_TRUE(FramesUntil(std::chrono::seconds(30), [&] {
        GUIElement* joined = RoomLine(*page, "Window Lab");
        byLink = joined ? LabelText(joined->FindChild("room_state")) : std::string("(not listed)");
        return byLink == "In the room";
    })) << "the room joined by its link is listed with " << byLink;
    ZvTest::SavePicture(View(kRightToolMenu), "room-list-joined-by-link");

    // The room stops while the window is in it: the window says so, whole.
    kill(room.Id(), SIGINT);
    const ZvTest::FirstRun::Result closed = room.Wait(std::chrono::seconds(30));
    EXPECT_EQ(closed.exitStatus, 0) << closed.Describe();
    HUD* hud = GetCore()->GetHUD();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(FramesUntil(std::chrono::seconds(60), [&] {
        return hud->GetMessageText().find("\"Window Lab\" has closed") != std::string::npos;
    })) << hud->GetMessageText();
    ExpectMessageWhole("room-closed");
    client->Disconnect();
    client->Deinit();
    EXPECT_TRUE(FramesUntil(std::chrono::seconds(30), [&] { return RoomLine(*page, "Window Lab") == nullptr; }))
        << "the stopped room is still listed";
    ZvTest::SavePicture(View(kRightToolMenu), "room-list-empty");

    // The room held no project, so the window closed its own: it opens it again for
    // the tests after this one, with the volume-action menu on top as at the start.
    if (!GetCore()->GetCurrentProject())
    {
        ASSERT_TRUE(App().OpenProjectByPath((Folder() / "tiny").string()));
        ASSERT_TRUE(FramesUntil(std::chrono::seconds(30), [&] {
            return GetCore()->GetCurrentProject() && GetCore()->GetCurrentProject()->IsOpen();
        }));
    }
    while (!Menus()->IsProjectViewOnTop() && !Menus()->HasSingleState())
        Menus()->PopState();
    if (Menus()->AreMenusOpen())
        Tap(GLFW_KEY_LEFT_CONTROL);
    Frames(2);
    Tap(GLFW_KEY_LEFT_CONTROL);
    Frames(3);
    // The tools' menu took the main view with it when it closed.
    GetCore()->GetVirtualDisplay()->SetViewVisible(MenuStateMachine::kMenuView, true);
}
