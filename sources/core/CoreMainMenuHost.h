#pragma once

#include "menustates/mainmenu/MainMenuHost.h"

class Core;

// The main menu's view of Core: its volume library. This build has no presentation
// library and no screen saver, so the menu lists no presentations and is never in
// exhibition mode (the interface's neutral answers).
class CoreMainMenuHost : public IMainMenuHost
{
public:
    explicit CoreMainMenuHost(Core& core) : m_core(core) {}

    VolumeLibrary* GetVolumeLibrary() override;

private:
    Core& m_core;
};
