#include "core/Core.h"

#include "configsettings/ConfigManager.h"
#include "core/CoreSettingsHost.h"
#include "inworld/ScreenSaver.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/config/ConfigMenuState.h"
#include "room/RoomManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "core/gl/FullCoreMenusGLTest.h"
#include "support/gl/FullCoreGLTest.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{
using CoreSettingsHostTest = ZvTest::FullCoreMenusGLTest;

template <typename T>
void Put(StateSync::WorldState& state, size_t offset, T value)
{
    std::memcpy(state.GetGlobalBytes() + offset, &value, sizeof(T));
}

void Send(ConfigMenuState& menu, const char* name, bool checked = false)
{
    TQ::BasicEvents::GUIAction action;
    action.action = name;
    action.checked = checked;
    action.inProgress = false;
    menu.OnGUIAction(action);
}

TEST_F(CoreSettingsHostTest, ReadsTheSessionsRoomFromTheSharedRecord)
{
    Core core(glm::ivec2(96, 96));
    StateSync::WorldState* state = core.GetWorldState();
    ASSERT_NE(state, nullptr);
    using GS = StateSync::GlobalState;
    Put<int32_t>(*state, offsetof(GS, skyboxID), -9);
    Put<uint8_t>(*state, offsetof(GS, isRoomOn), 1);
    Put<float>(*state, offsetof(GS, roomBrightness), 0.3f);
    Put<uint8_t>(*state, offsetof(GS, useAutoBrightness), 0);
    Put<uint8_t>(*state, offsetof(GS, furnitureSettingID), 2);
    Put<uint8_t>(*state, offsetof(GS, chairCount), 7);
    Put<uint8_t>(*state, offsetof(GS, isMirrorModeEnabled), 1);
    CoreSettingsHost settings(core);
    EXPECT_EQ(settings.GetSharedSkyboxID(), -9);
    EXPECT_TRUE(settings.GetSharedIsRoomOn());
    EXPECT_FLOAT_EQ(settings.GetSharedRoomBrightness(), 0.3f);
    EXPECT_FALSE(settings.GetSharedUseAutoBrightness());
    EXPECT_EQ(settings.GetSharedFurnitureSettingID(), 2);
    EXPECT_EQ(settings.GetSharedChairCount(), 7);
    EXPECT_TRUE(settings.IsSharedMirrorModeEnabled());
}

TEST_F(CoreSettingsHostTest, TheSettingsMenuDrivesCoresRoomAndScreenSaver)
{
    Core core(glm::ivec2(96, 96));
    RoomManager* room = core.GetRoom();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(core.GetScreenSaver(), nullptr);
    MenuStateMachine& menus = *core.GetMenuStateMachine();
    menus.PushConfigMenuState();
    auto* menu = dynamic_cast<ConfigMenuState*>(menus.GetTopState());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetDocument(), nullptr);
    ASSERT_GT(menu->GetActions().size(), 7u);

    room->SetTableSeating(1);
    room->SetChairCount(10);
    Send(*menu, "button_octreeTab");
    Send(*menu, "add_chair");
    EXPECT_EQ(room->GetChairCount(), 10) << "a conference table seats ten";
    Send(*menu, "table_prev");
    EXPECT_EQ(room->GetTableMode(), 0);
    EXPECT_EQ(room->GetChairCount(), 0);
    Send(*menu, "keepTVandFloor", true);
    EXPECT_TRUE(room->GetKeepTVandFloor());
    Send(*menu, "showRoom", false);
    EXPECT_FALSE(room->GetRoomVisibilityState());

    // In mirror mode the seating stays as it is.
    core.GetWorldState()->GetGlobalBytes()[offsetof(StateSync::GlobalState, isMirrorModeEnabled)] = 1;
    Send(*menu, "table_next");
    EXPECT_EQ(room->GetTableMode(), 0);

    Send(*menu, "button_generalTab");
    Send(*menu, "button_startExhibitMode", true);
    EXPECT_TRUE(core.GetScreenSaver()->GetIsExhibitMode());
    EXPECT_NE(menus.GetTopState(), menu);
    menus.Update(0.0f);
}
} // namespace
