#pragma once

#include "presentations/PresentationFile.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>

class CardManager;
class ImageRender;
class ObjectScene;
class Preview;
class Raster;
class SupplementalFileManager;
class SupplementalLibrary;

namespace TQ
{
class Texture;
}

// The slides' way to the application: the room's TV, the session, the narration and
// presentation players, the card store and the podium's panels. Every answer here is
// the neutral one of an application that has none of these; Core answers them.
class ISlidesHost
{
public:
    virtual ~ISlidesHost() = default;

    // The slide folders; null: no slides.
    virtual SupplementalLibrary* GetSupplementalLibrary() const { return nullptr; }
    virtual SupplementalFileManager* GetSupplementalFileManager() const { return nullptr; }

    // The room's TV: a picture, or state 0 for nothing shown.
    virtual void DisplayRaster(const Raster& /*picture*/, bool /*keep*/) {}
    virtual void SetDisplayState(int /*state*/) {}

    // The multiplayer client's state (0 idle, 2 connected, 3 recording) and its
    // sender of the supplemental image; frame thread.
    virtual int GetMultiplayerState() const { return 0; }
    virtual void UpdateSupplementalImage(const std::string& /*name*/, TQ::FileHandle /*image*/) {}
    // The shared world state's supplemental image.
    virtual std::string GetSharedImageName() const { return {}; }
    virtual TQ::FileHandle GetSharedImage() const { return {}; }

    // The narration player: its state (2 playing, 3 paused), the list of files a
    // recording needs, and stopping.
    virtual int GetNarrationState() const { return 0; }
    virtual void RequireSupplementalFile(const std::string& /*name*/) {}
    virtual void StopNarration() {}

    // The presentation player: its state (1 playing), the loaded presentation and
    // the file it came from, stopping and playing again from an item.
    virtual int GetPresentationState() const { return 0; }
    virtual PresentationFile GetCurrentPresentation() const { return {}; }
    virtual boost::filesystem::path GetCurrentPresentationFilePath() const { return {}; }
    virtual void StopPresentation(bool /*pendingPlay*/) {}
    virtual bool PlayPresentation(const std::string& /*name*/, int /*startIndex*/) { return false; }

    // Restores saved views.
    virtual CardManager* GetCardManager() const { return nullptr; }

    // The podium's panels and their grab boxes.
    virtual ImageRender* GetImageRender() const { return nullptr; }
    virtual ObjectScene* GetObjectScene() const { return nullptr; }
    // A texture of the installed resources, by file name.
    virtual std::shared_ptr<TQ::Texture> GetResourceTexture(const std::string& /*name*/) const { return nullptr; }
    // The podium's slide strip is to be built again.
    virtual void MarkSlidePreviewDirty() {}
};
