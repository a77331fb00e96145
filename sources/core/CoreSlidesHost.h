#pragma once

#include "slides/SlidesHost.h"

class Core;

// The slides' way to Core's managers: the room's TV, the session, the players, the
// card store and the podium's panels. Each answer reads Core's slot when asked, so
// a manager that is not built (or already gone) gives the neutral answer.
class CoreSlidesHost : public ISlidesHost
{
public:
    explicit CoreSlidesHost(Core& core) : m_core(core) {}

    SupplementalLibrary* GetSupplementalLibrary() const override;
    SupplementalFileManager* GetSupplementalFileManager() const override;

    void DisplayRaster(const Raster& picture, bool keep) override;
    void SetDisplayState(int state) override;

    int GetMultiplayerState() const override;
    void UpdateSupplementalImage(const std::string& name, TQ::FileHandle image) override;
    std::string GetSharedImageName() const override;
    TQ::FileHandle GetSharedImage() const override;

    int GetNarrationState() const override;
    void RequireSupplementalFile(const std::string& name) override;
    void StopNarration() override;

    int GetPresentationState() const override;
    PresentationFile GetCurrentPresentation() const override;
    boost::filesystem::path GetCurrentPresentationFilePath() const override;
    void StopPresentation(bool pendingPlay) override;
    bool PlayPresentation(const std::string& name, int startIndex) override;

    CardManager* GetCardManager() const override;

    ImageRender* GetImageRender() const override;
    ObjectScene* GetObjectScene() const override;
    std::shared_ptr<TQ::Texture> GetResourceTexture(const std::string& name) const override;
    // Core's slide strip.
    void MarkSlidePreviewDirty() override;

private:
    Core& m_core;
};
