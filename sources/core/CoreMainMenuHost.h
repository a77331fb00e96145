#pragma once

#include "menustates/mainmenu/MainMenuHost.h"

class Core;

// The main menu's view of Core: its volume library, the card manager, the session
// and the projects it opens. This build has no presentation library and no screen
// saver, so the menu lists no presentations and is never in exhibition mode (the
// interface's neutral answers).
class CoreMainMenuHost : public IMainMenuHost
{
public:
    explicit CoreMainMenuHost(Core& core) : m_core(core) {}

    VolumeLibrary* GetVolumeLibrary() override;
    void SetIsRestoringSharedCard(bool restoring) override;
    void UpdateOpenedProject(const std::string& name) override;
    void UpdateAttachedProject(const std::string& name) override;
    IRestoredProject* GetCurrentProject() override;
    IRestoredProject* CreateAttachedProject() override;
    void HideMenuView() override;

private:
    Core& m_core;
};
