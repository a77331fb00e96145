#pragma once

#include "menustates/mainmenu/MainMenuHost.h"

class Core;

// The main menu's view of Core: its volume library, the screen saver's exhibit mode,
// the presentation library and player, the card manager, and the session and the
// projects it opens, which go through Core's card-restore host.
class CoreMainMenuHost : public IMainMenuHost
{
public:
    explicit CoreMainMenuHost(Core& core) : m_core(core) {}

    VolumeLibrary* GetVolumeLibrary() override;
    bool IsExhibitMode() const override;
    std::vector<MainMenuPresentation> GetPresentations() const override;
    // The picture the library keeps for the file in its index.
    std::optional<TQ::ThumbnailImage> GetPresentationThumbnail(const std::string& fileName) const override;
    void PlayPresentation(const std::string& name) override;
    void SetIsRestoringSharedCard(bool restoring) override;
    void UpdateOpenedProject(const std::string& name) override;
    void UpdateAttachedProject(const std::string& name) override;
    IRestoredProject* GetCurrentProject() override;
    IRestoredProject* CreateAttachedProject() override;
    void HideMenuView() override;

private:
    Core& m_core;
};
