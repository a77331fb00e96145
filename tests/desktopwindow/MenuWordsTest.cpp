#include "desktopwindow/ReadableWords.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "ddehandler/DDEHandler.h"
#include "inworld/HUD.h"
#include "menustates/MenuState.h"
#include "online/backend/BackendService.h"
#include "menustates/MenuStateMachine.h"
#include "tqframework/tqgui/GUICheckBox.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ZvTest::PixelRect;

constexpr int kMainView = MenuStateMachine::kMenuView;

// The menus' words as a person reads them in the window `zovista view` opens, each
// menu or panel reached as a person reaches it.
class MenuWords : public ZvTest::WordsTest
{
protected:
    MenuStateMachine* Menus() { return GetCore()->GetMenuStateMachine(); }
    GUIElement* TopDocument() { return Menus()->GetTopState()->GetDocument(); }

    // Back on the volume-action menu the session started with, the menus closed.
    void CloseMenus()
    {
        while (!Menus()->IsProjectViewOnTop() && !Menus()->HasSingleState())
            Menus()->PopState();
        if (Menus()->AreMenusOpen())
            Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(2);
    }

    // The volume-action menu as each case starts from it, the navigation bar's
    // button of that name pressed and then each of the menu's elements named.
    void OpenFromBar(const char* navigation, const std::vector<const char*>& clicks)
    {
        while (!Menus()->IsProjectViewOnTop() && !Menus()->HasSingleState())
            Menus()->PopState();
        if (Menus()->AreMenusOpen())
            Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(2);
        Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(3);
        ASSERT_TRUE(Menus()->IsVolumeActionMenuOnTop());
        if (navigation)
        {
            GUIElement* bar = Menus()->GetViewPanel(MenuStateMachine::kNavigationBarView);
            ASSERT_NE(bar, nullptr);
            ASSERT_NE(bar->FindChild(navigation), nullptr) << navigation;
            ClickOnSide(MenuStateMachine::kNavigationBarView, *bar->FindChild(navigation));
            Frames(2);
        }
        for (const char* name : clicks)
        {
            ASSERT_NE(TopDocument()->FindChild(name), nullptr) << name;
            ClickOn(kMainView, *TopDocument()->FindChild(name));
            Frames(2);
        }
    }
};

// The settings' tabs and the rows of each tab, the project list's controls and
// names in list view and its controls in grid view, the names of the tools' grid and
// the navigation bar.
TEST_F(MenuWords, TheMenusWordsReadInTheWindow)
{
    // A second project, so that the list shows more than one name.
    const std::string name = "ZovistaSample";
    ASSERT_TRUE(GetCore()->GetVolumeLibrary()->ImportProject(ZvTest::WriteTinyProject(Folder(), name)));
    const struct
    {
        const char* what;
        const char* navigation;
        std::vector<const char*> clicks;
        std::vector<const char*> undo;
        const char* skip = nullptr; // a part of the menu not read
    } pages[] = {
        {"settings-general", "SettingsButton", {"button_generalTab"}, {}},
        {"settings-rendering", "SettingsButton", {"button_octreeTab"}, {}},
        {"settings-video", "SettingsButton", {"button_captureTab"}, {}},
        {"settings-audio", "SettingsButton", {"button_audioTab"}, {}},
        {"settings-controller", "SettingsButton", {"button_controllerTab"}, {}},
        {"projects-list", "ProjectsButton", {}, {}},
        // The grid's tiles name their projects under their pictures in a smaller
        // style; its controls are read.
        {"projects-grid", "ProjectsButton", {"ButtonIconCheckBox"}, {"ButtonIconCheckBox"}, "ScrollList"},
        {"tools", "ToolsButton", {}, {}},
    };
    for (const auto& page : pages)
    {
        ASSERT_NO_FATAL_FAILURE(OpenFromBar(page.navigation, page.clicks));
        ExpectReadable(page.what, *TopDocument(), kMainView, -1, page.skip);
        for (const char* undo : page.undo)
            ClickOn(kMainView, *TopDocument()->FindChild(undo));
        Frames(2);
    }
    ASSERT_NO_FATAL_FAILURE(OpenFromBar(nullptr, {}));
    GUIElement* bar = Menus()->GetViewPanel(MenuStateMachine::kNavigationBarView);
    ASSERT_NE(bar, nullptr);
    ExpectReadable("navigation-bar", *bar, MenuStateMachine::kNavigationBarView);

    CloseMenus();
    GetCore()->GetVolumeLibrary()->DeleteEntry(name);
}

// The head-up display's long messages stand whole in the window, each brought about as
// a user brings it about: a project whose data fills a small part of its range opened
// (the automatic window), and a room's link while the room service cannot be reached.
TEST_F(MenuWords, LongMessagesStandWholeInTheWindow)
{
    HUD* hud = GetCore()->GetHUD();
    ASSERT_NE(hud, nullptr);
    const auto opened = [this](const std::string& name) {
        VoxelProject* project = GetCore()->GetCurrentProject();
        return project && project->IsOpen() && project->GetProjectName() == name;
    };
    const auto framesUntil = [this](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    const auto says = [hud](const char* words) {
        return [hud, words] { return hud->GetMessageText().find(words) != std::string::npos; };
    };
    const struct
    {
        const char* what;
        std::function<void()> start;
        const char* words; // of the message it shows
        std::function<void()> end = {};
    } cases[] = {
        {"automatic-window",
         [&] {
             // A 12-bit camera's 4000 fill less than a tenth of the 16-bit range.
             const auto path = ZvTest::WriteSixteenBitProject(Folder(), "Dim", 4000);
             ASSERT_TRUE(App().OpenProjectByPath(path.string()));
         },
         "Automatic window: the data fills less than a tenth of its range",
         [&] {
             ASSERT_TRUE(App().OpenProjectByPath((Folder() / "tiny").string()));
             ASSERT_TRUE(framesUntil([&] { return opened("tiny"); }));
             GetCore()->GetVolumeLibrary()->DeleteEntry("Dim");
         }},
        {"room-service-unreachable",
         [&] {
             // A port nothing listens on.
             ConfigManager::SetStringVariable(Backend::kServerAppAddressSetting, "http://127.0.0.1:1");
             const std::string link = "zovista:room:wlab5x";
             DDEHandler::ReceiveText(link.data(), link.size());
         },
         "The room service could not be reached"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.start());
        ASSERT_TRUE(framesUntil(says(c.words))) << hud->GetMessageText();
        MoveTo({2.0f, 2.0f});
        ExpectMessageWhole(c.what);
        if (c.end)
        {
            ASSERT_NO_FATAL_FAILURE(c.end());
        }
        hud->ShowMessage("", 0);
    }
}

// The thin lines of a menu show in the window, which shows the menu at about a third
// of the pixels it is drawn with: each side of each check box's frame (two of those
// pixels wide) on the settings' Rendering tab.
TEST_F(MenuWords, ThinLinesShowInTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenFromBar("SettingsButton", {"button_octreeTab"}));
    std::vector<GUIElement*> boxes;
    const std::function<void(GUIElement&)> collect = [&](GUIElement& element) {
        if (!element.IsVisible())
            return;
        if (dynamic_cast<GUICheckBox*>(&element) && !element.IsChecked() && ZvTest::Reading::InsideItsClip(element))
            boxes.push_back(&element);
        for (size_t i = 0; i < element.GetChildCount(); ++i)
            collect(*element.GetChild(i));
    };
    collect(*TopDocument());
    ASSERT_GE(boxes.size(), 3u);
    MoveTo({2.0f, 2.0f});
    Frames(2);
    const ZvTest::Picture window = Window();
    ZvTest::SavePicture(window, "thin-lines");
    const auto blue = [&window](int x, int y) {
        const glm::ivec4 c = window.At(std::clamp(x, 0, window.width - 1), std::clamp(y, 0, window.height - 1));
        return c.b - c.r;
    };
    // How strong a side of a frame is along its length, its corners left out: the
    // median, over the side's length, of the bluest pixel across its band.
    const auto side = [&](glm::ivec2 from, glm::ivec2 along, glm::ivec2 across, int length, int band) {
        std::vector<int> strengths;
        for (int i = 1; i + 1 < length; ++i)
        {
            int most = 0;
            for (int j = 0; j < band; ++j)
            {
                const glm::ivec2 p = from + along * i + across * j;
                most = std::max(most, blue(p.x, p.y));
            }
            strengths.push_back(most);
        }
        if (strengths.empty())
            return 0;
        std::nth_element(strengths.begin(), strengths.begin() + strengths.size() / 2, strengths.end());
        return strengths[strengths.size() / 2];
    };
    for (GUIElement* box : boxes)
    {
        SCOPED_TRACE(box->GetName());
        const PixelRect r = InWindowOf(kMainView, *box);
        const int band = std::max(2, r.size.x / 4);
        const glm::ivec2 right(1, 0);
        const glm::ivec2 down(0, 1);
        const glm::ivec2 farCorner = r.corner + r.size - 1;
        const int strengths[4] = {
            side(r.corner, down, right, r.size.y, band),           // left
            side({farCorner.x, r.corner.y}, down, -right, r.size.y, band), // right
            side(r.corner, right, down, r.size.x, band),            // top
            side({r.corner.x, farCorner.y}, right, -down, r.size.x, band), // bottom
        };
        const int frame = *std::max_element(std::begin(strengths), std::end(strengths));
        ASSERT_GT(frame, 40) << "the frame is drawn";
        // Each side about as strong as the strongest along its length: no stretch of
        // it lost between the pixels the window samples.
        const char* names[4] = {"left", "right", "top", "bottom"};
        for (int i = 0; i < 4; ++i)
            EXPECT_GE(2 * strengths[i], frame) << names[i] << " side";
    }
    CloseMenus();
}
} // namespace
