#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "presentations/PresentationFile.h"
#include "slides/SlidesHost.h"
#include "statesync/WorldState.h"

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZvTest
{
// The slides' application as a test sets it up: the TV, session, players and panels
// are fields, and every call is recorded. A world state handed in answers the
// shared image; a sender handed in takes the supplemental image in place of the list.
class RecordingSlidesHost : public ISlidesHost
{
public:
    struct Sent
    {
        std::string name;
        std::string bytes;
        std::thread::id thread;
    };

    SupplementalLibrary* GetSupplementalLibrary() const override { return library; }
    SupplementalFileManager* GetSupplementalFileManager() const override { return manager; }

    void DisplayRaster(const Raster& picture, bool keep) override
    {
        shown.push_back(picture);
        kept = keep;
        displayState = 1;
    }
    void SetDisplayState(int state) override
    {
        displayState = state;
        stateCalls.push_back(state);
    }

    int GetMultiplayerState() const override { return multiplayerState; }
    void UpdateSupplementalImage(const std::string& name, TQ::FileHandle image) override
    {
        if (sender)
        {
            sender(name, image);
            return;
        }
        std::string bytes;
        if (image.Valid())
        {
            image.Seek(0);
            bytes = image.ReadAll();
        }
        sent.push_back({name, bytes, std::this_thread::get_id()});
    }
    std::string GetSharedImageName() const override { return world ? world->m_supplementalImageName : sharedName; }
    TQ::FileHandle GetSharedImage() const override { return world ? world->m_supplementalImage : sharedImage; }

    int GetNarrationState() const override { return narrationState; }
    void RequireSupplementalFile(const std::string& name) override { required.push_back(name); }
    void StopNarration() override { journal.push_back("stop narration"); }

    int GetPresentationState() const override { return presentationState; }
    PresentationFile GetCurrentPresentation() const override { return presentation; }
    boost::filesystem::path GetCurrentPresentationFilePath() const override { return presentationPath; }
    void StopPresentation(bool pendingPlay) override
    {
        journal.push_back(std::string("stop presentation ") + (pendingPlay ? "pending" : "now"));
    }
    bool PlayPresentation(const std::string& name, int startIndex) override
    {
        journal.push_back("play " + name + " from " + std::to_string(startIndex));
        return true;
    }

    CardManager* GetCardManager() const override { return cards; }

    ImageRender* GetImageRender() const override { return imageRender; }
    ObjectScene* GetObjectScene() const override { return objectScene; }
    std::shared_ptr<TQ::Texture> GetResourceTexture(const std::string& name) const override
    {
        textureNames.push_back(name);
        return resourceTexture;
    }
    void MarkSlidePreviewDirty() override { ++dirtyMarks; }

    SupplementalLibrary* library = nullptr;
    SupplementalFileManager* manager = nullptr;
    std::vector<Raster> shown;
    bool kept = false;
    int displayState = 0;
    std::vector<int> stateCalls;
    int multiplayerState = 0;
    std::function<void(const std::string&, TQ::FileHandle)> sender;
    std::vector<Sent> sent;
    const StateSync::WorldState* world = nullptr;
    std::string sharedName;
    TQ::FileHandle sharedImage;
    int narrationState = 0;
    std::vector<std::string> required;
    int presentationState = 0;
    PresentationFile presentation;
    boost::filesystem::path presentationPath;
    std::vector<std::string> journal;
    CardManager* cards = nullptr;
    ImageRender* imageRender = nullptr;
    ObjectScene* objectScene = nullptr;
    std::shared_ptr<TQ::Texture> resourceTexture;
    mutable std::vector<std::string> textureNames;
    int dirtyMarks = 0;
};
} // namespace ZvTest
