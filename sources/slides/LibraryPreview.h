#pragma once

#include "slides/Preview.h"

#include <boost/filesystem/path.hpp>

#include <memory>

class ImagePanel;

// The podium's strip of the active slide folder: one layer-0 panel per slide, its
// picture or the thumbnail kept in a card. Touching a panel shows that slide;
// Next and Previous step through the slides, the folder's length meaning none.
class LibraryPreview : public Preview
{
public:
    LibraryPreview() = default;
    ~LibraryPreview() override;

    void Next() override;
    void Previous() override;
    // Keeps the textures while the number of slides stays the same.
    void Load() override;
    void LoadIfNeeded(float dt) override;
    void Refresh() override;
    bool GetPlacementFlag() const override { return true; }

    static constexpr int kLayer = 0;
    // The card thumbnail of the slide being loaded, overwritten for each card.
    static constexpr const char* kCardThumbnailFile = "_zvcPreviewThumbnail.png";

private:
    // Uploads slide i's picture into texture i and records its size.
    void LoadSlide(size_t i, const boost::filesystem::path& slide);
    void Select(int index);
    void AttachSlideCallback(const std::shared_ptr<ImagePanel>& panel, int index);
    int SlideCount() const;
};
