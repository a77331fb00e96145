#pragma once

#include "tqframework/tqtexture/ThumbnailImage.h"

#include <optional>
#include <string>
#include <vector>

class IRestoredProject;
class VolumeLibrary;

// One presentation of the presentation library as the main menu lists it.
struct MainMenuPresentation
{
    std::string fileName;
    std::string thumbnailString;
};

// What the main menu needs of the application beyond the menus' own host: the
// volume library and the presentation and screen-saver services. The operations
// with bodies keep neutral answers for an application without the service.
class IMainMenuHost
{
public:
    virtual ~IMainMenuHost() = default;

    // Null while the application has no library.
    virtual VolumeLibrary* GetVolumeLibrary() = 0;

    // The screen saver's exhibition mode.
    virtual bool IsExhibitMode() const { return false; }
    // The presentation library's entries, in library order.
    virtual std::vector<MainMenuPresentation> GetPresentations() const { return {}; }
    // The picture of a presentation file; nothing when it has none.
    virtual std::optional<TQ::ThumbnailImage> GetPresentationThumbnail(const std::string& /*fileName*/) const
    {
        return std::nullopt;
    }
    // Starts the named presentation.
    virtual void PlayPresentation(const std::string& /*name*/) {}

    // Opening projects: the card manager's flag that the shared projects change,
    // the session's names of the opened and the attached project (sent when
    // connected, else written into the local world state), the current project the
    // project view has made and a new attached project beside it (null without
    // one), and hiding the menu view to have it placed again in front of the user.
    virtual void SetIsRestoringSharedCard(bool /*restoring*/) {}
    virtual void UpdateOpenedProject(const std::string& /*name*/) {}
    virtual void UpdateAttachedProject(const std::string& /*name*/) {}
    virtual IRestoredProject* GetCurrentProject() { return nullptr; }
    virtual IRestoredProject* CreateAttachedProject() { return nullptr; }
    virtual void HideMenuView() {}
};
